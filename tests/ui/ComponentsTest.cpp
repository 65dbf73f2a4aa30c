/*
 * Tests small UI pieces on their own: the status texts and colours, the monogram's initials and
 * colour index, folding for the list filter, chip wrapping, and caption colours that follow the
 * window's palette. It also checks the open-in-browser tooltip and the order in which a browser is
 * chosen. The BrowserChoiceTest fixture installs two desktop web entries and polls a
 * BrowserCatalog until it lists both. The tests that follow read that catalog and change the
 * default-browser setting through GeneralSettings.
 */
#include "core/BrowserCatalog.h"
#include "core/GeneralSettings.h"
#include "ui/components/AppMonogram.h"
#include "ui/components/BrowserChoice.h"
#include "ui/components/CaptionLabel.h"
#include "ui/components/FlowChips.h"
#include "ui/components/OpenInBrowserButton.h"
#include "ui/components/StatusBadge.h"
#include "ui/components/StatusLook.h"
#include "ui/main/AppListModel.h"
#include "ui/style/WindowPalettes.h"

#include "../core/DesktopEntries.h"
#include "TestEnvironment.h"

#include <QLabel>
#include <QMenu>

#include <gtest/gtest.h>

#include <memory>

namespace {

// One row of the status table: the name becomes the test's suffix, and text and role are what
// StatusLook and the badge must give for that status.
struct StatusCase
{
    const char* name;
    AppProcess::Status status;
    QString text;
    PaletteRole role;
};

// An empty parameterised fixture, so ReadAndColourAsTheStatus runs once for each StatusCase given
// below.
class StatusTexts : public testing::TestWithParam<StatusCase>
{
};

TEST_P(StatusTexts, ReadAndColourAsTheStatus)
{
    // StatusLook is checked on its own first; the badge is then checked for the same text, so the
    // two cannot drift apart.
    EXPECT_EQ(StatusLook::text(GetParam().status), GetParam().text);
    EXPECT_EQ(StatusLook::role(GetParam().status), GetParam().role);
    StatusBadge badge;
    badge.setStatus(GetParam().status);
    // The badge exposes the status text as its accessible name, as well as showing it.
    EXPECT_EQ(badge.accessibleName(), GetParam().text);
}

// The name lambda makes each case's name the test suffix, for example
// Statuses/StatusTexts.ReadAndColourAsTheStatus/FailedOne, so names must be unique and usable as
// gtest identifiers.
INSTANTIATE_TEST_SUITE_P(
    Statuses, StatusTexts,
    testing::Values(
        StatusCase{"Stopped", AppProcess::Status::stopped(), "Fermo", PaletteRole::idle},
        StatusCase{"Running", AppProcess::Status::running(), "In esecuzione", PaletteRole::running},
        StatusCase{"Stopping", AppProcess::Status::stopping(), "In arresto", PaletteRole::warning},
        StatusCase{"FailedOne", AppProcess::Status::failed(1), "Terminata con errore (1)",
                   PaletteRole::stop},
        StatusCase{"FailedBySignal", AppProcess::Status::failed(137), "Terminata con errore (137)",
                   PaletteRole::stop}),
    [](const testing::TestParamInfo<StatusCase>& param) { return std::string(param.param.name); });

TEST(AppMonogramTest, InitialsComeFromTheFirstTwoWords)
{
    // Only the first two words count: "mio server web" gives M and S, upper-cased, and "web" is
    // dropped.
    EXPECT_EQ(AppMonogram::initials(QStringLiteral("mio server web")), "MS");
    // Leading, trailing and repeated spaces are skipped, so a single word gives a single letter.
    EXPECT_EQ(AppMonogram::initials(QStringLiteral("  api   ")), "A");
    // A name with no letters at all, blank or null, falls back to "?".
    EXPECT_EQ(AppMonogram::initials(QStringLiteral("   ")), "?");
    EXPECT_EQ(AppMonogram::initials(QString()), "?");
    // Upper-casing also applies to accented letters, so é becomes É.
    EXPECT_EQ(AppMonogram::initials(QStringLiteral("élan vital")), "ÉV");
    // A character beyond the basic plane stays whole.
    EXPECT_EQ(AppMonogram::initials(QStringLiteral("😀 app")), QStringLiteral("😀A"));
}

TEST(AppMonogramTest, TheColourHashesTheIdsUnicodeScalars)
{
    // Fixed ids pinned to fixed slots, so any change to the hash shows up here; an empty id lands
    // on slot 0.
    EXPECT_EQ(AppMonogram::colorIndex(QStringLiteral("web")), 0);
    EXPECT_EQ(AppMonogram::colorIndex(QStringLiteral("app")), 1);
    EXPECT_EQ(AppMonogram::colorIndex(QStringLiteral("api")), 2);
    EXPECT_EQ(AppMonogram::colorIndex(QStringLiteral("docs")), 3);
    EXPECT_EQ(AppMonogram::colorIndex(QString()), 0);
    // Counted as one scalar, not as two UTF-16 units (which would give 3).
    EXPECT_EQ(AppMonogram::colorIndex(QStringLiteral("😀")), 0);
}

TEST(FoldingTest, IgnoresCaseAndAccents)
{
    // Folding lower-cases and drops accents, so a filter typed as "cafe ete" matches "Café ÉTÉ".
    EXPECT_EQ(AppListModel::folded(QStringLiteral("Café ÉTÉ")), "cafe ete");
}

TEST(FlowChipsTest, WrapsOntoAsManyRowsAsTheWidthNeeds)
{
    FlowChips chips;
    chips.setItems(
        {QStringLiteral(".env"), QStringLiteral(".env.local"), QStringLiteral(".env.development")});
    // A width of 10000 fits all three chips on one row, giving the height of a single row.
    const int oneRow = chips.heightForWidth(10000);
    EXPECT_GT(oneRow, 0);
    // One pixel below the size hint's width forces a chip onto a second row, so the height grows;
    // at exactly the hint's width everything still fits on one row.
    EXPECT_GT(chips.heightForWidth(chips.sizeHint().width() - 1), oneRow);
    EXPECT_EQ(chips.heightForWidth(chips.sizeHint().width()), oneRow);
    // With no items there is nothing to lay out, so any width gives height 0.
    chips.setItems({});
    EXPECT_EQ(chips.heightForWidth(300), 0);
}

TEST(CaptionLabelTest, TakesItsColoursFromTheAppearanceInEffect)
{
    // The caption is a child of window and so follows its palette; switching the window to dark
    // later must recolour the caption without any call on it.
    QWidget window;
    window.setPalette(WindowPalettes::light());
    auto* caption = new CaptionLabel(QStringLiteral("Impossibile salvare"), &window);
    const auto shown = [&] { return caption->label()->palette().color(QPalette::WindowText); };
    // With no role set, the label uses the palette's secondary text colour.
    EXPECT_EQ(shown(), Palette::secondaryText(WindowPalettes::light()));
    caption->setRole(PaletteRole::stop);
    // A role takes Palette::color with false under the light palette; after the switch below, the
    // same role resolves with true.
    EXPECT_EQ(shown(), Palette::color(PaletteRole::stop, false));
    window.setPalette(WindowPalettes::dark());
    EXPECT_EQ(shown(), Palette::color(PaletteRole::stop, true));
    // Clearing the role with nullopt goes back to secondary text, now taken from the dark palette.
    caption->setRole(std::nullopt);
    EXPECT_EQ(shown(), Palette::secondaryText(WindowPalettes::dark()));
    caption->setText(QStringLiteral("Salvato"));
    // setText also updates the accessible name.
    EXPECT_EQ(caption->accessibleName(), "Salvato");
}

// The cases below fill resolution with the address as written, the address after substitution, and
// the names of the variables left undefined.
struct TipCase
{
    const char* name;
    URLResolution resolution;
    std::optional<Browser> browser;
    QString tip;
};

class OpenToolTip : public testing::TestWithParam<TipCase>
{
};

TEST_P(OpenToolTip, SaysWhatOpensOrWhyNot)
{
    // Undefined names are listed in the order given; an invalid address quotes the substituted
    // text; a valid one names the browser, or the default browser when browser is nullopt.
    EXPECT_EQ(BrowserChoice::openToolTip(GetParam().resolution, GetParam().browser),
              GetParam().tip);
}

INSTANTIATE_TEST_SUITE_P(
    Rules, OpenToolTip,
    testing::Values(
        TipCase{"Missing",
                {QStringLiteral("http://localhost:${PORT}/${BASE}"),
                 QStringLiteral("http://localhost:${PORT}/${BASE}"),
                 {QStringLiteral("PORT"), QStringLiteral("BASE")}},
                std::nullopt,
                "Variabili non definite: PORT, BASE. Aggiungile a un file .env oppure indica un "
                "valore predefinito, es. ${PORT:-3000}."},
        TipCase{"NotAnAddress",
                {QStringLiteral("localhost:3000"), QStringLiteral("localhost 3000"), {}},
                std::nullopt,
                "Indirizzo non valido: localhost 3000"},
        TipCase{"DefaultBrowser",
                {QStringLiteral("http://localhost:${PORT}"),
                 QStringLiteral("http://localhost:5173"),
                 {}},
                std::nullopt,
                "Apri http://localhost:5173 con il browser predefinito"},
        TipCase{
            "ChosenBrowser",
            {QStringLiteral("http://localhost:5173"), QStringLiteral("http://localhost:5173"), {}},
            Browser{QStringLiteral("firefox"), QStringLiteral("Firefox"), QString()},
            "Apri http://localhost:5173 con Firefox"}),
    [](const testing::TestParamInfo<TipCase>& param) { return std::string(param.param.name); });

// SetUp empties the default-browser setting, installs two web entries, alpha and beta, and waits
// until the catalog lists exactly those two browsers.
class BrowserChoiceTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The private desktop's configuration folder holds the preferences.
        ASSERT_TRUE(GeneralSettings().setDefaultBrowserBundleID(QString()).has_value());
        DesktopEntries::clear();
        // The desktop-entry field code %u receives the URL; both entries share this command, so
        // they differ only in id and name.
        const QString exec = DesktopEntries::recorderScript() + QStringLiteral(" /dev/null %u");
        DesktopEntries::install(DesktopEntries::userFolder(), QStringLiteral("alpha"),
                                DesktopEntries::webEntry(QStringLiteral("Alpha"), exec));
        DesktopEntries::install(DesktopEntries::userFolder(), QStringLiteral("beta"),
                                DesktopEntries::webEntry(QStringLiteral("Beta"), exec));
        // New entries may not be seen at once, so refresh is repeated inside waitUntil; the ASSERT
        // ends the test if two browsers never appear.
        ASSERT_TRUE(waitUntil(
            [&] {
                catalog.refresh();
                return catalog.browsers().size() == 2;
            },
            10000));
    }

    // Builds an otherwise default AppEntry with only browserBundleID set, so the choice depends on
    // that, the setting and the catalog alone; returns the chosen id, or nullopt when nothing is
    // chosen.
    [[nodiscard]] std::optional<QString> chosenFor(std::optional<QString> own)
    {
        AppEntry app;
        app.browserBundleID = std::move(own);
        const std::optional<Browser> browser = BrowserChoice::chosen(catalog, app);
        return browser ? std::optional(browser->id) : std::nullopt;
    }

    BrowserCatalog catalog;
};

TEST_F(BrowserChoiceTest, TheAppsOwnThenTheSettingThenTheDesktopsDefault)
{
    // The app's own browser wins when the catalog has it.
    EXPECT_EQ(chosenFor(QStringLiteral("beta")), "beta");
    // No own browser and an empty setting: nothing is chosen, so the desktop's default is left to
    // open the address.
    EXPECT_EQ(chosenFor(std::nullopt), std::nullopt);
    ASSERT_TRUE(GeneralSettings().setDefaultBrowserBundleID(QStringLiteral("alpha")).has_value());
    EXPECT_EQ(chosenFor(std::nullopt), "alpha");
    // An app whose own browser is gone opens with the setting's browser.
    EXPECT_EQ(chosenFor(QStringLiteral("gone")), "alpha");
    // Once both the app's id and the setting's id are unknown to the catalog, nothing is chosen.
    ASSERT_TRUE(
        GeneralSettings().setDefaultBrowserBundleID(QStringLiteral("gone too")).has_value());
    EXPECT_EQ(chosenFor(QStringLiteral("gone")), std::nullopt);
}

TEST_F(BrowserChoiceTest, TheOpenButtonFollowsItsInputs)
{
    AppEntry app;
    app.id = QStringLiteral("web");
    app.browserBundleID = QStringLiteral("beta");
    OpenInBrowserButton button(&catalog, false);
    // The inputs are the app, a resolution with PORT undefined, and a flag. An undefined variable
    // disables the button, and the tooltip gives the reason.
    button.setInputs({app,
                      {QStringLiteral("http://localhost:${PORT}"),
                       QStringLiteral("http://localhost:${PORT}"),
                       {QStringLiteral("PORT")}},
                      false});
    EXPECT_FALSE(button.isEnabled());
    EXPECT_TRUE(button.toolTip().startsWith("Variabili non definite: PORT."));
    // Each setInputs call re-evaluates the button: a resolved address enables it.
    button.setInputs(
        {app,
         {QStringLiteral("http://localhost:5173"), QStringLiteral("http://localhost:5173"), {}},
         true});
    EXPECT_TRUE(button.isEnabled());
    // The tooltip names the app's own browser by the catalog's display name, Beta.
    EXPECT_EQ(button.toolTip(), "Apri http://localhost:5173 con Beta");
    EXPECT_EQ(button.buttonStyle().kind, ButtonStyle::Kind::solidAction);
    // Held in a unique_ptr, so the menu is deleted when the test ends.
    std::unique_ptr<QMenu> menu(button.buildMenu());
    QStringList items;
    for (const QAction* action : menu->actions())
        items.append(action->text());
    // The menu is a heading followed by the catalog's browsers in the order Alpha, Beta.
    EXPECT_EQ(items, (QStringList{"Apri con", "Alpha", "Beta"}));
}

} // namespace
