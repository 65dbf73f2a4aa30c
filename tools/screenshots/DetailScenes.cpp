#include "SceneRegistry.h"
#include "SceneStage.h"

#include "ui/components/PortWarning.h"
#include "ui/detail/AppDetailView.h"
#include "ui/log/LogPanel.h"
#include "ui/log/LogSearchBar.h"
#include "ui/main/MainWindow.h"
#include "ui/main/MainWindowParts.h"

#include <QLineEdit>
#include <QTcpServer>

namespace {

constexpr QSize paneSize{980, 1180};

AppDetailView* pane(SceneStage& stage, const AppEntry& entry)
{
    auto* detail = new AppDetailView(stage.context(), entry);
    detail->resize(paneSize);
    detail->show();
    if (entry.url)
        stage.waitUntil([detail] { return detail->resolution().has_value(); }, "the address");
    return detail;
}

QWidget* running(SceneStage& stage)
{
    return pane(stage, stage.addDemoApps().webFrontend);
}

QWidget* stopped(SceneStage& stage)
{
    return pane(stage, stage.addDemoApps().api);
}

QWidget* stopping(SceneStage& stage)
{
    return pane(stage, stage.addDemoApps().worker);
}

QWidget* failed(SceneStage& stage)
{
    return pane(stage, stage.addDemoApps().failing);
}

QWidget* missingVariable(SceneStage& stage)
{
    return pane(stage, stage.addDemoApps().docs);
}

QWidget* restartHint(SceneStage& stage)
{
    AppDetailView* detail = pane(stage, stage.addDemoApps().webFrontend);
    detail->envFileSaved();
    return detail;
}

// A stopped app whose port another process holds: the header says who.
QWidget* portTaken(SceneStage& stage)
{
    auto* holder = new QTcpServer;
    if (!holder->listen(QHostAddress::LocalHost))
        qFatal("Cannot listen on a local port: %s", qPrintable(holder->errorString()));
    const AppEntry entry =
        stage.addApp(QStringLiteral("Gestionale"), QStringLiteral("npm run dev"),
                     QStringLiteral("http://localhost:%1/").arg(holder->serverPort()));
    AppDetailView* detail = pane(stage, entry);
    holder->setParent(detail);
    auto* warning = detail->findChild<PortWarning*>();
    stage.waitUntil([warning] { return warning->isVisible(); }, "the port warning");
    return detail;
}

// A server that has logged for a while: requests in colour, a few errors among them.
QWidget* logSearch(SceneStage& stage)
{
    AppEntry entry = stage.addApp(
        QStringLiteral("API ordini"),
        QStringLiteral(
            "for i in $(seq 1 80); do "
            "if [ $((i % 17)) -eq 0 ]; then "
            "printf '\\033[2m10:%02d:%02d\\033[22m \\033[1;31mERROR\\033[0m ordine %d: timeout "
            "del database\\n' $((i / 60)) $((i % 60)) $i >&2; "
            "else printf '\\033[2m10:%02d:%02d\\033[22m \\033[32mINFO\\033[0m  GET "
            "\\033[38;5;75m/api/ordini/%d\\033[39m 200 in %d ms\\n' $((i / 60)) $((i % 60)) $i "
            "$((i * 7 % 90)); fi; done; exec sleep 60"),
        QStringLiteral("http://localhost:${PORT:-8081}/"));
    stage.processManager().start(entry);
    AppProcess* process = stage.processManager().process(entry.id);
    stage.waitUntil([process] { return process->lines().size() > 80; }, "the orders log");
    AppDetailView* detail = pane(stage, entry);
    LogPanel& log = detail->logPanel();
    log.searchBar().open();
    log.searchBar().field().setText(QStringLiteral("timeout"));
    return detail;
}

// The whole window, as the program shows it, with the running app selected.
QWidget* windowWithDetail(SceneStage& stage)
{
    const SceneStage::DemoApps apps = stage.addDemoApps();
    auto* window = new MainWindow(stage.context(), MainWindowParts::standard(stage.context()));
    window->resize(1280, 900);
    window->show();
    window->selectApp(apps.webFrontend.id);
    stage.waitUntil(
        [window] {
            const auto* detail = window->findChild<AppDetailView*>();
            return detail && detail->resolution().has_value();
        },
        "the detail pane with its address");
    return window;
}

// The same window with the running app's .env file open in the "Ambiente" tab.
QWidget* windowWithEnvironment(SceneStage& stage)
{
    QWidget* window = windowWithDetail(stage);
    window->findChild<AppDetailView*>()->setBottomTab(AppDetailView::BottomTab::environment);
    return window;
}

} // namespace

ORVANE_SCREENSHOT_SCENE("main-detail", windowWithDetail);
ORVANE_SCREENSHOT_SCENE("main-detail-environment", windowWithEnvironment);
ORVANE_SCREENSHOT_SCENE("detail-running", running);
ORVANE_SCREENSHOT_SCENE("detail-stopped", stopped);
ORVANE_SCREENSHOT_SCENE("detail-stopping", stopping);
ORVANE_SCREENSHOT_SCENE("detail-failed", failed);
ORVANE_SCREENSHOT_SCENE("detail-missing-variable", missingVariable);
ORVANE_SCREENSHOT_SCENE("detail-restart-hint", restartHint);
ORVANE_SCREENSHOT_SCENE("detail-port-taken", portTaken);
ORVANE_SCREENSHOT_SCENE("log-search", logSearch);
