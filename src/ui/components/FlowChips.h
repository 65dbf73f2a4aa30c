#pragma once

#include <QStringList>
#include <QWidget>

// Short texts (file names, for instance) as capsules washed with the accent colour, wrapping onto
// as many rows as the width needs.
class FlowChips : public QWidget
{
    Q_OBJECT

public:
    static constexpr int spacing = 6;

    explicit FlowChips(QWidget* parent = nullptr);

    [[nodiscard]] const QStringList& items() const { return m_items; }
    void setItems(const QStringList& items);

    [[nodiscard]] bool hasHeightForWidth() const override { return true; }
    [[nodiscard]] int heightForWidth(int width) const override;
    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // Where each chip goes within the width.
    [[nodiscard]] QList<QRect> layoutChips(int width) const;

    QStringList m_items;
};
