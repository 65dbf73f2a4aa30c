#include "ui/components/SwitchCheckBox.h"

#include "ui/style/Palette.h"

#include <QPainter>

SwitchCheckBox::SwitchCheckBox(const QString& text, QWidget* parent)
    : QCheckBox(text, parent)
{
    setCursor(Qt::PointingHandCursor);
}

QSize SwitchCheckBox::sizeHint() const
{
    const QFontMetrics metrics(font());
    const int textWidth = text().isEmpty() ? 0 : metrics.horizontalAdvance(text()) + spacing;
    return {textWidth + trackSize.width() + 2, std::max(metrics.height(), trackSize.height()) + 2};
}

bool SwitchCheckBox::hitButton(const QPoint& pos) const
{
    return rect().contains(pos);
}

void SwitchCheckBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPalette& colors = palette();
    const QFontMetrics metrics(font());
    int x = 1;
    if (!text().isEmpty()) {
        painter.setPen(isEnabled() ? colors.color(QPalette::WindowText)
                                   : Palette::secondaryText(colors));
        const int width = metrics.horizontalAdvance(text());
        painter.drawText(QRect(x, 0, width, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
        x += width + spacing;
    }
    const QRectF track(x, (height() - trackSize.height()) / 2.0, trackSize.width(),
                       trackSize.height());
    const qreal radius = track.height() / 2;
    QColor fill = isChecked() ? Palette::color(PaletteRole::accent, this)
                              : Palette::withAlpha(colors.color(QPalette::WindowText), 0.18);
    if (!isEnabled())
        fill = Palette::withAlpha(fill, 0.4);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(track, radius, radius);

    const qreal knob = track.height() - 4;
    const qreal knobX = isChecked() ? track.right() - 2 - knob : track.left() + 2;
    painter.setBrush(QColor(Qt::white));
    painter.setPen(QPen(Palette::withAlpha(QColor(Qt::black), 0.15), 0.5));
    painter.drawEllipse(QRectF(knobX, track.top() + 2, knob, knob));

    if (hasFocus()) {
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(Palette::color(PaletteRole::accent, this), 1.5));
        painter.drawRoundedRect(track.adjusted(-2, -2, 2, 2), radius + 2, radius + 2);
    }
}
