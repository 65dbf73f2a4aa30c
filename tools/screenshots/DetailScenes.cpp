#include "SceneRegistry.h"
#include "SceneStage.h"

#include "ui/components/PortWarning.h"
#include "ui/detail/AppDetailView.h"
#include "ui/log/LogPanel.h"
#include "ui/log/LogSearchBar.h"
#include "ui/main/MainWindow.h"
#include "ui/main/MainWindowParts.h"

#include <QFile>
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

// A server that logs request bodies, stack traces and tokens: lines wider than the log, wrapped
// between words, a token without spaces cut where the line ends, and a match on a wrapped line.
QWidget* logWrapped(SceneStage& stage)
{
    const AppEntry entry =
        stage.addApp(QStringLiteral("API pagamenti"), QStringLiteral("sh server.sh"),
                     QStringLiteral("http://localhost:${PORT:-8082}/"));
    QFile script(entry.folder + QStringLiteral("/server.sh"));
    const QByteArray lines =
        R"(printf '\033[2m10:00:01\033[22m \033[32mINFO\033[0m  POST \033[38;5;75m/api/pagamenti\033[39m 201 in 38 ms body={"cliente": "Rossi Mario", "indirizzo": "Via Garibaldi 12, 20121 Milano", "righe": [{"articolo": "A-1043", "quantita": 2}, {"articolo": "B-2211", "quantita": 1}], "note": "consegna al piano terra, citofono 4"}\n')"
        "\n"
        R"(printf '\033[2m10:00:02\033[22m \033[1;31mERROR\033[0m pagamento 1043 rifiutato: java.sql.SQLTimeoutException: timeout del database dopo 5000 ms durante la conferma della transazione sul circuito esterno\n' >&2)"
        "\n"
        R"(printf '    at org.hibernate.engine.jdbc.internal.ResultSetReturnImpl.executeUpdate(ResultSetReturnImpl.java:197) ~[hibernate-core-6.2.7.Final.jar:6.2.7.Final]\n' >&2)"
        "\n"
        R"(printf '    at com.orvane.pagamenti.repository.PagamentiRepository.conferma(PagamentiRepository.java:118)\n' >&2)"
        "\n"
        R"(printf '\033[2m10:00:03\033[22m \033[36mDEBUG\033[0m token=eyJhbGciOiJIUzI1NiIsInR5cCI6IkpXVCJ9.eyJzdWIiOiIxMjM0NTY3ODkwIiwibmFtZSI6Ik1hcmlvIFJvc3NpIiwiaWF0IjoxNTE2MjM5MDIyfQ.SflKxwRJSMeKKF2QT4fwpMeJf36POk6yJV_adQssw5cSflKxwRJSMeKKF2QT4fwpMeJf36POk6yJV\n')"
        "\n"
        R"(printf '\033[2m10:00:04\033[22m \033[32mINFO\033[0m  GET \033[38;5;75m/api/pagamenti/1043\033[39m 200 in 4 ms\n')"
        "\n"
        "exec sleep 60\n";
    if (!script.open(QIODevice::WriteOnly) || script.write(lines) != lines.size())
        qFatal("Cannot write the payments server's script");
    script.close();
    stage.processManager().start(entry);
    AppProcess* process = stage.processManager().process(entry.id);
    stage.waitUntil([process] { return process->lines().size() > 6; }, "the payments log");
    AppDetailView* detail = pane(stage, entry);
    LogPanel& log = detail->logPanel();
    log.searchBar().open();
    log.searchBar().field().setText(QStringLiteral("circuito"));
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
ORVANE_SCREENSHOT_SCENE("log-wrapped", logWrapped);
