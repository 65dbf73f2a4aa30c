/*
 * Implements the settings test fixture. It builds an AppDelegate, gathers pointers to the
 * delegate's browser catalogue, MCP service, HTTP endpoint and token, plus the fixture's theme,
 * into a SettingsContext, and opens a settings window over it. Helpers click buttons at their
 * centre and read captions only when they are visible. Another helper sends an MCP initialize
 * request with a bearer token to the HTTP listener and returns its status.
 */
#include "SettingsFixture.h"

#include "agents/MCPService.h"
#include "core/BrowserCatalog.h"
#include "ui/components/CaptionLabel.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTabWidget>
#include <QTest>

SettingsFixture::SettingsFixture()
    : delegate(AppDelegate::Interaction{})
{}

SettingsFixture::~SettingsFixture()
{
    // The window goes first, while the delegate and theme that its context points to still exist.
    window.reset();
}

SettingsContext SettingsFixture::context()
{
    // Holds only pointers into the fixture's members, so it is valid only while the fixture lives.
    SettingsContext result;
    result.browsers = &delegate.browserCatalog();
    result.theme = &theme;
    result.mcpService = &delegate.mcpService();
    result.httpEndpoint = &delegate.httpEndpoint();
    result.httpToken = &delegate.httpToken();
    return result;
}

SettingsWindow& SettingsFixture::openWindow(bool agentsTab)
{
    // Replaces, and so destroys, any window an earlier call opened.
    window = std::make_unique<SettingsWindow>(context());
    // Off, so that closing the window does not delete a widget the unique_ptr owns.
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    if (agentsTab)
        window->showAgents();
    window->show();
    // EXPECT, not ASSERT, because ASSERT can only return from a void function and this one returns
    // a reference.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    return *window;
}

void SettingsFixture::click(QAbstractButton* button)
{
    ASSERT_NE(button, nullptr);
    // A hidden button fails the test rather than taking a click the user could not make.
    ASSERT_TRUE(button->isVisible()) << button->objectName().toStdString();
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
}

QString SettingsFixture::shownText(const char* objectName) const
{
    const auto* label = find<CaptionLabel>(objectName);
    // A missing label fails the test through find and yields an empty string, like a hidden one.
    return label && label->isVisible() ? label->text() : QString();
}

int SettingsFixture::initializeStatus(quint16 port, const QString& token)
{
    // A compact JSON-RPC initialize request with id 1, empty capabilities and a client name.
    const QByteArray body =
        QJsonDocument(
            QJsonObject{
                {QStringLiteral("jsonrpc"), QStringLiteral("2.0")},
                {QStringLiteral("id"), 1},
                {QStringLiteral("method"), QStringLiteral("initialize")},
                {QStringLiteral("params"),
                 QJsonObject{{QStringLiteral("protocolVersion"), QStringLiteral("2025-06-18")},
                             {QStringLiteral("capabilities"), QJsonObject()},
                             {QStringLiteral("clientInfo"),
                              QJsonObject{{QStringLiteral("name"), QStringLiteral("test")},
                                          {QStringLiteral("version"), QStringLiteral("1")}}}}}})
            .toJson(QJsonDocument::Compact);
    // Sends the token as a bearer credential and accepts either a JSON or an event-stream reply.
    const QByteArray headers = "Authorization: Bearer " + token.toUtf8()
                               + "\r\nAccept: application/json, text/event-stream\r\n"
                                 "Content-Type: application/json\r\n";
    // Returns only the status code; the answer's body is ignored.
    return httpExchange(port, buildRequest("POST", "/mcp", headers, body)).status;
}
