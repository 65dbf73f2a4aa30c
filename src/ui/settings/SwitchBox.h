#pragma once

#include <QCheckBox>

// An on/off setting: a check box drawn as a switch, its text at the leading edge and the switch
// at the trailing edge of the row. Clicking anywhere on the row toggles it.
class SwitchBox : public QCheckBox
{
    Q_OBJECT

public:
    static constexpr QSize trackSize{34, 20};
    static constexpr int textGap = 12;

    explicit SwitchBox(const QString& text, QWidget* parent = nullptr);

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    [[nodiscard]] bool hitButton(const QPoint& pos) const override;
};
