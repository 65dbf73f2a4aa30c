/*
 * Draws a rounded track and lays one checkable Segment per label across it, held in an exclusive
 * QButtonGroup whose ids are the label indexes. The group is the one record of the choice:
 * current() reads its checked id, setCurrent() checks a button while the group's signals are
 * blocked, and the idToggled connection turns a check into chosen(). Each segment paints its own
 * raised tile when checked; the picker only paints the track behind them.
 */
#include "ui/components/SegmentedPicker.h"

#include "ui/style/FocusRing.h"
#include "ui/style/Glass.h"
#include "ui/style/Palette.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QHBoxLayout>
#include <QPainter>
#include <QSignalBlocker>

namespace {

constexpr int trackInset = 2;
constexpr qreal trackRadius = 7;
// 7 - 2 = 5, so the tile's corners stay concentric with the track's across the 2-pixel inset.
constexpr qreal tileRadius = trackRadius - trackInset;
constexpr int segmentPadding = 14;
constexpr int segmentHeight = 22;

// A segment: its text, on a raised tile while chosen.
class Segment : public QAbstractButton
{
public:
    Segment(const QString& text, QWidget* parent)
        : QAbstractButton(parent)
    {
        setText(text);
        setCheckable(true);
        setAccessibleName(text);
        // Reached by Tab and the arrows; a click leaves the focus where it was.
        setFocusPolicy(Qt::TabFocus);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }

    [[nodiscard]] QSize sizeHint() const override
    {
        // As wide as when chosen, so that choosing moves nothing.
        QFont chosen = font();
        chosen.setWeight(QFont::Medium);
        // For example, a label 40 px wide at medium weight gives 40 + 2 × 14 = 68 by 22.
        return {QFontMetrics(chosen).horizontalAdvance(text()) + 2 * segmentPadding, segmentHeight};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QPalette& colors = palette();
        QFont textFont = font();
        if (isChecked()) {
            const QPainterPath tile =
                Glass::roundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), tileRadius);
            // Dark palettes get a translucent white tile, light ones an opaque one.
            painter.fillPath(tile, Palette::isDark(colors) ? QColor(255, 255, 255, 46)
                                                           : QColor(255, 255, 255));
            painter.strokePath(tile, QPen(Glass::hairline(colors), 1));
            textFont.setWeight(QFont::Medium);
        }
        // The ring is drawn after the tile, so it sits on top of it and beneath the text.
        if (FocusRing::shows(*this))
            FocusRing::paint(painter, QRectF(rect()), tileRadius, colors);
        painter.setFont(textFont);
        painter.setPen(colors.color(isEnabled() ? QPalette::Active : QPalette::Disabled,
                                    QPalette::WindowText));
        painter.drawText(rect(), Qt::AlignCenter, text());
    }
};

} // namespace

SegmentedPicker::SegmentedPicker(const QString& title, const QStringList& segments, QWidget* parent)
    : QWidget(parent)
    , m_group(new QButtonGroup(this))
{
    setAccessibleName(title);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(trackInset, trackInset, trackInset, trackInset);
    layout->setSpacing(0);
    // Checking one segment unchecks the rest; with an empty list nothing is checked and current()
    // returns -1.
    m_group->setExclusive(true);
    for (int index = 0; index < segments.size(); ++index) {
        auto* segment = new Segment(segments.at(index), this);
        m_group->addButton(segment, index);
        layout->addWidget(segment);
    }
    // The first segment is chosen before the connection below exists, so this starting choice
    // emits no chosen().
    if (QAbstractButton* first = m_group->button(0))
        first->setChecked(true);
    // Toggled rather than clicked: a screen reader's toggle checks the segment without a click.
    connect(m_group, &QButtonGroup::idToggled, this, [this](int index, bool checked) {
        // A change toggles two buttons, unchecking the old and checking the new; only the check is
        // passed on.
        if (checked)
            Q_EMIT chosen(index);
    });
    // Fixed size: the picker is its segments' hints plus the inset on each side.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

int SegmentedPicker::current() const
{
    return m_group->checkedId();
}

void SegmentedPicker::setCurrent(int index)
{
    // Blocking the group silences idToggled, and with it chosen(). An index without a button is
    // ignored.
    const QSignalBlocker quiet(m_group);
    if (QAbstractButton* segment = m_group->button(index))
        segment->setChecked(true);
}

QAbstractButton* SegmentedPicker::segment(int index) const
{
    return m_group->button(index);
}

void SegmentedPicker::setSegmentVisible(int index, bool visible)
{
    if (QAbstractButton* segment = m_group->button(index))
        segment->setVisible(visible);
}

void SegmentedPicker::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The track is the text colour at 8% opacity, so it follows light and dark palettes.
    painter.fillPath(Glass::roundedRect(QRectF(rect()), trackRadius),
                     Palette::withAlpha(palette().color(QPalette::WindowText), 0.08));
}
