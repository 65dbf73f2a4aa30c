#pragma once

#include <QCheckBox>

// A check box drawn as a switch: a capsule track with a round knob that sits on the right, on the
// accent colour, while checked. It stays a check box for keyboards and assistive technology, and
// a click anywhere on it toggles it.
class SwitchCheckBox : public QCheckBox
{
    Q_OBJECT

public:
    enum class Form
    {
        // A small switch right after its text, as in a panel's header.
        compact,
        // A setting's row: the text at the leading edge, elided when the row is short of room,
        // and the switch at the trailing edge.
        row
    };

    SwitchCheckBox(const QString& text, Form form, QWidget* parent = nullptr);

    [[nodiscard]] QSize trackSize() const;
    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    [[nodiscard]] bool hitButton(const QPoint& pos) const override;

private:
    void paintTrack(QPainter& painter, const QRectF& track) const;

    Form m_form;
};
