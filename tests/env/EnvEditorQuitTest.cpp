#include "EnvEditorTestSupport.h"

#include <QCoroTimer>

#include <chrono>

namespace {

// Answers the question with a fixed choice, a moment later, as a dialog would.
class AnsweringPrompter : public UnsavedEnvPrompter
{
public:
    explicit AnsweringPrompter(UnsavedEnvChoice choice)
        : m_choice(choice)
    {
    }

    QCoro::Task<UnsavedEnvChoice> ask(UnsavedEnvPrompt prompt) override
    {
        prompts.append(prompt);
        co_await QCoro::sleepFor(std::chrono::milliseconds(20));
        co_return m_choice;
    }

    QList<UnsavedEnvPrompt> prompts;

private:
    UnsavedEnvChoice m_choice;
};

// Two dirty files of one app and a dirty file of another.
struct QuitFixture : EditorFixture
{
    EnvEditorModel* plain = open("A=1\n", QStringLiteral(".env"));
    EnvEditorModel* local = open("B=1\n", QStringLiteral(".env.local"));
    EnvEditorModel* other = open("C=1\n", QStringLiteral(".env.c"), QStringLiteral("a2"));

    QuitFixture()
    {
        plain->setValue(QStringLiteral("2"), 0);
        local->markDeleted(0);
        EXPECT_TRUE(other->addVariable(QStringLiteral("D"), QStringLiteral("4")).has_value());
    }

    bool confirm(AnsweringPrompter& prompter) { return QCoro::waitFor(registry.confirmQuit(prompter)); }
};

TEST(EnvEditorQuit, NothingUnsavedQuitsWithoutAsking)
{
    EditorFixture f;
    f.open("A=1\n");
    AnsweringPrompter prompter(UnsavedEnvChoice::cancel);
    EXPECT_TRUE(QCoro::waitFor(f.registry.confirmQuit(prompter)));
    EXPECT_TRUE(prompter.prompts.isEmpty());
}

TEST(EnvEditorQuit, AsksAboutEveryUnsavedFileWithTheThreeButtons)
{
    QuitFixture f;
    AnsweringPrompter prompter(UnsavedEnvChoice::cancel);
    f.confirm(prompter);
    ASSERT_EQ(prompter.prompts.size(), 1);
    const UnsavedEnvPrompt expected{
        QStringLiteral("Salvare le modifiche ai file .env prima di uscire?"),
        QStringLiteral("Modifiche non salvate in: .env, .env.c, .env.local"),
        {
            {QStringLiteral("Salva"), UnsavedEnvChoice::save, true, false},
            {QStringLiteral("Annulla"), UnsavedEnvChoice::cancel, false, false},
            {QStringLiteral("Non salvare"), UnsavedEnvChoice::discard, false, true},
        },
    };
    EXPECT_EQ(prompter.prompts.first(), expected);
}

TEST(EnvEditorQuit, CancelKeepsRunningAndSavesNothing)
{
    QuitFixture f;
    AnsweringPrompter prompter(UnsavedEnvChoice::cancel);
    EXPECT_FALSE(f.confirm(prompter));
    EXPECT_EQ(readFile(f.path()), QByteArray("A=1\n"));
    EXPECT_EQ(f.registry.unsavedModels().size(), 3);
}

TEST(EnvEditorQuit, DiscardQuitsWithoutSaving)
{
    QuitFixture f;
    AnsweringPrompter prompter(UnsavedEnvChoice::discard);
    EXPECT_TRUE(f.confirm(prompter));
    EXPECT_EQ(readFile(f.path()), QByteArray("A=1\n"));
    EXPECT_EQ(readFile(f.path(QStringLiteral(".env.local"))), QByteArray("B=1\n"));
    EXPECT_EQ(f.registry.revision(), 0);
}

TEST(EnvEditorQuit, SaveWritesEveryUnsavedFileAndQuits)
{
    QuitFixture f;
    AnsweringPrompter prompter(UnsavedEnvChoice::save);
    EXPECT_TRUE(f.confirm(prompter));
    EXPECT_EQ(readFile(f.path()), QByteArray("A=2\n"));
    EXPECT_EQ(readFile(f.path(QStringLiteral(".env.local"))), QByteArray(""));
    EXPECT_EQ(readFile(f.path(QStringLiteral(".env.c"))), QByteArray("C=1\nD=4\n"));
    EXPECT_TRUE(f.registry.unsavedModels().isEmpty());
    EXPECT_EQ(f.registry.revision(), 3);
}

TEST(EnvEditorQuit, SaveQuitsEvenWhenOneSaveFails)
{
    QuitFixture f;
    // Another program changed the first file of the list: its plain save meets a conflict.
    writeFromShell(f.path(), "A=theirs\n");
    f.registry.noteExternalWrite(f.path());
    ASSERT_TRUE(f.plain->changedOnDisk());

    AnsweringPrompter prompter(UnsavedEnvChoice::save);
    EXPECT_TRUE(f.confirm(prompter));
    EXPECT_EQ(readFile(f.path()), QByteArray("A=theirs\n"));
    EXPECT_TRUE(f.plain->hasUnsavedChanges());
    // The files after it were saved all the same.
    EXPECT_EQ(readFile(f.path(QStringLiteral(".env.c"))), QByteArray("C=1\nD=4\n"));
    EXPECT_EQ(readFile(f.path(QStringLiteral(".env.local"))), QByteArray(""));
    EXPECT_EQ(f.registry.unsavedModels(), QList<EnvEditorModel*>{f.plain});
}

} // namespace
