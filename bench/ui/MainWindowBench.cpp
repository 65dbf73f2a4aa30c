// The main window over 200 registered apps, offscreen: the time from its construction to its
// first painted frame (the registry loaded and the list drawn), and from a keystroke in the
// filter to the repainted list.

#include "core/AppStore.h"
#include "core/BrowserCatalog.h"
#include "core/HeadlessPrompter.h"
#include "core/OrphanMonitor.h"
#include "core/PortGuard.h"
#include "core/ProcessManager.h"
#include "core/WindowRouter.h"
#include "env/AppAddresses.h"
#include "env/EnvEditorRegistry.h"
#include "stack/ReadinessTracker.h"
#include "ui/main/AppFilterModel.h"
#include "ui/main/AppListModel.h"
#include "ui/main/AppListView.h"
#include "ui/main/AppRowsView.h"
#include "ui/main/MainWindow.h"
#include "ui/style/AppTheme.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

namespace {

constexpr int appCount = 200;

// The main thread's processor time: what the work itself costs, whatever else the machine runs.
qint64 threadCPUNanoseconds()
{
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}
constexpr int warmWindows = 5;
constexpr int keystrokes = 30;

// Notes when the list's viewport is painted, and when the window's painting that included it has
// been handed to the screen: the window paints and flushes while it handles an exposure or a
// paint request of its platform window, or an update request of its top-level widget.
class FrameWatch : public QObject
{
public:
    FrameWatch(QWidget* topLevel, QWidget* viewport)
        : m_window(topLevel->windowHandle())
        , m_topLevel(topLevel)
        , m_viewport(viewport)
    {
        m_window->installEventFilter(this);
        topLevel->installEventFilter(this);
        viewport->installEventFilter(this);
    }

    // Runs the event loop until a frame is done (one with the list in it when asked); its end in
    // the clock's time.
    qint64 waitForFrame(const QElapsedTimer& clock, bool withList = true)
    {
        m_clock = &clock;
        m_withList = withList;
        m_frameAt = -1;
        while (m_frameAt < 0)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        return m_frameAt;
    }

    // The main thread's processor time when the last frame was done.
    [[nodiscard]] qint64 frameCPU() const { return m_frameCPU; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_viewport && event->type() == QEvent::Paint) {
            m_listPainted = true;
            return false;
        }
        const bool paints = (watched == m_window
                             && (event->type() == QEvent::Expose || event->type() == QEvent::Paint))
                            || (watched == m_topLevel && event->type() == QEvent::UpdateRequest);
        if (!paints || m_handling)
            return false;
        // The window paints and flushes while it handles the event: let it, then look.
        m_handling = true;
        m_listPainted = false;
        watched->event(event);
        m_handling = false;
        if ((m_listPainted || !m_withList) && m_clock) {
            m_frameAt = m_clock->nsecsElapsed();
            m_frameCPU = threadCPUNanoseconds();
        }
        return true;
    }

private:
    QWindow* m_window;
    QWidget* m_topLevel;
    QWidget* m_viewport;
    const QElapsedTimer* m_clock = nullptr;
    qint64 m_frameAt = -1;
    qint64 m_frameCPU = 0;
    bool m_listPainted = false;
    bool m_withList = true;
    bool m_handling = false;
};

double milliseconds(qint64 nanoseconds)
{
    return static_cast<double>(nanoseconds) / 1e6;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

void makeRegistry(const QString& root)
{
    AppStore store(root + QStringLiteral("/apps.json"));
    for (int i = 0; i < appCount; ++i) {
        AppEntry entry;
        entry.name = QStringLiteral("Progetto %1 %2").arg(i).arg(i % 3 == 0 ? "web" : "api");
        entry.folder = root + QStringLiteral("/projects/progetto-%1").arg(i);
        entry.command = QStringLiteral("npm run dev");
        QDir().mkpath(entry.folder);
        if (i % 2 == 0) {
            entry.url = QStringLiteral("http://localhost:${PORT}");
            QFile env(entry.folder + QStringLiteral("/.env"));
            if (!env.open(QIODevice::WriteOnly)
                || env.write(QByteArray("PORT=") + QByteArray::number(3000 + i) + '\n') <= 0)
                qFatal("cannot write %s", qPrintable(env.fileName()));
        }
        if (!store.add(entry))
            qFatal("cannot register app %d", i);
    }
}

struct Objects
{
    explicit Objects(const QString& root)
        : store(root + QStringLiteral("/apps.json"))
        , envEditors(root + QStringLiteral("/env-backups"))
        , guard(&manager, &store, std::make_shared<HeadlessPrompter>())
    {}

    UIContext context()
    {
        return UIContext{.store = store,
                         .processManager = manager,
                         .browsers = browsers,
                         .envEditors = envEditors,
                         .addresses = addresses,
                         .readiness = readiness,
                         .router = router,
                         .portGuard = &guard,
                         .orphanMonitor = &orphans};
    }

    AppStore store;
    ProcessManager manager{std::nullopt};
    BrowserCatalog browsers;
    EnvEditorRegistry envEditors;
    AppAddresses addresses{&store, &envEditors, &manager};
    ReadinessTracker readiness{&manager};
    WindowRouter router;
    OrphanMonitor orphans{std::nullopt};
    PortGuard guard;
};

struct Figure
{
    double wall = 0;
    double cpu = 0;
};

// From the window's construction (its registry not yet loaded) to its first frame.
Figure firstFrame(Objects& objects)
{
    const qint64 cpuBefore = threadCPUNanoseconds();
    QElapsedTimer clock;
    clock.start();
    MainWindow window(objects.context(), {});
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    static_cast<void>(window.winId());
    FrameWatch watch(&window, window.listView()->rowsView()->viewport());
    window.show();
    const qint64 frame = watch.waitForFrame(clock);
    if (window.listView()->model()->rowCount() != appCount)
        qFatal("the window lists %d apps", window.listView()->model()->rowCount());
    return {milliseconds(frame), milliseconds(watch.frameCPU() - cpuBefore)};
}

} // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir root;
    qputenv("HOME", root.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", (root.path() + QStringLiteral("/config")).toUtf8());
    QApplication application(argc, argv);
    AppTheme::useFusionStyle();
    makeRegistry(root.path());

    Objects cold(root.path());
    const Figure coldFrame = firstFrame(cold);
    std::vector<double> warm;
    std::vector<double> warmCPU;
    for (int i = 0; i < warmWindows; ++i) {
        Objects objects(root.path());
        const Figure frame = firstFrame(objects);
        warm.push_back(frame.wall);
        warmCPU.push_back(frame.cpu);
    }

    Objects objects(root.path());
    MainWindow window(objects.context(), {});
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    static_cast<void>(window.winId());
    AppListView* list = window.listView();
    FrameWatch watch(&window, list->rowsView()->viewport());
    window.show();
    QElapsedTimer settle;
    settle.start();
    watch.waitForFrame(settle);
    // Every address resolved, so that no late result repaints in the middle of a measurement.
    while (!objects.addresses.isSettled() && settle.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QTest::qWait(200);

    std::vector<double> repaint;
    std::vector<double> listRepaint;
    std::vector<double> listRepaintCPU;
    for (int i = 0; i < keystrokes; ++i) {
        const qint64 cpuBefore = threadCPUNanoseconds();
        QElapsedTimer clock;
        clock.start();
        // Typing "web" and taking it back, over and over. A keystroke that leaves the same apps
        // listed repaints only the field: then the next frame is the answer.
        static const Qt::Key keys[] = {Qt::Key_W,         Qt::Key_E,         Qt::Key_B,
                                       Qt::Key_Backspace, Qt::Key_Backspace, Qt::Key_Backspace};
        const int shownBefore = list->filterModel()->rowCount();
        QTest::keyClick(list->filterField(), keys[i % 6]);
        const bool listChanged = list->filterModel()->rowCount() != shownBefore;
        const double frame = milliseconds(watch.waitForFrame(clock, listChanged));
        repaint.push_back(frame);
        if (listChanged) {
            listRepaint.push_back(frame);
            listRepaintCPU.push_back(milliseconds(watch.frameCPU() - cpuBefore));
        }
    }

    std::printf("first frame, 200 apps (first window): %.1f ms\n", coldFrame.wall);
    std::printf("first frame, 200 apps (first window, main thread CPU): %.1f ms\n", coldFrame.cpu);
    std::printf("first frame, 200 apps (median of %d more windows): %.1f ms\n", warmWindows,
                median(warm));
    std::printf("first frame, 200 apps (median of %d more windows, main thread CPU): %.1f ms\n",
                warmWindows, median(warmCPU));
    std::printf("filter keystroke that changes the list, to the repainted list (median): %.2f ms\n",
                median(listRepaint));
    std::printf(
        "filter keystroke that changes the list, to the repainted list (median, main thread "
        "CPU): %.2f ms\n",
        median(listRepaintCPU));
    std::printf("filter keystroke that changes the list, to the repainted list (slowest of %zu): "
                "%.2f ms\n",
                listRepaint.size(), *std::max_element(listRepaint.begin(), listRepaint.end()));
    std::printf("filter keystroke to the next frame, any keystroke (slowest of %d): %.2f ms\n",
                keystrokes, *std::max_element(repaint.begin(), repaint.end()));
    return 0;
}
