#include "ui/settings/SettingsOpener.h"

#include "ui/settings/SettingsWindow.h"

SettingsOpener::SettingsOpener(const SettingsContext& context, QObject* parent)
    : QObject(parent)
    , m_context(context)
{}

SettingsOpener::~SettingsOpener()
{
    // The window acts through objects that may not outlive this one.
    delete m_window;
}

SettingsWindow* SettingsOpener::open()
{
    if (!m_window)
        m_window = new SettingsWindow(m_context);
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
    return m_window;
}

SettingsWindow* SettingsOpener::window() const
{
    return m_window;
}
