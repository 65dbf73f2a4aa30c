/*
 * Registers four scenes of the settings window: the general tab, the agents tab listening on a
 * free port, the same tab when its port is already held, and the tab scrolled to the client setup
 * with a filled activity log. Each scene builds an AppDelegate and an AppTheme, collects pointers
 * to the delegate's parts into a SettingsContext, and parents the delegate to the SettingsWindow.
 * The program's deletion of the window therefore frees them too. Agent settings are written
 * through MCPSettings and then applied to the HTTP endpoint. Scenes that show the listener wait
 * for the endpoint to report a port or an error before returning.
 */
#include "SceneRegistry.h"
#include "SceneStage.h"

#include "agents/MCPActivityLog.h"
#include "agents/MCPService.h"
#include "agents/MCPSettings.h"
#include "agents/http/MCPHTTPEndpoint.h"
#include "app/AppDelegate.h"
#include "ui/settings/ActivitySection.h"
#include "ui/settings/HTTPServerSection.h"
#include "ui/settings/SettingsContext.h"
#include "ui/settings/SettingsWindow.h"
#include "ui/style/AppTheme.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QTcpServer>

namespace {

// The program's objects over the sandbox, owned by the window they are shown in and destroyed
// after its views.
SettingsWindow* settingsWindow(AppDelegate*& delegate)
{
    // The delegate is created without a parent and only reparented once the window exists.
    delegate = new AppDelegate(AppDelegate::Interaction{});
    // Owned by the delegate, and so in turn by the window.
    auto* theme = new AppTheme(QDBusConnection::sessionBus(), delegate);
    SettingsContext context;
    context.browsers = &delegate->browserCatalog();
    context.theme = theme;
    context.mcpService = &delegate->mcpService();
    context.httpEndpoint = &delegate->httpEndpoint();
    context.httpToken = &delegate->httpToken();
    auto* window = new SettingsWindow(context);
    // Reparenting makes the window's destruction delete the delegate and everything it owns.
    delegate->setParent(window);
    return window;
}

// Listening on port 0 lets the system choose an unused local port. The probe closes when the
// function returns, which frees the port for the endpoint.
quint16 freePort()
{
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        qFatal("No free port for the settings scenes");
    return probe.serverPort();
}

// Agents on, with HTTP access on the port.
void turnOnAgents(AppDelegate& delegate, quint16 port)
{
    MCPSettings settings;
    // The || chain stops at the first setter that fails, and any failure ends the program.
    if (!settings.setEnabled(true) || !settings.setHTTPEnabled(true) || !settings.setHTTPPort(port)
        || !settings.setAllowControl(true) || !settings.setConfirmControl(true))
        qFatal("Cannot write the agents' settings");
    // The endpoint is told to re-read the settings just written, so it starts listening without a
    // restart.
    delegate.httpEndpoint().applyHTTPSettings();
}

void record(MCPActivityLog& log, int minutesAgo, const QString& client, const QString& tool,
            std::optional<QString> app, MCPActivityLog::Outcome outcome,
            std::optional<QString> message = std::nullopt)
{
    MCPActivityLog::Entry entry;
    entry.id = QUuid::createUuid();
    // For example, 42 minutes ago is 2520 seconds before now.
    entry.date = QDateTime::currentDateTime().addSecs(-60 * minutesAgo);
    entry.client = client;
    entry.tool = tool;
    entry.app = std::move(app);
    entry.outcome = outcome;
    entry.message = std::move(message);
    log.record(entry);
}

void fillActivity(MCPActivityLog& log)
{
    using Outcome = MCPActivityLog::Outcome;
    const QString code = QStringLiteral("claude-code");
    const QString cursor = QStringLiteral("cursor");
    // Six entries from two clients, oldest first, covering the succeeded, denied and failed
    // outcomes.
    record(log, 42, code, QStringLiteral("list_apps"), std::nullopt, Outcome::succeeded);
    record(log, 40, code, QStringLiteral("start_app"), QStringLiteral("API server"),
           Outcome::succeeded);
    record(log, 31, cursor, QStringLiteral("read_env"), QStringLiteral("Web frontend"),
           Outcome::succeeded);
    record(log, 25, cursor, QStringLiteral("update_env"), QStringLiteral("Web frontend"),
           Outcome::denied, QStringLiteral("Modificare i file .env non è consentito."));
    record(log, 12, code, QStringLiteral("restart_app"), QStringLiteral("Worker"), Outcome::failed,
           QStringLiteral("Il comando è terminato con codice 1: node worker.js"));
    record(log, 2, code, QStringLiteral("get_logs"), QStringLiteral("API server"),
           Outcome::succeeded);
}

// Shows the window and brings the widget into the agents tab's view, at its top.
void scrollTo(SettingsWindow* window, const char* objectName)
{
    window->show();
    SceneStage::settle();
    // The agents tab must name its scroll area "agentsScroll" and its sections with the names that
    // scenes pass here; a missing one ends the program.
    auto* scroll = window->findChild<QScrollArea*>(QStringLiteral("agentsScroll"));
    auto* target = window->findChild<QWidget*>(QLatin1String(objectName));
    if (!scroll || !target)
        qFatal("No %s in the agents tab", objectName);
    // Maps the target's top-left corner into the coordinates of the scrolled content. Scrolling
    // there minus 12 px leaves a small margin above it; for example, a target at y = 480 gives a
    // value of 468. The scroll bar clamps values beyond its range.
    const QPoint top = target->mapTo(scroll->widget(), QPoint(0, 0));
    scroll->verticalScrollBar()->setValue(top.y() - 12);
}

QWidget* general(SceneStage&)
{
    AppDelegate* delegate = nullptr;
    SettingsWindow* window = settingsWindow(delegate);
    // The stage is not used: the delegate builds its own objects over the sandboxed folders.
    window->showGeneral();
    return window;
}

// Listening on a port, with what agents may do.
QWidget* agents(SceneStage& stage)
{
    AppDelegate* delegate = nullptr;
    SettingsWindow* window = settingsWindow(delegate);
    turnOnAgents(*delegate, freePort());
    window->showAgents();
    // The port appears only once the endpoint is listening, so the picture shows it running.
    stage.waitUntil([delegate] { return delegate->httpEndpoint().httpPort().has_value(); },
                    "the HTTP listener");
    return window;
}

// Another program holds the port: the listener says why it cannot start.
QWidget* agentsHTTPError(SceneStage& stage)
{
    AppDelegate* delegate = nullptr;
    SettingsWindow* window = settingsWindow(delegate);
    // Parented to the window, the server keeps holding the port for as long as the picture lives.
    auto* squatter = new QTcpServer(window);
    if (!squatter->listen(QHostAddress::LocalHost, 0))
        qFatal("No port to hold for the settings scene");
    // The endpoint is pointed at the held port, so its listen fails and it records an error.
    turnOnAgents(*delegate, squatter->serverPort());
    window->showAgents();
    stage.waitUntil([delegate] { return delegate->httpEndpoint().httpError().has_value(); },
                    "the HTTP listener's error");
    scrollTo(window, "httpServerSection");
    return window;
}

// The client snippets and a log of what two clients did.
QWidget* agentsActivity(SceneStage&)
{
    AppDelegate* delegate = nullptr;
    SettingsWindow* window = settingsWindow(delegate);
    turnOnAgents(*delegate, freePort());
    // The log is filled before the tab is shown, so the tab has the entries when it first lays
    // out.
    fillActivity(*delegate->mcpService().activity());
    window->showAgents();
    scrollTo(window, "clientSetupSection");
    return window;
}

} // namespace

// The names give the files settings-general-light.png, settings-general-dark.png and so on.
ORVANE_SCREENSHOT_SCENE("settings-general", general);
ORVANE_SCREENSHOT_SCENE("settings-agents", agents);
ORVANE_SCREENSHOT_SCENE("settings-agents-http-error", agentsHTTPError);
ORVANE_SCREENSHOT_SCENE("settings-agents-activity", agentsActivity);
