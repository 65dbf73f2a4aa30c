#pragma once

#include <QWidget>

// A short caption in the secondary colour on a faint capsule, such as the "da creare" mark of a
// file that does not exist yet.
class CapsuleLabel : public QWidget
{
    Q_OBJECT

public:
    static constexpr int horizontalPadding = 8;
    static constexpr int verticalPadding = 3;

    explicit CapsuleLabel(QString text, QWidget* parent = nullptr);

    [[nodiscard]] const QString& text() const { return m_text; }
    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
};
