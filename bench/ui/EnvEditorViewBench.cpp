// The .env editor over a file of 100,000 lines, offscreen: the time from the view's construction
// (the file not yet read) to its first painted table, and the time to paint every page of the
// table from top to bottom, as a scroll through the whole file does.

#include "core/AppEntry.h"
#include "core/HeadlessPrompter.h"
#include "env/EnvEditorRegistry.h"
#include "ui/envedit/EnvEditorView.h"
#include "ui/envedit/EnvTable.h"
#include "ui/envedit/EnvTableModel.h"
#include "ui/envedit/EnvTableView.h"
#include "ui/style/AppTheme.h"
#include "ui/style/Icons.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int lineCount = 100'000;
constexpr int rounds = 3;

// Every kind of line in proportion: mostly variables, some secrets, comments, blank lines and a
// duplicate now and then.
QByteArray bigFile()
{
    QByteArray bytes;
    bytes.reserve(lineCount * 32);
    for (int line = 0; line < lineCount; ++line) {
        switch (line % 10) {
        case 0:
            bytes += "# Section " + QByteArray::number(line / 10) + '\n';
            break;
        case 5:
            bytes += "API_TOKEN_" + QByteArray::number(line) + "=t0k3n" + QByteArray::number(line)
                     + '\n';
            break;
        case 9:
            bytes += line % 100 == 99 ? QByteArray("VAR_1=again\n") : QByteArray("\n");
            break;
        default:
            bytes +=
                "VAR_" + QByteArray::number(line) + "=value-" + QByteArray::number(line) + '\n';
        }
    }
    return bytes;
}

double milliseconds(qint64 nanoseconds)
{
    return static_cast<double>(nanoseconds) / 1e6;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

struct Figures
{
    double open = 0;
    double scroll = 0;
    int pages = 0;
};

Figures measure(EnvEditorRegistry& registry, const AppEntry& app)
{
    // Nobody answers: opening and scrolling ask nothing.
    HeadlessPrompter prompter;
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    window.resize(900, 700);

    QElapsedTimer clock;
    clock.start();
    auto* view = new EnvEditorView(registry, prompter, app);
    layout->addWidget(view);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        qFatal("the window was never shown");
    EnvTableView& table = view->table().view();
    if (view->table().model().rowCount() < lineCount)
        qFatal("the table has %d rows", view->table().model().rowCount());
    table.viewport()->repaint();
    Figures figures;
    figures.open = milliseconds(clock.nsecsElapsed());

    QScrollBar* bar = table.verticalScrollBar();
    clock.restart();
    for (int value = bar->minimum();; value += std::max(1, bar->pageStep())) {
        bar->setValue(std::min(value, bar->maximum()));
        table.viewport()->repaint();
        ++figures.pages;
        if (value >= bar->maximum())
            break;
    }
    figures.scroll = milliseconds(clock.nsecsElapsed());

    // The registry keeps the session; the next round reads the file again.
    delete view;
    return figures;
}

} // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    AppTheme::useFusionStyle();
    Icons::setUseIconTheme(false);

    QTemporaryDir root;
    if (!root.isValid())
        qFatal("no temporary folder");
    std::vector<double> opens;
    std::vector<double> scrolls;
    int pages = 0;
    for (int round = 0; round < rounds; ++round) {
        // A new registry each round, so that the file is read and parsed every time.
        const QString folder = root.filePath(QStringLiteral("project-%1").arg(round));
        QDir().mkpath(folder);
        QFile file(folder + QStringLiteral("/.env"));
        if (!file.open(QIODevice::WriteOnly) || file.write(bigFile()) < 0)
            qFatal("cannot write %s", qPrintable(file.fileName()));
        file.close();
        EnvEditorRegistry registry(root.filePath(QStringLiteral("backups")));
        AppEntry app;
        app.id = QStringLiteral("bench-%1").arg(round);
        app.name = QStringLiteral("Grande");
        app.folder = folder;
        app.command = QStringLiteral("true");
        const Figures figures = measure(registry, app);
        opens.push_back(figures.open);
        scrolls.push_back(figures.scroll);
        pages = figures.pages;
    }
    std::printf("open_100k_lines_to_first_paint: %.1f ms\n", median(opens));
    std::printf("full_scroll_paint_100k_lines: %.1f ms\n", median(scrolls));
    std::printf("full_scroll_pages: %d pages\n", pages);
    std::printf("paint_per_page: %.3f ms\n", median(scrolls) / std::max(1, pages));
    return 0;
}
