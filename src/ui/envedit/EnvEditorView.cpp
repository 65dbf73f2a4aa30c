/*
 * Connects the tool row, conflict banner, load error notice and table to the session the registry
 * gives for the selected file. showSession swaps in that session and reconnects its changed signal
 * to refreshState, which derives every part's visibility and enabled state from the session alone.
 * Choices that need an answer run as coroutines that check through QPointer whether the view still
 * exists, and flags stop a second switch or conflict question from opening.
 */
#include "ui/envedit/EnvEditorView.h"

#include "env/EnvDiscovery.h"
#include "env/EnvEditorRegistry.h"
#include "ui/components/CaptionLabel.h"
#include "ui/components/StyledButton.h"
#include "ui/envedit/EnvConflictBanner.h"
#include "ui/envedit/EnvEditorToolRow.h"
#include "ui/envedit/EnvTable.h"
#include "ui/envedit/FileOpening.h"

#include <QAction>
#include <QVBoxLayout>

namespace {

// True only for a store error of kind conflict; every other kind of error is treated as a plain
// failure.
bool isConflict(const EnvSaveError& error)
{
    const auto* storeError = std::get_if<EnvStoreError>(&error.error());
    return storeError && storeError->kind() == EnvStoreError::Kind::conflict;
}

} // namespace

EnvEditorView::EnvEditorView(EnvEditorRegistry& registry, Prompter& prompter, AppEntry entry,
                             QWidget* parent)
    : QWidget(parent)
    , m_registry(registry)
    , m_questions(prompter, this)
    , m_entry(std::move(entry))
    , m_toolRow(new EnvEditorToolRow(this))
    , m_conflictBanner(new EnvConflictBanner(this))
    , m_loadError(new CaptionLabel(QString(), this))
    , m_table(new EnvTable(this))
    , m_saveAction(new QAction(QStringLiteral("Salva"), this))
{
    setObjectName(QStringLiteral("envEditor"));
    m_loadError->setObjectName(QStringLiteral("loadError"));
    m_loadError->setTextStyle(TextStyle::callout);
    m_loadError->setRole(PaletteRole::stop);
    m_loadError->setSelectable(true);
    m_loadError->setSymbol(Symbol::errorOctagon);
    m_loadError->setSymbolGap(6);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    layout->addWidget(m_toolRow);
    layout->addWidget(m_conflictBanner);
    layout->addWidget(m_loadError);
    layout->addWidget(m_table);
    // A pane taller than the view keeps its parts together at the top.
    layout->addStretch(1);

    // Active while the editor is on screen in the active window, wherever the focus is in it.
    m_saveAction->setObjectName(QStringLiteral("saveAction"));
    m_saveAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    m_saveAction->setShortcutContext(Qt::WindowShortcut);
    addAction(m_saveAction);
    connect(m_saveAction, &QAction::triggered, this, &EnvEditorView::save);

    connect(m_toolRow, &EnvEditorToolRow::fileChosen, this, &EnvEditorView::chooseFile);
    // Both Ctrl+S and the row's button go through save, which skips a session without edits.
    connect(m_toolRow, &EnvEditorToolRow::saveRequested, this, &EnvEditorView::save);
    // Each action checks m_session, which is null with no file or once the session object is
    // destroyed.
    connect(m_toolRow, &EnvEditorToolRow::reloadRequested, this, [this] {
        if (m_session)
            m_session->reload();
    });
    connect(m_toolRow, &EnvEditorToolRow::discardRequested, this, [this] {
        if (m_session)
            m_session->discardChanges();
    });
    // The task is started and not awaited; it guards itself against the view going away.
    connect(m_toolRow, &EnvEditorToolRow::revealRequested, this,
            [this] { static_cast<void>(revealFile()); });
    connect(m_toolRow, &EnvEditorToolRow::openInEditorRequested, this,
            [this] { static_cast<void>(openInTextEditor()); });
    connect(m_table, &EnvTable::openInEditorRequested, this,
            [this] { static_cast<void>(openInTextEditor()); });
    connect(m_conflictBanner, &EnvConflictBanner::reloadRequested, this, [this] {
        if (m_session)
            m_session->reload();
    });
    // Fills the list and picks a session before the view is first shown.
    loadFiles();
}

EnvEditorView::~EnvEditorView()
{
    // Their tasks end now, while every member they may reach still exists.
    m_questions.dismissAll();
}

void EnvEditorView::setEntry(const AppEntry& entry)
{
    if (entry == m_entry)
        return;
    m_entry = entry;
    loadFiles();
}

std::optional<EditableEnvFile> EnvEditorView::selectedFile() const
{
    if (m_files.isEmpty())
        return std::nullopt;
    // For example, a chosen path that is no longer listed falls back to the first file.
    for (const EditableEnvFile& file : m_files) {
        if (file.url == m_selectedPath)
            return file;
    }
    return m_files.first();
}

void EnvEditorView::loadFiles()
{
    m_files = editableEnvFiles(m_entry);
    // The chosen path is kept when it is still listed; otherwise it becomes the first file's url,
    // or none for an app without files.
    const bool listed = std::ranges::any_of(
        m_files, [this](const EditableEnvFile& file) { return file.url == m_selectedPath; });
    if (!listed)
        m_selectedPath = m_files.isEmpty() ? std::nullopt : std::optional(m_files.first().url);
    m_toolRow->setFiles(m_files, m_selectedPath.value_or(QString()));
    showSession();
}

void EnvEditorView::select(const QString& path)
{
    m_selectedPath = path;
    m_toolRow->showSelection(path);
    showSession();
}

void EnvEditorView::showSession()
{
    const std::optional<EditableEnvFile> file = selectedFile();
    // The registry can return the same session as before, and then the connection and table are
    // left untouched.
    EnvEditorModel* session = file ? m_registry.model(m_entry.id, *file) : nullptr;
    if (session != m_session) {
        // The old connection is dropped first, so the previous session's changes stop refreshing
        // this view.
        disconnect(m_sessionConnection);
        m_session = session;
        if (session)
            m_sessionConnection =
                connect(session, &EnvEditorModel::changed, this, &EnvEditorView::refreshState);
        m_table->setSession(session);
    }
    refreshState();
}

void EnvEditorView::refreshState()
{
    // With no session, the row and table hide, the save action and buttons disable, and the banner
    // and error notice hide.
    const bool shown = m_session != nullptr;
    for (QWidget* part : {static_cast<QWidget*>(m_toolRow), static_cast<QWidget*>(m_table)})
        part->setVisible(shown);
    const bool hasChanges = shown && m_session->hasUnsavedChanges();
    m_toolRow->setFileState(shown && m_session->exists(), hasChanges);
    m_saveAction->setEnabled(hasChanges);
    m_conflictBanner->setVisible(shown && m_session->changedOnDisk());
    const std::optional<QString> loadError = shown ? m_session->loadError() : std::nullopt;
    m_loadError->setVisible(loadError.has_value());
    m_loadError->setText(loadError.value_or(QString()));
}

void EnvEditorView::chooseFile(const QString& path)
{
    // Without a session there is nothing to switch from, and picking the file already shown does
    // nothing.
    if (!m_session || path == m_session->file().url)
        return;
    if (m_session->hasUnsavedChanges()) {
        // The picker keeps showing the file being edited until the user answers.
        m_toolRow->showSelection(m_session->file().url);
        static_cast<void>(askBeforeSwitching(path));
        return;
    }
    select(path);
}

QCoro::Task<> EnvEditorView::askBeforeSwitching(QString path)
{
    // A pick made while a switch awaits its answer is dropped; chooseFile has already reset the
    // picker to the current file.
    if (m_pendingFilePath)
        co_return;
    m_pendingFilePath = path;
    const QString name = m_session->file().name;
    QPointer<EnvEditorView> self(this);
    QCoro::Task<EnvEditorQuestions::UnsavedAnswer> asking = m_questions.askUnsaved(name);
    const EnvEditorQuestions::UnsavedAnswer answer = co_await std::move(asking);
    // If the view was destroyed during the question, no member may be touched, including
    // m_pendingFilePath.
    if (!self)
        co_return;
    m_pendingFilePath.reset();
    // The session can disappear while the question is open, and then the switch is dropped.
    if (!m_session)
        co_return;
    switch (answer) {
    case EnvEditorQuestions::UnsavedAnswer::save:
        // If the save fails, the current file stays shown; saveSession has already put the failure
        // to the user.
        if (saveSession(false))
            select(path);
        break;
    case EnvEditorQuestions::UnsavedAnswer::discard:
        m_session->discardChanges();
        select(path);
        break;
    case EnvEditorQuestions::UnsavedAnswer::cancel:
        break;
    }
}

void EnvEditorView::save()
{
    if (m_session && m_session->hasUnsavedChanges())
        saveSession(false);
}

bool EnvEditorView::saveSession(bool force)
{
    // Only the overwrite answer to a conflict passes true; every plain save passes false.
    const auto result = m_session->save(force);
    if (!result) {
        reportSaveFailure(result.error());
        return false;
    }
    // A file that was still to be created exists now.
    loadFiles();
    // saved is emitted after loadFiles, so listeners see the refreshed list.
    Q_EMIT saved();
    return true;
}

void EnvEditorView::reportSaveFailure(const EnvSaveError& error)
{
    // A conflict gets the reload, overwrite or cancel question; any other failure just shows its
    // description.
    if (isConflict(error))
        static_cast<void>(askAboutConflict());
    else
        static_cast<void>(tellSaveFailed(error.description()));
}

QCoro::Task<> EnvEditorView::askAboutConflict()
{
    // A second conflict while one is on screen is dropped.
    if (m_showsConflict)
        co_return;
    m_showsConflict = true;
    const std::optional<EditableEnvFile> file = selectedFile();
    const QPointer<EnvEditorModel> session = m_session;
    QPointer<EnvEditorView> self(this);
    QCoro::Task<EnvEditorQuestions::ConflictAnswer> asking =
        m_questions.askConflict(file ? file->name : QString());
    const EnvEditorQuestions::ConflictAnswer answer = co_await std::move(asking);
    if (!self)
        co_return;
    m_showsConflict = false;
    // The answer is about the session it was asked for.
    if (!session || session != m_session)
        co_return;
    switch (answer) {
    case EnvEditorQuestions::ConflictAnswer::reload:
        m_session->reload();
        break;
    case EnvEditorQuestions::ConflictAnswer::overwrite:
        // If the forced save fails too, saveSession reports it again; m_showsConflict is already
        // false, so a new conflict question can open.
        saveSession(true);
        break;
    case EnvEditorQuestions::ConflictAnswer::cancel:
        break;
    }
}

QCoro::Task<> EnvEditorView::tellSaveFailed(QString message)
{
    // The message is held only while it is on screen and is cleared after it closes, unless the
    // view is gone by then.
    m_errorMessage = message;
    QPointer<EnvEditorView> self(this);
    QCoro::Task<> telling = m_questions.tellSaveFailed(message);
    co_await std::move(telling);
    if (self)
        m_errorMessage.reset();
}

QCoro::Task<> EnvEditorView::revealFile()
{
    // A file still to be created has nothing on disk to reveal.
    if (!m_session || !m_session->exists())
        co_return;
    const QString path = m_session->file().url;
    QPointer<EnvEditorView> self(this);
    auto revealing = FileOpening::reveal(path);
    const auto revealed = co_await std::move(revealing);
    if (!self)
        co_return;
    // The signal fires whether the desktop succeeded or failed; only a failure goes on to show its
    // reason.
    Q_EMIT fileOpeningFinished();
    if (self && !revealed) {
        QCoro::Task<> telling = m_questions.tellOpenFailed(revealed.error());
        co_await std::move(telling);
    }
}

QCoro::Task<> EnvEditorView::openInTextEditor()
{
    if (!m_session || !m_session->exists())
        co_return;
    const QString path = m_session->file().url;
    QPointer<EnvEditorView> self(this);
    auto opening = FileOpening::openInTextEditor(path);
    const auto opened = co_await std::move(opening);
    if (!self)
        co_return;
    Q_EMIT fileOpeningFinished();
    if (self && !opened) {
        QCoro::Task<> telling = m_questions.tellOpenFailed(opened.error());
        co_await std::move(telling);
    }
}
