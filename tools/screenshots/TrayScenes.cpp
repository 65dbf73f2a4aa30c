/*
 * Registers scenes that need more than the stage's own objects: the main window's orphan banner, a
 * port warning shown both in the list and in a built detail header, and the tray panel full,
 * crowded and empty. Some objects must stay alive after the scene function returns, such as a
 * second process manager standing for an earlier run, with its registry and monitor, a port watch
 * and a TCP listener. These go into a SceneKeeper, which is released and parented to the returned
 * widget, so they live as long as the picture and are deleted with it. Contexts are copied from
 * the stage and then pointed at those objects, which leaves the stage's own untouched.
 */
#include "SceneRegistry.h"
#include "SceneStage.h"

#include "core/PortWatch.h"
#include "ui/components/PortWarning.h"
#include "ui/components/PortWarningRows.h"
#include "ui/dialogs/MessageBoxPrompter.h"
#include "ui/main/AppListView.h"
#include "ui/main/MainWindow.h"
#include "ui/main/MainWindowParts.h"
#include "ui/tray/TrayPanel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QTcpServer>
#include <QVBoxLayout>

#include <csignal>
#include <memory>

namespace {

// What a scene keeps alive as long as its picture: the objects of an earlier run, a listener.
class SceneKeeper : public QObject
{
public:
    using QObject::QObject;
    // A negative pid makes POSIX kill signal the whole process group. This body runs before the
    // unique_ptr members are destroyed, so the groups are killed before their manager goes away.
    ~SceneKeeper() override
    {
        // The earlier run's groups end with the picture.
        for (const pid_t group : std::as_const(groups))
            ::kill(-group, SIGKILL);
    }

    // Process group ids of the earlier run's apps, taken from the orphan records.
    QList<pid_t> groups;

    std::unique_ptr<RunningRegistry> registry;
    std::unique_ptr<ProcessManager> earlierRun;
    std::unique_ptr<OrphanMonitor> orphans;
    std::unique_ptr<PortWatch> portWatch;
    std::unique_ptr<QTcpServer> listener;
};

// Registers an app with no .env file.
AppEntry app(SceneStage& stage, const QString& name, const QString& command,
             const std::optional<QString>& url = std::nullopt)
{
    return stage.addApp(name, command, url);
}

// Two apps of "an earlier run", alive and written down in running.json, found by a monitor that
// scans the file as the program does at launch.
QWidget* orphanBanner(SceneStage& stage)
{
    auto keeper = std::make_unique<SceneKeeper>();
    // The registry file lives under the stage's own root, so the earlier run never touches another
    // stage's file.
    keeper->registry =
        std::make_unique<RunningRegistry>(stage.root() + QStringLiteral("/running.json"));
    keeper->earlierRun = std::make_unique<ProcessManager>(*keeper->registry);
    const AppEntry api = app(stage, QStringLiteral("API ordini"), QStringLiteral("exec sleep 600"));
    // This app is never added to the store, so its id and name are set by hand. It exists only in
    // the earlier run's registry.
    AppEntry gone;
    gone.id = QStringLiteral("vecchio-worker");
    gone.name = QStringLiteral("vecchio-worker");
    gone.folder = stage.root();
    gone.command = QStringLiteral("exec env NODE_ENV=development QUEUE=notifiche-email "
                                  "WORKERS=4 sleep 600");
    keeper->earlierRun->start(api);
    keeper->earlierRun->start(gone);
    // Both apps must be active before the monitor scans, or the scan could find fewer records.
    stage.waitUntil([&] { return keeper->earlierRun->activeCount() == 2; }, "the earlier run");
    // Created only after the processes started, and reading the same registry the earlier run
    // wrote.
    keeper->orphans = std::make_unique<OrphanMonitor>(*keeper->registry);
    keeper->orphans->scan();
    stage.waitUntil([&] { return keeper->orphans->orphans().size() == 2; }, "two orphans");
    // Remembered so that the keeper's destructor can kill these processes, which no manager of the
    // stage stops.
    for (const RunningRecord& record : keeper->orphans->orphans())
        keeper->groups.append(record.pgid);

    UIContext context = stage.context();
    // Only this scene's copy of the context points at the keeper's monitor.
    context.orphanMonitor = keeper->orphans.get();
    auto* window = new MainWindow(context, MainWindowParts::standard(context));
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    // release() hands ownership to the Qt parent; otherwise the unique_ptr would delete the
    // keeper, and with it the earlier run, when this function returns.
    keeper.release()->setParent(window);
    window->show();
    return window;
}

// A stopped app whose port another process holds, with the list's row and the warning as the
// detail header places it.
QWidget* portWarning(SceneStage& stage)
{
    auto keeper = std::make_unique<SceneKeeper>();
    keeper->listener = std::make_unique<QTcpServer>();
    // Without a port argument, QTcpServer listens on a port the system chooses.
    keeper->listener->listen(QHostAddress::LocalHost);
    const quint16 port = keeper->listener->serverPort();
    // A PortWatch of the scene's own, put into the context below.
    keeper->portWatch = std::make_unique<PortWatch>();
    stage.addDemoApps();
    const AppEntry blocked =
        app(stage, QStringLiteral("Sito vetrina"), QStringLiteral("exec sleep 600"),
            QStringLiteral("http://localhost:%1").arg(port));
    UIContext context = stage.context();
    context.portWatch = keeper->portWatch.get();

    auto* stageWidget = new QWidget;
    stageWidget->setAutoFillBackground(true);
    auto* column = new QVBoxLayout(stageWidget);
    // 16 px at the bottom only, below the header.
    column->setContentsMargins(0, 0, 0, 16);
    auto* list = new AppListView(context);
    list->setMinimumSize(360, 440);
    column->addWidget(list, 1);
    auto* header = new QWidget;
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(18, 0, 18, 0);
    auto* title = new QLabel(blocked.name);
    QFont titleFont = title->font();
    // 1.4 times the label's size, for example 10 pt becomes 14 pt.
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.4);
    titleFont.setWeight(QFont::DemiBold);
    title->setFont(titleFont);
    headerRow->addWidget(title);
    headerRow->addWidget(new PortWarning(context, blocked.id, true, header));
    headerRow->addStretch(1);
    column->addWidget(header);
    // Parented to the composed widget, so the listener keeps the port held while the picture is
    // taken.
    keeper.release()->setParent(stageWidget);
    stageWidget->show();
    // Waits first for the row's warning, then for the header's.
    stage.waitUntil([&] { return list->portWarnings()->label(blocked.id).has_value(); },
                    "the port warning of the row");
    // The header holds a single PortWarning, the one created above, so findChild returns it.
    stage.waitUntil([&] { return header->findChild<PortWarning*>()->isVisible(); },
                    "the port warning of the header");
    return stageWidget;
}

// The tray panel with apps in every state, and the same without apps.
QWidget* trayPanel(SceneStage& stage)
{
    stage.addDemoApps();
    auto* panel = new TrayPanel(stage.context(), std::make_shared<MessageBoxPrompter>());
    panel->setAttribute(Qt::WA_DeleteOnClose, false);
    // A frameless top-level window pictures the panel without window decorations.
    panel->setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    panel->show();
    // A longer settle than take()'s own, so the panel can finish laying out its rows.
    SceneStage::settle(600);
    return panel;
}

// Forty apps, more than the screen holds: the panel beside an icon at the top of the screen,
// as tall as the screen lets it be, its rows scrolling between the header and the footer.
QWidget* crowdedTrayPanel(SceneStage& stage)
{
    stage.addDemoApps();
    const QStringList projects{QStringLiteral("Negozio"),   QStringLiteral("Gestionale"),
                               QStringLiteral("Blog"),      QStringLiteral("Prenotazioni"),
                               QStringLiteral("Magazzino"), QStringLiteral("Fatture"),
                               QStringLiteral("Newsletter")};
    const QStringList parts{QStringLiteral("web"), QStringLiteral("API"), QStringLiteral("worker"),
                            QStringLiteral("admin"), QStringLiteral("docs")};
    // 34 apps plus the six demo apps make forty. Since 7 and 5 are coprime, the project and part
    // pairs repeat only every 35 apps, so all 34 names differ; for example, i = 5 gives "Fatture
    // web" and i = 7 gives "Negozio worker".
    for (qsizetype i = 0; i < 34; ++i)
        app(stage, projects.at(i % projects.size()) + QLatin1Char(' ') + parts.at(i % parts.size()),
            QStringLiteral("exec sleep 600"));
    auto* panel = new TrayPanel(stage.context(), std::make_shared<MessageBoxPrompter>());
    panel->setAttribute(Qt::WA_DeleteOnClose, false);
    // Placed beside a 24×24 rectangle at x = 600 on the top edge, the way the panel opens beside a
    // tray icon, instead of being shown as a plain window.
    panel->popUpBeside(QRect(600, 0, 24, 24));
    SceneStage::settle(600);
    return panel;
}

// No apps are added, so the panel pictures an empty store.
QWidget* emptyTrayPanel(SceneStage& stage)
{
    auto* panel = new TrayPanel(stage.context(), std::make_shared<MessageBoxPrompter>());
    panel->setAttribute(Qt::WA_DeleteOnClose, false);
    panel->setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    // No settle here: take() settles before grabbing.
    panel->show();
    return panel;
}

} // namespace

// The names give the files main-orphan-banner-light.png, main-orphan-banner-dark.png and so on.
ORVANE_SCREENSHOT_SCENE("main-orphan-banner", orphanBanner);
ORVANE_SCREENSHOT_SCENE("port-warning", portWarning);
ORVANE_SCREENSHOT_SCENE("tray-panel", trayPanel);
ORVANE_SCREENSHOT_SCENE("tray-panel-empty", emptyTrayPanel);
ORVANE_SCREENSHOT_SCENE("tray-panel-crowded", crowdedTrayPanel);
