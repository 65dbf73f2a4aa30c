/*
 * Tracks whether one widget can be seen, and emits changed() only when that answer flips. Events
 * are filtered on both the widget and its top-level window, so showing, hiding or minimising
 * either calls refresh(), which first re-finds the window in case the widget moved.
 */
#include "ui/components/ScreenPresence.h"

#include <QEvent>
#include <QWidget>

ScreenPresence::ScreenPresence(QObject* parent)
    : QObject(parent)
{}

void ScreenPresence::setWidget(QWidget* widget)
{
    if (m_widget == widget)
        return;
    if (m_widget)
        m_widget->removeEventFilter(this);
    m_widget = widget;
    if (m_widget)
        m_widget->installEventFilter(this);
    refresh();
}

bool ScreenPresence::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::WindowStateChange:
        refresh();
        break;
    case QEvent::ParentChange:
        // Only the followed widget's reparenting matters; it may now sit in another window.
        if (watched == m_widget)
            refresh();
        break;
    default:
        break;
    }
    // Returning false lets both watched objects still receive every event.
    return false;
}

void ScreenPresence::followWindow()
{
    QWidget* window = m_widget ? m_widget->window() : nullptr;
    if (m_window == window)
        return;
    // When the widget is its own window it holds a single filter, which must stay installed to
    // keep following the widget.
    if (m_window && m_window != m_widget)
        m_window->removeEventFilter(this);
    m_window = window;
    if (m_window && m_window != m_widget)
        m_window->installEventFilter(this);
}

void ScreenPresence::refresh()
{
    // The widget may have moved into another window since it was last looked at.
    followWindow();
    const bool onScreen = m_widget && m_widget->isVisible() && m_window && !m_window->isMinimized();
    if (m_onScreen == onScreen)
        return;
    m_onScreen = onScreen;
    Q_EMIT changed(onScreen);
}
