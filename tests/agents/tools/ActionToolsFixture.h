#pragma once

#include "../MCPServiceFixture.h"
#include "ScriptedPrompter.h"
#include "agents/MCPConfirmationGate.h"
#include "env/EnvEditorRegistry.h"

#include <QElapsedTimer>
#include <algorithm>
#include <chrono>

using namespace std::chrono_literals;

// The agent service with every tool group allowed, a user the test controls (allowing every
// action unless told otherwise), the .env editor registry and real apps run by the process
// manager. Every app still active at the end
// is stopped (and killed when it will not stop) before the next test.
class ActionToolsFixture : public MCPServiceFixture
{
protected:
    EnvEditorRegistry editors{Paths::envBackupRoot()};
    std::shared_ptr<ScriptedPrompter> prompter = std::make_shared<ScriptedPrompter>();
    // The answers to a confirmation: its first button allows, "Rifiuta" refuses.
    const ScriptedPrompter::Reply allow = qsizetype(0);
    const ScriptedPrompter::Reply refuse = QStringLiteral("Rifiuta");

    void allowEveryQuestion() { prompter->replyAlways(allow); }
    void refuseEveryQuestion() { prompter->replyAlways(refuse); }
    // Every question waits until the test answers it or the gate gives up on it.
    void holdEveryQuestion()
    {
        prompter->replyAlways(std::nullopt);
        prompter->setHolding(true);
    }

    void SetUp() override
    {
        MCPServiceFixture::SetUp();
        allowEveryQuestion();
        ASSERT_TRUE(settings.setAllowControl(true));
        ASSERT_TRUE(settings.setAllowEditApps(true));
        ASSERT_TRUE(settings.setAllowEditEnv(true));
    }

    void TearDown() override
    {
        const QCoro::Task<> stopping = processes.stopAll(3s);
        EXPECT_TRUE(waitUntil([&] { return stopping.isReady(); }, 20000));
    }

    // The service with a gate that gives up after `timeout`.
    void makeActionService(std::chrono::milliseconds timeout = 60s,
                           BrowserCatalog* browsers = nullptr)
    {
        MCPService::Dependencies dependencies;
        MCPToolContext::Parts& tools = dependencies.toolContext;
        tools.store = &store;
        tools.processManager = &processes;
        tools.readiness = &readiness;
        tools.envEditors = &editors;
        tools.browsers = browsers;
        tools.settings = settings;
        tools.confirmations = std::make_unique<MCPConfirmationGate>(prompter, timeout);
        tools.envBackupRoot = Paths::envBackupRoot();
        dependencies.activity = std::make_unique<MCPActivityLog>(std::nullopt);
        service = std::make_unique<MCPService>(std::move(dependencies));
    }

    // Registers one app named and identified `id` running `command` in a folder of its own.
    AppEntry addApp(const QString& id, const QString& command,
                    std::optional<QString> url = std::nullopt)
    {
        const AppEntry entry = app(id, id, folder(id), command, std::move(url));
        QList<AppEntry> apps = store.apps();
        apps.append(entry);
        setApps(apps);
        return entry;
    }

    using MCPServiceFixture::call;
    // The same, for arguments written in place.
    QJsonObject call(const QString& tool, const QJsonObject& arguments)
    {
        return MCPServiceFixture::call(tool, std::optional<QJsonObject>(arguments));
    }

    // Sends a tools/call without waiting; the id to wait for.
    int send(MCPTestClient& client, const QString& tool, const QJsonObject& arguments)
    {
        const int id = nextRequestID++;
        client.send(QJsonObject{
            {QStringLiteral("jsonrpc"), QStringLiteral("2.0")},
            {QStringLiteral("id"), id},
            {QStringLiteral("method"), QStringLiteral("tools/call")},
            {QStringLiteral("params"), QJsonObject{{QStringLiteral("name"), tool},
                                                   {QStringLiteral("arguments"), arguments}}}});
        return id;
    }

    // The result of a call sent earlier, waiting for it up to `timeoutMs`.
    static QJsonObject resultOf(MCPTestClient& client, int id, int timeoutMs = 30000)
    {
        std::optional<QJsonObject> response;
        waitUntil(
            [&] {
                for (const QByteArray& message : client.received()) {
                    const QJsonObject object = QJsonDocument::fromJson(message).object();
                    if (object.value(QStringLiteral("id")) == QJsonValue(id))
                        response = object;
                }
                return response.has_value();
            },
            timeoutMs);
        EXPECT_TRUE(response.has_value()) << "no answer to request " << id;
        return response.value_or(QJsonObject()).value(QStringLiteral("result")).toObject();
    }

    // A call on the first session that may take longer than a plain request waits.
    QJsonObject slowCall(const QString& tool, const QJsonObject& arguments)
    {
        MCPTestClient& client = clients.empty() ? connect() : *clients.front();
        return resultOf(client, send(client, tool, arguments));
    }

    AppProcess& record(const QString& appID) { return *processes.process(appID); }

    // Lines of the app's log with exactly this text.
    qsizetype countLines(const QString& appID, const QString& text)
    {
        return std::count_if(record(appID).lines().cbegin(), record(appID).lines().cend(),
                             [&](const LogLine& line) { return line.text == text; });
    }

    // Waits until the app's log holds a line with exactly this text.
    bool waitForLine(const QString& appID, const QString& text)
    {
        return waitUntil([&] { return countLines(appID, text) > 0; }, 15000);
    }

    bool waitUntilInactive(const QString& appID)
    {
        return waitUntil([&] { return !record(appID).isActive(); }, 20000);
    }

    static QJsonObject arguments(const QString& appID) { return {{QStringLiteral("app"), appID}}; }

    static QString status(const QJsonObject& result)
    {
        return data(result).value(QStringLiteral("status")).toString();
    }
};

// Says "ready" once past the shell's start (which ignores SIGTERM), then sleeps until stopped.
inline const QString readySleeper = QStringLiteral("exec sh -c 'echo ready; exec sleep 60'");
