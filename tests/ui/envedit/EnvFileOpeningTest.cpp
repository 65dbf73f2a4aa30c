/*
 * Tests the two ways the env editor hands its .env file to the desktop: opening it in the default
 * application for plain text, and showing it in a file manager. Each test either installs a
 * desktop entry whose program records the arguments it gets, or registers a fake file manager on
 * the session bus. It then clicks a button of the view and waits for fileOpeningFinished before
 * checking what was recorded. SetUp clears earlier desktop entries and writes a one-line .env, and
 * openView waits until the view has read it. Failures reach the user through the scripted
 * prompter, whose questions the tests read and answer.
 */
#include "../../core/DesktopEntries.h"
#include "FakeFileManager.h"
#include "ScriptedPrompter.h"
#include "TestEnvironment.h"
#include "env/EnvEditorRegistry.h"
#include "ui/components/StyledButton.h"
#include "ui/envedit/EnvEditorToolRow.h"
#include "ui/envedit/EnvEditorView.h"
#include "ui/envedit/EnvTable.h"
#include "ui/envedit/EnvTableView.h"
#include "ui/envedit/FileOpening.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <gio/gio.h>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The one limit, in milliseconds, for every wait on the desktop, on the file reading and on the
// opening.
constexpr int deadlineMs = 10000;

QString configFolder()
{
    // Read from this process's environment and decoded as a file name; mimeapps.list is written
    // there.
    return QFile::decodeName(qgetenv("XDG_CONFIG_HOME"));
}

// A desktop entry for a MIME type whose program records the files it is given.
void installRecorder(const QString& id, const QByteArray& mimeType, const QString& output)
{
    // The Exec line runs the recorder script with the output path first and the opened file in
    // place of %f, so recordedArguments(output) later returns the files the program received.
    DesktopEntries::install(DesktopEntries::userFolder(), id,
                            "[Desktop Entry]\nType=Application\nName=" + id.toUtf8()
                                + "\nExec=" + DesktopEntries::recorderScript().toUtf8() + ' '
                                + output.toUtf8() + " %f\nMimeType=" + mimeType + ";\n");
    // Naming the entry as the type's default in mimeapps.list makes the lookup pick it rather than
    // choose among other entries for the same type.
    writeFile(configFolder() + QStringLiteral("/mimeapps.list"),
              "[Default Applications]\n" + mimeType + '=' + id.toUtf8() + ".desktop\n");
}

// GIO notices changes of the desktop's entries through its own watches; wait until it agrees.
bool waitForTextEditor(bool present)
{
    return waitUntil(
        [&] {
            // The FALSE asks for a default that need not handle URIs; the reference it returns,
            // when not null, is released at once because only its presence counts.
            GAppInfo* editor = g_app_info_get_default_for_type("text/plain", FALSE);
            if (editor)
                g_object_unref(editor);
            // For example, waitForTextEditor(false) succeeds as soon as no default for text/plain
            // is found.
            return (editor != nullptr) == present;
        },
        deadlineMs);
}

// The opening may be over before the click returns, when the desktop answers at once; a spy's
// wait() would then wait for a second one.
bool waitForFinish(const QSignalSpy& finished)
{
    // Polling the spy's count also catches a signal recorded before the wait began.
    return waitUntil([&] { return !finished.isEmpty(); }, deadlineMs);
}

class EnvFileOpeningTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Entries from an earlier test would otherwise stay installed and could still be the
        // default for text/plain, which WithoutAnyApplicationTheUserIsToldWhy needs to be absent.
        DesktopEntries::clear();
        ASSERT_TRUE(m_dir.isValid());
        m_folder = m_dir.path() + QStringLiteral("/project");
        // One line, A=1, so the table has a single row to show.
        writeFile(filePath(), "A=1\n");
    }

    [[nodiscard]] QString filePath() const { return m_folder + QStringLiteral("/.env"); }
    [[nodiscard]] QString output(const char* name) const
    {
        // The millisecond suffix gives each output a new name in the work folder, so a recording
        // left by an earlier test is not read as this one's.
        return DesktopEntries::workFolder() + u'/' + QString::fromLatin1(name)
               + QString::number(QDateTime::currentMSecsSinceEpoch());
    }

    // The editor view of an app whose .env file is filePath().
    EnvEditorView& openView()
    {
        AppEntry entry;
        entry.id = QStringLiteral("a1");
        entry.name = QStringLiteral("Negozio");
        entry.folder = m_folder;
        entry.command = QStringLiteral("true");
        // Set before the view is built, so it already applies to the first question the view asks.
        m_prompter.setHolding(true);
        m_view = std::make_unique<EnvEditorView>(m_registry, m_prompter, entry);
        m_view->resize(800, 400);
        m_view->show();
        // The file is read off the main thread; until it is, its buttons take no clicks.
        EXPECT_TRUE(waitUntil([this] { return m_view->toolRow().openInEditorButton().isEnabled(); },
                              deadlineMs));
        return *m_view;
    }

    QTemporaryDir m_dir;
    QString m_folder;
    // m_dir is declared first, so its path exists when the registry is built with a backups folder
    // inside it.
    EnvEditorRegistry m_registry{m_dir.path() + QStringLiteral("/backups")};
    ScriptedPrompter m_prompter;
    // Declared last, the view is destroyed before the prompter and registry it holds, and the
    // temporary folder goes last of all.
    std::unique_ptr<EnvEditorView> m_view;
};

TEST_F(EnvFileOpeningTest, TheTextEditorIsTheDesktopsDefaultForPlainText)
{
    const QString out = output("editor");
    installRecorder(QStringLiteral("recording-editor"), "text/plain", out);
    // The view must not be opened before GIO sees the new default, or the click could find no
    // editor.
    ASSERT_TRUE(waitForTextEditor(true));
    EnvEditorView& view = openView();
    QSignalSpy finished(&view, &EnvEditorView::fileOpeningFinished);

    QTest::mouseClick(&view.toolRow().openInEditorButton(), Qt::LeftButton);

    ASSERT_TRUE(waitForFinish(finished));
    // Exactly one argument, the absolute path of the .env file.
    EXPECT_EQ(DesktopEntries::recordedArguments(out), QStringList{filePath()});
    EXPECT_TRUE(m_prompter.asked().isEmpty());
}

TEST_F(EnvFileOpeningTest, WithoutAnyApplicationTheUserIsToldWhy)
{
    // With SetUp's clearing, no entry handles text/plain, so the opening has to fail.
    ASSERT_TRUE(waitForTextEditor(false));
    EnvEditorView& view = openView();
    QSignalSpy finished(&view, &EnvEditorView::fileOpeningFinished);

    QTest::mouseClick(&view.toolRow().openInEditorButton(), Qt::LeftButton);

    ASSERT_TRUE(waitForFinish(finished));
    // The question can arrive after the finished signal, so it gets its own wait.
    ASSERT_TRUE(waitUntil([&] { return !m_prompter.asked().isEmpty(); }, deadlineMs));
    const Prompt& question = m_prompter.asked().first();
    EXPECT_EQ(question.message, QStringLiteral("Impossibile aprire il file"));
    EXPECT_FALSE(question.informativeText.isEmpty());
    // Answers the question the view is waiting on before the fixture destroys the view.
    m_prompter.answer(0, qsizetype(0));
}

TEST_F(EnvFileOpeningTest, TheFileManagerShowsTheFileSelected)
{
    FakeFileManager fileManager;
    // Asserted so that a failed registration stops the test instead of letting the click reach
    // another file manager.
    ASSERT_TRUE(fileManager.registered());
    EnvEditorView& view = openView();
    QSignalSpy finished(&view, &EnvEditorView::fileOpeningFinished);
    StyledButton& reveal = view.toolRow().revealButton();
    EXPECT_EQ(reveal.accessibleName(), QStringLiteral("Mostra nella cartella"));

    QTest::mouseClick(&reveal, Qt::LeftButton);

    ASSERT_TRUE(waitForFinish(finished));
    ASSERT_EQ(fileManager.shown().size(), 1);
    // One call carrying one fully encoded file URL: the file itself, not its folder.
    EXPECT_EQ(fileManager.shown().first(),
              QStringList{QUrl::fromLocalFile(filePath()).toString(QUrl::FullyEncoded)});
    EXPECT_TRUE(m_prompter.asked().isEmpty());
}

TEST_F(EnvFileOpeningTest, WithoutAFileManagerTheFolderIsOpened)
{
    const QString out = output("folder");
    installRecorder(QStringLiteral("recording-files"), "inode/directory", out);

    // No fake file manager is registered here; FileOpening::reveal is called directly and
    // QCoro::waitFor runs the event loop until its task ends.
    const auto revealed = QCoro::waitFor(FileOpening::reveal(filePath()));

    ASSERT_TRUE(revealed.has_value()) << revealed.error().toStdString();
    // The directory's default application got the project folder, not the .env file.
    EXPECT_EQ(DesktopEntries::recordedArguments(out), QStringList{m_folder});
}

TEST_F(EnvFileOpeningTest, AMultilineValueOpensTheTextEditorToo)
{
    // The value spans two physical lines, yet the whole file is still a single row.
    writeFile(filePath(), "CERT=\"a\nb\"\n");
    const QString out = output("multiline");
    installRecorder(QStringLiteral("recording-editor-2"), "text/plain", out);
    ASSERT_TRUE(waitForTextEditor(true));
    EnvEditorView& view = openView();
    QSignalSpy finished(&view, &EnvEditorView::fileOpeningFinished);
    EnvTableView& table = view.table().view();
    // The open button drawn inside row 0, in viewport coordinates; an invalid rectangle means the
    // row shows no such button.
    const QRect button = table.partRect(0, EnvRowPart::openInEditor);
    ASSERT_TRUE(button.isValid());

    QTest::mouseClick(table.viewport(), Qt::LeftButton, {}, button.center());

    ASSERT_TRUE(waitForFinish(finished));
    EXPECT_EQ(DesktopEntries::recordedArguments(out), QStringList{filePath()});
}

} // namespace
