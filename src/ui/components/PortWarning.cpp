/*
 * A small view of one app's port warning: it feeds a PortWarningWatch with the app's status and
 * address and paints the label the watch reports. A ScreenPresence following the parent decides
 * when watching runs. Going off screen stops the watch and forgets the last trigger, and coming
 * back computes the trigger afresh. Status and address changes pass through triggerMayHaveChanged,
 * which restarts the watch only when the pair differs. The watch's labelChanged drives showLabel,
 * which updates tooltip, geometry and visibility.
 */
#include "ui/components/PortWarning.h"

#include "core/ProcessManager.h"
#include "env/AppAddresses.h"
#include "ui/components/PortWarningWatch.h"
#include "ui/components/ScreenPresence.h"
#include "ui/style/Palette.h"
#include "ui/style/TextStyles.h"

#include <QEvent>
#include <QPainter>

#include <utility>

namespace {

QFont labelFont()
{
    // Shared by sizeHint and paintEvent, so the measured and the painted text use the same font.
    return TextStyles::font(TextStyle::caption, QFont::Medium);
}

} // namespace

PortWarning::PortWarning(const UIContext& context, QString appID, bool showsText, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
    , m_appID(std::move(appID))
    , m_showsText(showsText)
    , m_watch(new PortWarningWatch(m_appID, context.portWatch, &context.processManager,
                                   &context.store, this))
    , m_presence(new ScreenPresence(this))
{
    setObjectName(QStringLiteral("portWarning"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Kept in a QPointer, so currentTrigger checks it before reading the status.
    m_process = context.processManager.process(m_appID);
    connect(m_process, &AppProcess::statusChanged, this, &PortWarning::triggerMayHaveChanged);
    connect(&context.addresses, &AppAddresses::addressChanged, this,
            [this](const QString& changed) {
                // addressChanged fires for every app; only this app's id matters.
                if (changed == m_appID)
                    triggerMayHaveChanged();
            });
    connect(m_watch, &PortWarningWatch::labelChanged, this, &PortWarning::showLabel);
    connect(m_presence, &ScreenPresence::changed, this, &PortWarning::presenceChanged);
    // Hidden while there is nothing to say; the place it is put in decides whether it watches.
    QWidget::setVisible(false);
    // event() points the presence at a new parent whenever the widget is reparented.
    m_presence->setWidget(parent);
}

PortWarning::~PortWarning() = default;

std::optional<PortWarningLabel> PortWarning::label() const
{
    return m_watch->label();
}

bool PortWarning::isWatching() const
{
    return m_watch->isWatching();
}

PortWarning::Trigger PortWarning::currentTrigger() const
{
    Trigger trigger;
    // Without a process the status keeps the value Trigger starts with.
    if (m_process)
        trigger.status = m_process->status();
    // None for an app that is not registered (any more): nothing to watch.
    trigger.address = m_context.addresses.address(m_appID);
    return trigger;
}

void PortWarning::triggerMayHaveChanged()
{
    // Off screen nothing restarts; presenceChanged(true) computes the trigger when the view
    // returns.
    if (!m_presence->isOnScreen())
        return;
    Trigger trigger = currentTrigger();
    // An empty m_trigger never equals a trigger, so the first call on screen always restarts.
    if (m_trigger == trigger)
        return;
    m_trigger = trigger;
    m_watch->restart(trigger.status, trigger.address);
}

void PortWarning::presenceChanged(bool onScreen)
{
    if (!onScreen) {
        // Reset so that returning on screen restarts the watch even with status and address
        // unchanged.
        m_trigger.reset();
        m_watch->stop();
        return;
    }
    triggerMayHaveChanged();
}

void PortWarning::showLabel()
{
    const std::optional<PortWarningLabel> shown = m_watch->label();
    // With no label the old tooltip and name stay; below, the view is hidden when it has a parent.
    if (shown) {
        setToolTip(shown->toolTip());
        setAccessibleName(shown->text());
    }
    updateGeometry();
    update();
    // Never a window of its own: without a place it stays hidden.
    if (parentWidget())
        setVisible(shown.has_value());
    // Emitted after geometry and visibility are updated, so listeners see the new state.
    Q_EMIT labelChanged();
}

QSize PortWarning::sizeHint() const
{
    const std::optional<PortWarningLabel> shown = m_watch->label();
    // Icon only, or nothing to say: a 12 × 12 square.
    if (!m_showsText || !shown)
        return {PortWarningLabel::iconSize, PortWarningLabel::iconSize};
    const QFontMetrics metrics(labelFont());
    // The advance is rounded to whole pixels; one more keeps the painted text from eliding.
    return {PortWarningLabel::iconSize + gap + metrics.horizontalAdvance(shown->text()) + 1,
            qMax(PortWarningLabel::iconSize, metrics.height())};
}

bool PortWarning::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::ParentChange:
        m_presence->setWidget(parentWidget());
        break;
    case QEvent::FontChange:
        // Asks the layout to query sizeHint again.
        updateGeometry();
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

void PortWarning::paintEvent(QPaintEvent*)
{
    const std::optional<PortWarningLabel> shown = m_watch->label();
    if (!shown)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Centred vertically: a height of 20 puts the icon's top at (20 − 12) / 2 = 4.
    const QRectF icon(0, (height() - PortWarningLabel::iconSize) / 2.0, PortWarningLabel::iconSize,
                      PortWarningLabel::iconSize);
    PortWarningLabel::paintIcon(painter, icon, palette());
    if (!m_showsText)
        return;
    painter.setFont(labelFont());
    painter.setPen(Palette::color(PaletteRole::warning, palette()));
    // The text starts after the icon and the gap, 16 pixels from the left.
    const QRect text = rect().adjusted(PortWarningLabel::iconSize + gap, 0, 0, 0);
    // Elided when the width given is less than the hint asked for.
    painter.drawText(
        text, Qt::AlignLeft | Qt::AlignVCenter,
        QFontMetrics(labelFont()).elidedText(shown->text(), Qt::ElideRight, text.width()));
}
