#include "ui/style/ThemeFollower.h"

#include <QEvent>
#include <QWidget>

void ThemeFollower::follow(QWidget* widget, std::function<void()> restyle)
{
    auto* follower = new ThemeFollower(widget, std::move(restyle));
    widget->installEventFilter(follower);
    follower->watchParent();
    follower->restyle();
}

ThemeFollower::ThemeFollower(QWidget* widget, std::function<void()> restyle)
    : QObject(widget)
    , m_widget(widget)
    , m_restyle(std::move(restyle))
{}

void ThemeFollower::watchParent()
{
    if (m_parent)
        m_parent->removeEventFilter(this);
    m_parent = m_widget->parentWidget();
    if (m_parent)
        m_parent->installEventFilter(this);
}

void ThemeFollower::restyle()
{
    if (m_restyling)
        return;
    m_restyling = true;
    m_restyle();
    m_restyling = false;
}

bool ThemeFollower::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::PaletteChange:
        // The widget's own palette, once it is the new one: the parent's is settled by then.
        if (watched == m_widget)
            restyle();
        break;
    case QEvent::FontChange:
        restyle();
        break;
    case QEvent::ParentChange:
        // A widget made before its parent takes that parent's look once it has one.
        if (watched == m_widget) {
            watchParent();
            restyle();
        }
        break;
    default:
        break;
    }
    return false;
}
