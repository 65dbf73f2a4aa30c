/*
 * Builds the settings window around a tab widget holding the general view and the agents view,
 * both made from the same context. fitTab resizes the window on every tab change. The agents tab
 * gets its fixed size; the general tab gets its width and the height its content needs at that
 * width.
 */
#include "ui/settings/SettingsWindow.h"

#include "ui/settings/AgentsSettingsView.h"
#include "ui/settings/GeneralSettingsView.h"
#include "ui/style/Icons.h"

#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

SettingsWindow::SettingsWindow(const SettingsContext& context, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , m_tabs(new QTabWidget(this))
    , m_general(new GeneralSettingsView(context, m_tabs))
    , m_agents(new AgentsSettingsView(context, m_tabs))
{
    setObjectName(QStringLiteral("settingsWindow"));
    setWindowTitle(QStringLiteral("Impostazioni"));
    // Closing deletes the window, so a QPointer holding it, as in SettingsOpener, becomes null and
    // the next open builds a new one.
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 8, 0, 0);
    m_tabs->setObjectName(QStringLiteral("settingsTabs"));
    m_tabs->setDocumentMode(true);
    m_tabs->addTab(m_general, Icons::icon(Symbol::settings), QStringLiteral("Generali"));
    m_tabs->addTab(m_agents, Icons::icon(Symbol::sparkles), QStringLiteral("Agenti AI"));
    layout->addWidget(m_tabs);
    connect(m_tabs, &QTabWidget::currentChanged, this, &SettingsWindow::fitTab);
    // The first tab added is current, so this first call sizes the window for the general tab.
    fitTab();
}

void SettingsWindow::showGeneral()
{
    m_tabs->setCurrentWidget(m_general);
}

void SettingsWindow::showAgents()
{
    m_tabs->setCurrentWidget(m_agents);
}

void SettingsWindow::fitTab()
{
    if (m_tabs->currentWidget() == m_agents) {
        resize(AgentsSettingsView::width, AgentsSettingsView::height);
        return;
    }
    // Its explanations wrap, so its height depends on the width.
    const int content = m_general->hasHeightForWidth()
                            ? m_general->heightForWidth(GeneralSettingsView::width)
                            : m_general->sizeHint().height();
    // Adds the tab bar height and the layout's top margin of 8 to the content height. Example:
    // content 400 and tab bar 30 give a window 460 wide and 438 high.
    resize(GeneralSettingsView::width,
           content + m_tabs->tabBar()->sizeHint().height() + layout()->contentsMargins().top());
}
