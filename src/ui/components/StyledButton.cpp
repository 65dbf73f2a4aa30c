/*
 * A QAbstractButton whose drawing, size and hit area all come from ButtonPainter, given the
 * current style, content and state. Symbol, busy and menu indicator live in m_content, and the
 * text is added from the button each time content() is read. A press value eased from 0 to 1
 * drives solid action buttons; other styles jump straight to it. A spinner timer repaints only
 * while busy and visible. Each setter returns early on no change, otherwise asks for new geometry
 * and a repaint.
 */
#include "ui/components/StyledButton.h"

#include "ui/style/FocusRing.h"
#include "ui/style/Spinner.h"

#include <QEvent>
#include <QPainter>
#include <QTimer>
#include <QVariantAnimation>

#include <chrono>

namespace {

constexpr std::chrono::milliseconds pressDuration{120};

} // namespace

StyledButton::StyledButton(ButtonStyle style, QWidget* parent)
    : QAbstractButton(parent)
    , m_style(style)
    , m_pressAnimation(new QVariantAnimation(this))
    , m_spinnerTimer(new QTimer(this))
{
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_pressAnimation->setDuration(static_cast<int>(pressDuration.count()));
    m_pressAnimation->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_pressAnimation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) {
                // m_pressed carries the eased value, from 0 to 1, into the paint state.
                m_pressed = value.toReal();
                update();
            });
    m_spinnerTimer->setInterval(Spinner::frameInterval);
    connect(m_spinnerTimer, &QTimer::timeout, this, qOverload<>(&QWidget::update));
    connect(this, &QAbstractButton::pressed, this, [this] { animatePress(true); });
    connect(this, &QAbstractButton::released, this, [this] { animatePress(false); });
}

void StyledButton::setButtonStyle(const ButtonStyle& style)
{
    if (m_style == style)
        return;
    m_style = style;
    updateGeometry();
    update();
}

void StyledButton::setSymbol(std::optional<Symbol> symbol)
{
    if (m_content.symbol == symbol)
        return;
    m_content.symbol = symbol;
    updateGeometry();
    update();
}

void StyledButton::setBusy(bool busy)
{
    if (m_content.busy == busy)
        return;
    m_content.busy = busy;
    // A hidden busy button does not start the timer; the Show event starts it later.
    if (busy && isVisible())
        m_spinnerTimer->start();
    else
        m_spinnerTimer->stop();
    updateGeometry();
    update();
}

void StyledButton::setMenuIndicator(bool shown)
{
    if (m_content.menuIndicator == shown)
        return;
    m_content.menuIndicator = shown;
    updateGeometry();
    update();
}

ButtonPainter::Content StyledButton::content() const
{
    ButtonPainter::Content result = m_content;
    // Text is read on each call, not stored, so setText() needs no hook here.
    result.text = text();
    return result;
}

QSize StyledButton::sizeHint() const
{
    return ButtonPainter::sizeHint(m_style, content());
}

QSize StyledButton::minimumSizeHint() const
{
    return sizeHint();
}

void StyledButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    ButtonPainter::State state;
    state.enabled = isEnabled();
    state.pressed = m_pressed;
    state.hovered = underMouse();
    state.focusRing = FocusRing::shows(*this);
    ButtonPainter::paint(painter, rect(), m_style, state, content(), palette());
}

bool StyledButton::hitButton(const QPoint& pos) const
{
    // Only the painter's hit rectangle for this style takes clicks, which need not be the whole
    // widget.
    return ButtonPainter::hitRect(rect(), m_style).contains(pos);
}

bool StyledButton::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::Show:
        // Mirrors setBusy(): the timer restarts on show only if still busy.
        if (m_content.busy)
            m_spinnerTimer->start();
        break;
    case QEvent::Hide:
        m_spinnerTimer->stop();
        break;
    default:
        break;
    }
    return QAbstractButton::event(event);
}

void StyledButton::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        updateGeometry();
    QAbstractButton::changeEvent(event);
}

void StyledButton::animatePress(bool down)
{
    const qreal target = down ? 1.0 : 0.0;
    // Stopping first lets a release mid-press start from the current value: released at 0.6, the
    // value eases from 0.6 to 0 over 120 ms.
    m_pressAnimation->stop();
    // Styles other than solid action skip easing and jump to the target.
    if (m_style.kind != ButtonStyle::Kind::solidAction) {
        m_pressed = target;
        update();
        return;
    }
    m_pressAnimation->setStartValue(m_pressed);
    m_pressAnimation->setEndValue(target);
    m_pressAnimation->start();
}
