#include "ActionToolsFixture.h"
#include "agents/tools/ControlTools.h"

#include <QFile>

namespace {

QJsonArray listedTools(MCPTestClient& client, int id)
{
    const auto response = client.request(id, QStringLiteral("tools/list"), QJsonObject());
    EXPECT_TRUE(response);
    return response.value_or(QJsonObject())
        .value(QStringLiteral("result"))
        .toObject()
        .value(QStringLiteral("tools"))
        .toArray();
}

QStringList names(const QJsonArray& tools)
{
    QStringList list;
    for (const QJsonValue tool : tools)
        list.append(tool.toObject().value(QStringLiteral("name")).toString());
    return list;
}

// The tools as they were reviewed: name, group, description and input schema of each, in
// catalogue order.
QJsonArray reviewedCatalogue()
{
    QFile file(QStringLiteral(REVIEWED_CATALOGUE));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();
    return document.array();
}

QString groupName(MCPToolGroup group)
{
    switch (group) {
    case MCPToolGroup::read:
        return QStringLiteral("read");
    case MCPToolGroup::control:
        return QStringLiteral("control");
    case MCPToolGroup::editApps:
        return QStringLiteral("editApps");
    case MCPToolGroup::editEnv:
        return QStringLiteral("editEnv");
    }
    return {};
}

} // namespace

class MCPToolCatalogueTest : public ActionToolsFixture
{
};

TEST_F(MCPToolCatalogueTest, EveryGroupAddsItsToolsInCatalogueOrderAsNotReadOnly)
{
    ASSERT_TRUE(settings.setAllowControl(false));
    ASSERT_TRUE(settings.setAllowEditApps(false));
    ASSERT_TRUE(settings.setAllowEditEnv(false));
    makeActionService();
    MCPTestClient& client = connect();
    const QStringList readTools{QStringLiteral("list_apps"),      QStringLiteral("get_app"),
                                QStringLiteral("get_logs"),       QStringLiteral("detect_project"),
                                QStringLiteral("list_env_files"), QStringLiteral("read_env"),
                                QStringLiteral("wait_for_apps")};
    EXPECT_EQ(names(listedTools(client, nextRequestID++)), readTools);

    ASSERT_TRUE(settings.setAllowEditEnv(true));
    const QStringList withEnv =
        readTools + QStringList{QStringLiteral("set_env_var"), QStringLiteral("delete_env_var")};
    EXPECT_EQ(names(listedTools(client, nextRequestID++)), withEnv);

    ASSERT_TRUE(settings.setAllowControl(true));
    ASSERT_TRUE(settings.setAllowEditApps(true));
    const QJsonArray all = listedTools(client, nextRequestID++);
    const QStringList everything =
        readTools + QStringList{QStringLiteral("start_app"),   QStringLiteral("stop_app"),
                                QStringLiteral("restart_app"), QStringLiteral("stop_all"),
                                QStringLiteral("open_app"),    QStringLiteral("add_app"),
                                QStringLiteral("update_app"),  QStringLiteral("remove_app"),
                                QStringLiteral("set_env_var"), QStringLiteral("delete_env_var")};
    EXPECT_EQ(names(all), everything);
    for (qsizetype i = readTools.size(); i < all.size(); ++i)
        EXPECT_JSON_EQ(all.at(i).toObject().value(QStringLiteral("annotations")).toObject(),
                       (QJsonObject{{QStringLiteral("readOnlyHint"), false}}));
}

TEST_F(MCPToolCatalogueTest, NamesDescriptionsGroupsAndSchemasAreTheReviewedOnes)
{
    // What agents read is reviewed in one file, in catalogue order, rather than restated here.
    const QJsonArray reviewed = reviewedCatalogue();
    ASSERT_EQ(reviewed.size(), 17);
    makeActionService();
    MCPTestClient& client = connect();
    const QJsonArray listed = listedTools(client, nextRequestID++);
    ASSERT_EQ(listed.size(), reviewed.size());
    ASSERT_EQ(service->tools().size(), reviewed.size());
    for (qsizetype i = 0; i < reviewed.size(); ++i) {
        const QJsonObject expected = reviewed.at(i).toObject();
        const QJsonObject tool = listed.at(i).toObject();
        const QString name = expected.value(QStringLiteral("name")).toString();
        EXPECT_EQ(tool.value(QStringLiteral("name")).toString(), name);
        EXPECT_EQ(tool.value(QStringLiteral("description")).toString(),
                  expected.value(QStringLiteral("description")).toString())
            << name.toStdString();
        EXPECT_JSON_EQ(tool.value(QStringLiteral("inputSchema")).toObject(),
                       expected.value(QStringLiteral("inputSchema")).toObject())
            << name.toStdString();
        EXPECT_EQ(groupName(service->tools().at(i).group),
                  expected.value(QStringLiteral("group")).toString())
            << name.toStdString();
    }
}

TEST(ControlToolsSettleTime, WholeSecondsClampedBetweenHalfASecondAndFifteen)
{
    struct Case
    {
        std::optional<QJsonValue> given;
        std::chrono::milliseconds expected;
    };
    const QList<Case> cases{
        {std::nullopt, 3000ms},
        {QJsonValue(0), 500ms},
        {QJsonValue(-4), 500ms},
        {QJsonValue(0.9), 500ms},
        {QJsonValue(1), 1000ms},
        {QJsonValue(2.7), 2000ms},
        {QJsonValue(QStringLiteral("7")), 7000ms},
        {QJsonValue(15), 15000ms},
        {QJsonValue(60), 15000ms},
        {QJsonValue(1e300), 3000ms},
        {QJsonValue(QStringLiteral("9000000000000000000")), 15000ms},
        {QJsonValue(QStringLiteral("soon")), 3000ms},
        {QJsonValue(true), 3000ms},
    };
    for (const Case& c : cases) {
        QJsonObject values;
        if (c.given)
            values.insert(QStringLiteral("wait_seconds"), *c.given);
        EXPECT_EQ(ControlTools::settleTime(MCPArguments(values)).count(), c.expected.count())
            << QJsonDocument(values).toJson(QJsonDocument::Compact).toStdString();
    }
}
