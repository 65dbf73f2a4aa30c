#pragma once

#include <QCheckBox>

// A check box drawn as a switch: its text, then a capsule track with a round knob that sits on
// the right, on the accent colour, while checked. It stays a check box for keyboards and
// assistive technology.
class SwitchCheckBox : public QCheckBox
{
    Q_OBJECT

public:
    static constexpr QSize trackSize{26, 15};
    static constexpr int spacing = 6;

    explicit SwitchCheckBox(const QString& text, QWidget* parent = nullptr);

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    [[nodiscard]] bool hitButton(const QPoint& pos) const override;
};
