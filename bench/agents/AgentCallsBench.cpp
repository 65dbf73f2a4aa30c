// Tool calls through a real session: get_logs of 200 lines with three sensitive values masked,
// measured from the request's sending to its answer's arrival.

#include "MCPMemoryTransport.h"
#include "agents/MCPService.h"
#include "agents/MCPSettings.h"
#include "core/AppStore.h"
#include "core/ProcessManager.h"
#include "stack/ReadinessTracker.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>
#include <vector>

namespace {

constexpr int calls = 10000;

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    QTemporaryDir root;
    qputenv("HOME", root.path().toUtf8());
    qputenv("XDG_DATA_HOME", (root.path() + QStringLiteral("/data")).toUtf8());
    qputenv("XDG_CONFIG_HOME", (root.path() + QStringLiteral("/config")).toUtf8());

    const QString folder = root.path() + QStringLiteral("/app");
    writeFile(folder + QStringLiteral("/.env"),
              "API_TOKEN=tok-123456\nDB_PASSWORD=hunter2hunter2\nSECRET_KEY=s3cr3t-k3y-value\nPORT="
              "3000\n");
    // One app whose output uses the sensitive values, started for real and run to its end.
    const QString command = QStringLiteral(
        "i=0; while [ $i -lt 250 ]; do echo \"request $i token=tok-123456 db=hunter2hunter2 "
        "key=s3cr3t-k3y-value path=/api/items\"; i=$((i+1)); done");
    const QJsonObject entry{{QStringLiteral("id"), QStringLiteral("api")},
                            {QStringLiteral("name"), QStringLiteral("API")},
                            {QStringLiteral("folder"), folder},
                            {QStringLiteral("command"), command},
                            {QStringLiteral("envFiles"), QJsonArray()},
                            {QStringLiteral("notes"), QString()}};
    writeFile(root.path() + QStringLiteral("/data/Brevant/apps.json"),
              QJsonDocument(QJsonObject{{QStringLiteral("version"), 1},
                                        {QStringLiteral("apps"), QJsonArray{entry}}})
                  .toJson());

    AppStore store(root.path() + QStringLiteral("/data/Brevant/apps.json"));
    if (!store.load() || store.apps().isEmpty())
        return 1;
    ProcessManager processes(std::nullopt);
    ReadinessTracker readiness(&processes);
    MCPSettings settings;
    if (!settings.setEnabled(true))
        return 1;
    processes.start(store.apps().first());
    AppProcess* record = processes.process(QStringLiteral("api"));
    QElapsedTimer startup;
    startup.start();
    while ((record->isActive() || record->lines().size() < 250) && startup.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);

    MCPService::Dependencies dependencies;
    dependencies.toolContext.store = &store;
    dependencies.toolContext.processManager = &processes;
    dependencies.toolContext.readiness = &readiness;
    dependencies.toolContext.settings = settings;
    // In memory: the file would be rewritten at every call, which is the log's own cost.
    dependencies.activity = std::make_unique<MCPActivityLog>(std::nullopt);
    MCPService service(std::move(dependencies));

    auto [client, server] = MCPMemoryTransport::createPair();
    if (!service.serve(server.release()))
        return 1;
    int answered = 0;
    QObject::connect(client.get(), &MCPTransport::messageReceived,
                     [&answered](const QByteArray&) { ++answered; });
    auto exchange = [&](const QByteArray& message) {
        const int before = answered;
        client->send(message);
        while (answered == before)
            QCoreApplication::processEvents(QEventLoop::AllEvents);
    };
    exchange(
        R"({"jsonrpc":"2.0","id":0,"method":"initialize","params":{"protocolVersion":"2025-06-18","capabilities":{},"clientInfo":{"name":"bench","version":"1"}}})");

    const QByteArray request =
        R"({"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":"get_logs","arguments":{"app":"api","lines":200}}})";
    std::vector<double> latencies;
    latencies.reserve(calls);
    QElapsedTimer total;
    total.start();
    for (int i = 0; i < calls; ++i) {
        QElapsedTimer one;
        one.start();
        exchange(request);
        latencies.push_back(one.nsecsElapsed() / 1e6);
    }
    const double seconds = total.nsecsElapsed() / 1e9;
    std::sort(latencies.begin(), latencies.end());

    QTextStream out(stdout);
    out << "agent calls per second: " << qRound(calls / seconds) << " calls/s\n";
    out << "median call latency: " << QString::number(latencies[calls / 2], 'f', 3) << " ms\n";
    out << "99th percentile call latency: " << QString::number(latencies[calls * 99 / 100], 'f', 3)
        << " ms\n";
    return 0;
}
