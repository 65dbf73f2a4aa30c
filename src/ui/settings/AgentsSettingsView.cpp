/*
 * Assembles the agents settings page inside a scroll area: an access switch with a session count,
 * then the permissions, HTTP, client setup and activity sections. One SettingsErrorLabel is shared
 * by the access switch and the permissions and HTTP sections to report failed writes. readSettings
 * reloads the stored state into the switch and those two sections at construction, on each show
 * and after every toggle. It disables the dependent sections while agents are off.
 */
#include "ui/settings/AgentsSettingsView.h"

#include "agents/MCPService.h"
#include "agents/MCPSettings.h"
#include "agents/http/MCPHTTPEndpoint.h"
#include "ui/components/CaptionLabel.h"
#include "ui/components/SwitchCheckBox.h"
#include "ui/settings/ActivitySection.h"
#include "ui/settings/ClientSetupSection.h"
#include "ui/settings/HTTPServerSection.h"
#include "ui/settings/PermissionsSection.h"
#include "ui/settings/SettingsErrorLabel.h"
#include "ui/settings/SettingsSection.h"

#include <QScrollArea>
#include <QVBoxLayout>

AgentsSettingsView::AgentsSettingsView(const SettingsContext& context, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
    , m_writeError(new SettingsErrorLabel(this))
{
    setObjectName(QStringLiteral("agentsSettings"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("agentsScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    outer->addWidget(scroll);

    auto* page = new QWidget(scroll);
    page->setAutoFillBackground(false);
    scroll->viewport()->setAutoFillBackground(false);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(18);
    // buildAccessSection creates m_enabled and m_sessions, which readSettings uses, and places
    // m_writeError, which already exists from the initialiser list.
    layout->addWidget(buildAccessSection());
    m_permissions = new PermissionsSection(m_writeError, page);
    layout->addWidget(m_permissions);
    m_http = new HTTPServerSection(m_context.httpEndpoint, m_context.httpToken, m_writeError, page);
    layout->addWidget(m_http);
    m_clients = new ClientSetupSection(page);
    layout->addWidget(m_clients);
    m_activity = new ActivitySection(m_context.mcpService->activity(), page);
    layout->addWidget(m_activity);
    layout->addStretch();
    scroll->setWidget(page);

    connect(m_context.mcpService, &MCPService::activeSessionCountChanged, this,
            &AgentsSettingsView::showSessionCount);
    // This runs only once every section exists, since it calls into m_permissions and m_http.
    readSettings();
}

QWidget* AgentsSettingsView::buildAccessSection()
{
    auto* section = new SettingsSection(QString(), this);
    m_enabled =
        new SwitchCheckBox(QStringLiteral("Consenti agli agenti AI di gestire Orvane Deploy"),
                           SwitchCheckBox::Form::row, section);
    m_enabled->setObjectName(QStringLiteral("agentsSwitch"));
    section->addWidget(m_enabled);
    section->addWidget(new CaptionLabel(
        QStringLiteral("Claude Code, Claude Desktop, Cursor, Codex e altri client MCP potranno "
                       "elencare le app, leggerne stato e log e, se lo permetti qui sotto, "
                       "avviarle, modificarle e cambiare i loro .env."),
        section));
    m_sessions = new CaptionLabel(QString(), section);
    m_sessions->setObjectName(QStringLiteral("connectedClients"));
    m_sessions->setRole(PaletteRole::running);
    m_sessions->setSymbol(Symbol::radioWaves);
    section->addWidget(m_sessions);
    // The error of a write goes with the first section, where the eye starts.
    section->addWidget(m_writeError);

    connect(m_enabled, &QAbstractButton::clicked, this, [this](bool on) {
        // The HTTP listener is applied only when the setting was written. readSettings then runs
        // either way, so a failed write puts the switch back to the stored value.
        if (m_writeError->report(MCPSettings().setEnabled(on)))
            m_context.httpEndpoint->applyHTTPSettings();
        readSettings();
    });
    return section;
}

QString AgentsSettingsView::connectedText(int count)
{
    // Examples: 1 gives the singular text, while 0 and 3 give "0 client collegati" and "3 client
    // collegati".
    if (count == 1)
        return QStringLiteral("1 client collegato");
    return QString::number(count) + QStringLiteral(" client collegati");
}

void AgentsSettingsView::showEvent(QShowEvent* event)
{
    readSettings();
    QWidget::showEvent(event);
}

void AgentsSettingsView::readSettings()
{
    const bool enabled = MCPSettings().enabled();
    m_enabled->setChecked(enabled);
    // The connected count is shown only while agents are on, though showSessionCount still
    // refreshes its text.
    m_sessions->setVisible(enabled);
    showSessionCount();
    m_permissions->setEnabled(enabled);
    m_permissions->readSettings();
    m_http->setEnabled(enabled);
    m_http->readSettings();
}

void AgentsSettingsView::showSessionCount()
{
    // This is also connected to activeSessionCountChanged, so the count follows sessions while the
    // page is open.
    m_sessions->setText(connectedText(m_context.mcpService->activeSessionCount()));
}
