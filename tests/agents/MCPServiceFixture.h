#pragma once

#include "MCPMemoryTransport.h"
#include "MCPTestClient.h"
#include "TestEnvironment.h"
#include "agents/MCPService.h"
#include "agents/MCPSettings.h"
#include "core/AppStore.h"
#include "core/JSONFile.h"
#include "core/Paths.h"
#include "core/ProcessManager.h"
#include "stack/ReadinessTracker.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

// A real agent service over a registry, a process manager and settings in a private HOME, with
// agents enabled, reached by test clients through in-memory transports.
class MCPServiceFixture : public ::testing::Test
{
protected:
    TestEnvironment environment;
    AppStore store{Paths::appsFile()};
    ProcessManager processes{std::nullopt};
    ReadinessTracker readiness{&processes};
    MCPSettings settings;
    std::unique_ptr<MCPService> service;
    std::vector<std::unique_ptr<MCPTransport>> clientEnds;
    std::vector<std::unique_ptr<MCPTestClient>> clients;
    int nextRequestID = 1;

    void SetUp() override { ASSERT_TRUE(settings.setEnabled(true)); }

    void makeService(MCPToolContext::ListenerSearch search = {})
    {
        MCPService::Dependencies dependencies;
        MCPToolContext::Parts& tools = dependencies.toolContext;
        tools.store = &store;
        tools.processManager = &processes;
        tools.readiness = &readiness;
        tools.settings = settings;
        tools.envBackupRoot = Paths::envBackupRoot();
        tools.listenerSearch = std::move(search);
        dependencies.activity = std::make_unique<MCPActivityLog>(std::nullopt);
        service = std::make_unique<MCPService>(std::move(dependencies));
    }

    // A folder of the test for a project.
    QString folder(const QString& name)
    {
        const QString path = environment.root() + QStringLiteral("/projects/") + name;
        QDir().mkpath(path);
        return path;
    }

    static AppEntry app(const QString& id, const QString& name, const QString& folder,
                        const QString& command = QStringLiteral("npm run dev"),
                        std::optional<QString> url = std::nullopt)
    {
        AppEntry entry;
        entry.id = id;
        entry.name = name;
        entry.folder = folder;
        entry.command = command;
        entry.url = std::move(url);
        return entry;
    }

    // Replaces the registry with exactly these entries, ids included.
    void setApps(const QList<AppEntry>& apps)
    {
        QJsonArray array;
        for (const AppEntry& entry : apps)
            array.append(entry.toJSON());
        writeFile(Paths::appsFile(), QJsonDocument(QJsonObject{{QStringLiteral("version"), 1},
                                                               {QStringLiteral("apps"), array}})
                                         .toJson());
        ASSERT_TRUE(store.load());
        ASSERT_EQ(store.apps().size(), apps.size());
    }

    // Opens a session; the client is initialized with this client information unless it is
    // empty. Returns the client.
    MCPTestClient& connect(std::optional<QJsonObject> clientInfo = QJsonObject{
                               {QStringLiteral("name"), QStringLiteral("test-client")},
                               {QStringLiteral("version"), QStringLiteral("1.0")}})
    {
        if (!service)
            makeService();
        auto [clientEnd, serverEnd] = MCPMemoryTransport::createPair();
        EXPECT_TRUE(service->serve(serverEnd.release()));
        clients.push_back(std::make_unique<MCPTestClient>(clientEnd.get()));
        clientEnds.push_back(std::move(clientEnd));
        MCPTestClient& client = *clients.back();
        if (clientInfo) {
            const auto answer = initialize(client, *clientInfo);
            EXPECT_TRUE(answer && answer->contains(QStringLiteral("result")));
        }
        return client;
    }

    std::optional<QJsonObject> initialize(MCPTestClient& client, const QJsonObject& clientInfo)
    {
        return client.request(
            nextRequestID++, QStringLiteral("initialize"),
            QJsonObject{{QStringLiteral("protocolVersion"), QStringLiteral("2025-06-18")},
                        {QStringLiteral("capabilities"), QJsonObject()},
                        {QStringLiteral("clientInfo"), clientInfo}});
    }

    // The whole JSON-RPC response to a tools/call on the first session (opened when needed).
    QJsonObject callResponse(const QString& tool, const std::optional<QJsonObject>& arguments = {},
                             MCPTestClient* on = nullptr)
    {
        MCPTestClient& client = on ? *on : (clients.empty() ? connect() : *clients.front());
        QJsonObject params{{QStringLiteral("name"), tool}};
        if (arguments)
            params.insert(QStringLiteral("arguments"), *arguments);
        const int id = nextRequestID++;
        const auto response = client.request(id, QStringLiteral("tools/call"), params);
        EXPECT_TRUE(response.has_value()) << "no answer to " << tool.toStdString();
        return response.value_or(QJsonObject());
    }

    // The result member of a tools/call.
    QJsonObject call(const QString& tool, const std::optional<QJsonObject>& arguments = {})
    {
        return callResponse(tool, arguments).value(QStringLiteral("result")).toObject();
    }

    static QString text(const QJsonObject& result)
    {
        return result.value(QStringLiteral("content"))
            .toArray()
            .at(0)
            .toObject()
            .value(QStringLiteral("text"))
            .toString();
    }
    static QJsonObject data(const QJsonObject& result)
    {
        return result.value(QStringLiteral("structuredContent")).toObject();
    }
    static bool isError(const QJsonObject& result)
    {
        return result.value(QStringLiteral("isError")).toBool();
    }

    // The result a tools/call must carry: one text item, structured content when given, and
    // "isError" only for an error.
    static QJsonObject expectedResult(const QString& text,
                                      const std::optional<QJsonObject>& structured = {},
                                      bool error = false)
    {
        QJsonObject result{{QStringLiteral("content"),
                            QJsonArray{QJsonObject{{QStringLiteral("type"), QStringLiteral("text")},
                                                   {QStringLiteral("text"), text}}}}};
        if (structured)
            result.insert(QStringLiteral("structuredContent"), *structured);
        if (error)
            result.insert(QStringLiteral("isError"), true);
        return result;
    }

    static QString compact(const QJsonObject& object)
    {
        return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
    }
};

// Compares two JSON objects and prints both when they differ.
#define EXPECT_JSON_EQ(actual, expected)                                                           \
    EXPECT_EQ(MCPServiceFixture::compact(actual).toStdString(),                                    \
              MCPServiceFixture::compact(expected).toStdString())
