#include "SettingsFixture.h"

#include "agents/MCPSettings.h"
#include "agents/http/HTTPToken.h"
#include "agents/http/MCPHTTPEndpoint.h"
#include "ui/components/CaptionLabel.h"
#include "ui/components/SwitchCheckBox.h"
#include "ui/settings/HTTPServerSection.h"
#include "ui/settings/TokenRow.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QSpinBox>
#include <QTcpServer>
#include <QTest>
#include <QToolButton>

#include <QCoro/QCoroTask>

namespace {

QString hiddenToken()
{
    return QString(TokenRow::hiddenLength, QChar(0x2022));
}

} // namespace

class SettingsHTTPTest : public SettingsFixture
{
protected:
    // Agents and HTTP access turned on with the window's switches, the port set beforehand.
    void turnOnHTTP(quint16 port)
    {
        ASSERT_TRUE(MCPSettings().setHTTPPort(port).has_value());
        openWindow(true);
        click(find<SwitchCheckBox>("agentsSwitch"));
        click(find<SwitchCheckBox>("httpSwitch"));
    }

    // Replaces the field's text by typing, as a user does.
    void typePort(const QString& digits)
    {
        auto* field = find<QSpinBox>("httpPortField");
        field->selectAll();
        QTest::keyClicks(field, digits);
    }

    [[nodiscard]] QString activeToken()
    {
        return QCoro::waitFor(delegate.httpToken().activeToken());
    }
};

TEST_F(SettingsHTTPTest, TheSwitchesAndThePortMoveTheListenerAtOnce)
{
    const quint16 first = freePort();
    turnOnHTTP(first);
    ASSERT_EQ(delegate.httpEndpoint().httpPort(), first);
    EXPECT_EQ(shownText("httpState"), u"In ascolto");
    EXPECT_EQ(shownText("httpAddress"), HTTPServerSection::address(first));
    const QString token = activeToken();
    EXPECT_EQ(initializeStatus(first, token), 200);

    // The field commits a value on Return or as the user leaves it; the listener moves with it.
    const quint16 second = freePort();
    typePort(QString::number(second));
    QTest::keyClick(find<QSpinBox>("httpPortField"), Qt::Key_Return);
    EXPECT_EQ(MCPSettings().httpPort(), second);
    EXPECT_EQ(shownText("httpAddress"), HTTPServerSection::address(second));
    EXPECT_EQ(initializeStatus(second, token), 200);
    EXPECT_EQ(initializeStatus(first, token), 0);

    // Turning HTTP access off closes the port; turning agents off keeps it closed.
    click(find<SwitchCheckBox>("httpSwitch"));
    EXPECT_FALSE(MCPSettings().httpEnabled());
    EXPECT_FALSE(find<QWidget>("httpDetails")->isVisible());
    EXPECT_EQ(initializeStatus(second, token), 0);
    click(find<SwitchCheckBox>("httpSwitch"));
    EXPECT_EQ(initializeStatus(second, token), 200);
    click(find<SwitchCheckBox>("agentsSwitch"));
    EXPECT_FALSE(MCPSettings().enabled());
    EXPECT_FALSE(find<QWidget>("httpServerSection")->isEnabled());
    EXPECT_EQ(initializeStatus(second, token), 0);
}

TEST_F(SettingsHTTPTest, TheAddressFollowsTheFieldAsTheUserTypes)
{
    const quint16 first = freePort();
    turnOnHTTP(first);
    typePort(QStringLiteral("4"));
    // Not a port yet: the row keeps the last address that was one.
    EXPECT_EQ(shownText("httpAddress"), HTTPServerSection::address(first));
    QTest::keyClicks(find<QSpinBox>("httpPortField"), QStringLiteral("8123"));
    EXPECT_EQ(shownText("httpAddress"), HTTPServerSection::address(48123));
    // The setting and the listener wait for the value to be committed.
    EXPECT_EQ(MCPSettings().httpPort(), first);
    EXPECT_EQ(delegate.httpEndpoint().httpPort(), first);
}

TEST_F(SettingsHTTPTest, AListenerThatCannotStartShowsWhyInsteadOfListening)
{
    QTcpServer squatter;
    ASSERT_TRUE(squatter.listen(QHostAddress::LocalHost, 0));
    const quint16 taken = squatter.serverPort();
    turnOnHTTP(freePort());
    ASSERT_EQ(shownText("httpState"), u"In ascolto");

    typePort(QString::number(taken));
    QTest::keyClick(find<QSpinBox>("httpPortField"), Qt::Key_Return);
    const QString state = shownText("httpState");
    EXPECT_TRUE(state.startsWith(QStringLiteral("Impossibile avviare il server sulla porta ")
                                 + QString::number(taken) + QStringLiteral(": ")))
        << state.toStdString();
    EXPECT_EQ(find<CaptionLabel>("httpState")->role(), PaletteRole::stop);
    EXPECT_FALSE(delegate.httpEndpoint().httpPort().has_value());
}

TEST_F(SettingsHTTPTest, TheTokenIsShownCopiedAndRegenerated)
{
    const quint16 port = freePort();
    turnOnHTTP(port);
    ASSERT_TRUE(waitUntil([this] { return shownText("tokenText") == hiddenToken(); }));
    const QString token = activeToken();
    ASSERT_EQ(token.size(), 64);

    auto* reveal = find<QToolButton>("tokenRevealButton");
    EXPECT_EQ(reveal->accessibleName(), u"Mostra");
    click(reveal);
    EXPECT_EQ(shownText("tokenText"), token);
    EXPECT_EQ(reveal->accessibleName(), u"Nascondi");

    click(find<QAbstractButton>("tokenCopyButton"));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), token);

    // No Secret Service on this bus: the token lives in the private runtime folder, and says so.
    EXPECT_TRUE(shownText("tokenStorage").contains(delegate.httpToken().runtimeFilePath()))
        << shownText("tokenStorage").toStdString();

    click(find<QAbstractButton>("tokenRegenerateButton"));
    ASSERT_TRUE(waitUntil([&] { return shownText("tokenText") != token; }));
    const QString replacement = shownText("tokenText");
    EXPECT_EQ(replacement, activeToken());
    EXPECT_EQ(initializeStatus(port, token), 401);
    EXPECT_EQ(initializeStatus(port, replacement), 200);

    click(reveal);
    EXPECT_EQ(shownText("tokenText"), hiddenToken());
}
