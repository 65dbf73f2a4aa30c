#include "core/AppStore.h"

#include "TestEnvironment.h"

#include <QDir>

#include <gtest/gtest.h>

#include <pwd.h>

namespace {

AppEntry entry(const QString& name, const QString& command, const QString& folder)
{
    AppEntry app;
    app.name = name;
    app.command = command;
    app.folder = folder;
    return app;
}

class AppStoreValidation : public ::testing::Test
{
protected:
    AppStoreValidation()
    {
        QDir().mkpath(project());
        writeFile(m_env.root() + QStringLiteral("/plain-file"), "x");
    }
    QString project() const { return m_env.home() + QStringLiteral("/Projects/shop"); }
    QString plainFile() const { return m_env.root() + QStringLiteral("/plain-file"); }

    TestEnvironment m_env;
    AppStore m_store{m_env.root() + QStringLiteral("/apps.json")};
};

} // namespace

TEST_F(AppStoreValidation, ReportsTheFirstBrokenRuleInOrder)
{
    const QString project = this->project();
    const QString missing = m_env.root() + QStringLiteral("/nowhere");
    struct Case
    {
        AppEntry app;
        AppStoreError error;
    };
    const Case cases[] = {
        {entry(QStringLiteral("   "), {}, {}), AppStoreError::missingName()},
        {entry(QStringLiteral("Shop"), QStringLiteral(" \n"), {}), AppStoreError::missingCommand()},
        {entry(QStringLiteral("Shop"), QStringLiteral("npm start"), QStringLiteral("\t")),
         AppStoreError::missingFolder()},
        {entry(QStringLiteral("Shop"), QStringLiteral("npm start"),
               QStringLiteral("Projects/shop")),
         AppStoreError::folderNotAbsolute(QStringLiteral("Projects/shop"))},
        {entry(QStringLiteral("Shop"), QStringLiteral("npm start"), missing),
         AppStoreError::folderNotFound(missing)},
        {entry(QStringLiteral("Shop"), QStringLiteral("npm start"), plainFile()),
         AppStoreError::folderNotFound(plainFile())},
    };
    for (const Case& c : cases) {
        const auto result = m_store.validate(c.app);
        ASSERT_FALSE(result) << c.app.name.toStdString();
        EXPECT_EQ(result.error(), c.error) << result.error().description().toStdString();
    }
}

TEST_F(AppStoreValidation, DescriptionsAreTheUserFacingSentences)
{
    EXPECT_EQ(AppStoreError::missingName().description(),
              QStringLiteral("Il nome è obbligatorio."));
    EXPECT_EQ(AppStoreError::missingCommand().description(),
              QStringLiteral("Il comando di avvio è obbligatorio."));
    EXPECT_EQ(AppStoreError::missingFolder().description(),
              QStringLiteral("La cartella del progetto è obbligatoria."));
    EXPECT_EQ(AppStoreError::folderNotAbsolute(QStringLiteral("Projects/shop")).description(),
              QStringLiteral("La cartella deve essere un percorso assoluto: Projects/shop"));
    EXPECT_EQ(AppStoreError::folderNotFound(QStringLiteral("/x")).description(),
              QStringLiteral("La cartella non esiste: /x"));
    EXPECT_EQ(AppStoreError::invalidEnvFile(QStringLiteral("../.env")).description(),
              QStringLiteral("File di ambiente non valido: ../.env. Usa un percorso relativo alla "
                             "cartella del progetto, senza \"..\"."));
    EXPECT_EQ(AppStoreError::appNotFound(QStringLiteral("web")).description(),
              QStringLiteral("Applicativo non trovato: web"));
    EXPECT_EQ(AppStoreError::readFailed(QStringLiteral("boom")).description(),
              QStringLiteral("Impossibile leggere l'elenco degli applicativi: boom"));
    EXPECT_EQ(AppStoreError::writeFailed(QStringLiteral("boom")).description(),
              QStringLiteral("Impossibile salvare l'elenco degli applicativi: boom"));
    EXPECT_NE(AppStoreError::readFailed(QStringLiteral("a")),
              AppStoreError::readFailed(QStringLiteral("b")));
    EXPECT_NE(AppStoreError::readFailed(QStringLiteral("a")),
              AppStoreError::writeFailed(QStringLiteral("a")));
}

TEST_F(AppStoreValidation, TrimsEveryKindOfWhiteSpaceAndDropsEmptyOptionals)
{
    // NEL, no-break space, line and paragraph separators count as white space too.
    const QString junk = QStringLiteral(" \t\n\u0085\u00a0\u2028\u2029\u3000");
    AppEntry app = entry(junk + QStringLiteral("Shop") + junk,
                         junk + QStringLiteral("npm start") + junk, junk + project() + junk);
    app.id = QStringLiteral("kept-as-given");
    app.notes = junk + QStringLiteral("note") + junk;
    app.url = QStringLiteral("   ");
    app.browserBundleID = QStringLiteral(" firefox-esr ");
    const auto valid = m_store.validate(app);
    ASSERT_TRUE(valid) << valid.error().description().toStdString();
    EXPECT_EQ(valid->id, QStringLiteral("kept-as-given"));
    EXPECT_EQ(valid->name, QStringLiteral("Shop"));
    EXPECT_EQ(valid->command, QStringLiteral("npm start"));
    EXPECT_EQ(valid->folder, project());
    EXPECT_EQ(valid->notes, QStringLiteral("note"));
    EXPECT_EQ(valid->url, std::nullopt);
    EXPECT_EQ(valid->browserBundleID, QStringLiteral("firefox-esr"));
}

TEST_F(AppStoreValidation, ExpandsTheTildeToTheHomeFolder)
{
    const auto valid = m_store.validate(
        entry(QStringLiteral("Shop"), QStringLiteral("make"), QStringLiteral("~/Projects/shop")));
    ASSERT_TRUE(valid);
    EXPECT_EQ(valid->folder, project());

    const auto ofRoot = m_store.validate(
        entry(QStringLiteral("Root"), QStringLiteral("make"), QStringLiteral("~root")));
    ASSERT_TRUE(ofRoot);
    EXPECT_EQ(ofRoot->folder, QString::fromLocal8Bit(getpwnam("root")->pw_dir));
}

TEST_F(AppStoreValidation, EnvFilesMustStayInsideTheProject)
{
    struct Case
    {
        QStringList given;
        std::optional<QStringList> stored; // nullopt: refused with the path in error
        QString offending;
    };
    const Case cases[] = {
        {{QStringLiteral("  .env  "), QString(), QStringLiteral("../.env")},
         std::nullopt,
         QStringLiteral("../.env")},
        {{QStringLiteral("config/.env"), QStringLiteral(" .env.local "), QStringLiteral("   ")},
         QStringList{QStringLiteral("config/.env"), QStringLiteral(".env.local")},
         {}},
        {{QStringLiteral("./.env"), QStringLiteral("a//b"), QStringLiteral("..env")},
         QStringList{QStringLiteral("./.env"), QStringLiteral("a//b"), QStringLiteral("..env")},
         {}},
        {{QStringLiteral(" /etc/.env")}, std::nullopt, QStringLiteral("/etc/.env")},
        {{QStringLiteral("~/.env")}, std::nullopt, QStringLiteral("~/.env")},
        {{QStringLiteral("config/../../.env")}, std::nullopt, QStringLiteral("config/../../.env")},
        {{QStringLiteral("config//..")}, std::nullopt, QStringLiteral("config//..")},
    };
    for (const Case& c : cases) {
        AppEntry app = entry(QStringLiteral("Shop"), QStringLiteral("make"), project());
        app.envFiles = c.given;
        const auto result = m_store.validate(app);
        if (c.stored) {
            ASSERT_TRUE(result) << c.given.join(u',').toStdString();
            EXPECT_EQ(result->envFiles, *c.stored);
        } else {
            ASSERT_FALSE(result) << c.given.join(u',').toStdString();
            EXPECT_EQ(result.error(), AppStoreError::invalidEnvFile(c.offending));
        }
    }
}

TEST(AppStoreIdentifier, FoldsNamesToAsciiWords)
{
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("My App"), QStringLiteral("my-app")},
        {QStringLiteral("Città Éxpo"), QStringLiteral("citta-expo")},
        {QStringLiteral("API (v2) – staging"), QStringLiteral("api-v2-staging")},
        {QStringLiteral("日本"), QStringLiteral("app")},
        {QStringLiteral("  --  "), QStringLiteral("app")},
        {QStringLiteral("Perché_Già 2"), QStringLiteral("perche-gia-2")},
        // Decomposed input folds the same way as precomposed input.
        {QStringLiteral("Cafe\u0301"), QStringLiteral("cafe")},
    };
    for (const auto& [name, id] : cases)
        EXPECT_EQ(AppStore::makeIdentifier(name, {}), id) << name.toStdString();
}

TEST(AppStoreIdentifier, NumbersCollisionsFromTwo)
{
    QList<AppEntry> existing;
    for (const char* id : {"shop", "shop-2", "other"}) {
        AppEntry app;
        app.id = QString::fromLatin1(id);
        existing.append(app);
    }
    EXPECT_EQ(AppStore::makeIdentifier(QStringLiteral("Shop"), existing), QStringLiteral("shop-3"));
    EXPECT_EQ(AppStore::makeIdentifier(QStringLiteral("Shop"), existing.mid(2)),
              QStringLiteral("shop"));
}
