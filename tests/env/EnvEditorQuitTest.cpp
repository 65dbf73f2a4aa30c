#include "EnvEditorTestSupport.h"
#include "ScriptedPrompter.h"

namespace {

// Answers with the button of this title, a moment later, as a dialog would.
struct AnsweringPrompter : ScriptedPrompter
{
    explicit AnsweringPrompter(const QString& button) { replyAlways(button); }
};

const QString save = QStringLiteral("Salva");
const QString cancel = QStringLiteral("Annulla");
const QString discard = QStringLiteral("Non salvare");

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

    bool confirm(Prompter& prompter) { return QCoro::waitFor(registry.confirmQuit(prompter)); }
};

TEST(EnvEditorQuit, NothingUnsavedQuitsWithoutAsking)
{
    EditorFixture f;
    f.open("A=1\n");
    AnsweringPrompter prompter(cancel);
    EXPECT_TRUE(QCoro::waitFor(f.registry.confirmQuit(prompter)));
    EXPECT_TRUE(prompter.asked().isEmpty());
}

TEST(EnvEditorQuit, AsksAboutEveryUnsavedFileWithTheThreeButtons)
{
    QuitFixture f;
    AnsweringPrompter prompter(cancel);
    f.confirm(prompter);
    ASSERT_EQ(prompter.asked().size(), 1);
    Prompt expected;
    expected.message = QStringLiteral("Salvare le modifiche ai file .env prima di uscire?");
    expected.informativeText = QStringLiteral("Modifiche non salvate in: .env, .env.c, .env.local");
    expected.buttons = {save, cancel, discard};
    expected.defaultButton = 0;
    expected.destructiveButton = 2;
    EXPECT_EQ(prompter.asked().first(), expected);
}

TEST(EnvEditorQuit, ClosingTheQuestionWithoutAButtonKeepsRunning)
{
    QuitFixture f;
    ScriptedPrompter prompter({ScriptedPrompter::Dismissal{}});
    EXPECT_FALSE(f.confirm(prompter));
    EXPECT_EQ(f.registry.unsavedModels().size(), 3);
}

TEST(EnvEditorQuit, CancelKeepsRunningAndSavesNothing)
{
    QuitFixture f;
    AnsweringPrompter prompter(cancel);
    EXPECT_FALSE(f.confirm(prompter));
    EXPECT_EQ(readFile(f.path()), QByteArray("A=1\n"));
    EXPECT_EQ(f.registry.unsavedModels().size(), 3);
}

TEST(EnvEditorQuit, DiscardQuitsWithoutSaving)
{
    QuitFixture f;
    AnsweringPrompter prompter(discard);
    EXPECT_TRUE(f.confirm(prompter));
    EXPECT_EQ(readFile(f.path()), QByteArray("A=1\n"));
    EXPECT_EQ(readFile(f.path(QStringLiteral(".env.local"))), QByteArray("B=1\n"));
    EXPECT_EQ(f.registry.revision(), 0);
}

TEST(EnvEditorQuit, SaveWritesEveryUnsavedFileAndQuits)
{
    QuitFixture f;
    AnsweringPrompter prompter(save);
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

    AnsweringPrompter prompter(save);
    EXPECT_TRUE(f.confirm(prompter));
    EXPECT_EQ(readFile(f.path()), QByteArray("A=theirs\n"));
    EXPECT_TRUE(f.plain->hasUnsavedChanges());
    // The files after it were saved all the same.
    EXPECT_EQ(readFile(f.path(QStringLiteral(".env.c"))), QByteArray("C=1\nD=4\n"));
    EXPECT_EQ(readFile(f.path(QStringLiteral(".env.local"))), QByteArray(""));
    EXPECT_EQ(f.registry.unsavedModels(), QList<EnvEditorModel*>{f.plain});
}

} // namespace
