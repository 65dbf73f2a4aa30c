#pragma once

#include "core/AppEntry.h"
#include "env/EditableEnvFile.h"
#include "env/EnvLoadError.h"
#include "ui/envedit/EnvEditorQuestions.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <optional>

class EnvConflictBanner;
class EnvEditorModel;
class EnvEditorRegistry;
class EnvEditorToolRow;
class CaptionLabel;
class EnvTable;
class QAction;
class Prompter;

// The "Ambiente" tab of an app's detail: pick one of the app's .env files and edit it line by
// line through its editing session (shared with every other window and with the agents), then
// save or discard. The view never touches the file: the session reads, writes, backs up and
// notices other programs' changes; the view shows the session's state as it changes and asks
// the user when a choice is needed (switching files with unsaved edits, a conflict with another
// program's change, a failed save). Ctrl+S saves while the view is on screen.
class EnvEditorView : public QWidget
{
    Q_OBJECT

public:
    // Between the parts of the view.
    static constexpr int spacing = 8;

    // The registry and the prompter must outlive the view. Its questions are about the view's
    // window; those still open when the view goes are taken back.
    EnvEditorView(EnvEditorRegistry& registry, Prompter& prompter, AppEntry entry,
                  QWidget* parent = nullptr);
    ~EnvEditorView() override;

    // The app's configuration changed: its files are listed again, the file shown stays when it
    // is still one of them.
    void setEntry(const AppEntry& entry);
    [[nodiscard]] const AppEntry& entry() const { return m_entry; }

    [[nodiscard]] const QList<EditableEnvFile>& files() const { return m_files; }
    // The file whose path was chosen, else the first of the app's files; none without files.
    [[nodiscard]] std::optional<EditableEnvFile> selectedFile() const;
    // The editing session of the selected file.
    [[nodiscard]] EnvEditorModel* session() const { return m_session; }
    // The file waiting for the answer about unsaved changes.
    [[nodiscard]] const std::optional<QString>& pendingFilePath() const
    {
        return m_pendingFilePath;
    }
    // Whether the question about another program's change is on screen.
    [[nodiscard]] bool showsConflict() const { return m_showsConflict; }
    // The text of the save error on screen.
    [[nodiscard]] const std::optional<QString>& errorMessage() const { return m_errorMessage; }

    // What the picker does: shows the file, first asking about unsaved changes.
    void chooseFile(const QString& path);
    // A plain save of the session ("Salva", Ctrl+S).
    void save();

    [[nodiscard]] QAction& saveAction() const { return *m_saveAction; }
    [[nodiscard]] EnvEditorToolRow& toolRow() const { return *m_toolRow; }
    [[nodiscard]] EnvConflictBanner& conflictBanner() const { return *m_conflictBanner; }
    [[nodiscard]] CaptionLabel& loadErrorNotice() const { return *m_loadError; }
    [[nodiscard]] EnvTable& table() const { return *m_table; }

Q_SIGNALS:
    // After every successful save made from this view.
    void saved();
    // A file handed to the desktop (text editor, file manager) got its answer.
    void fileOpeningFinished();

private:
    void loadFiles();
    void select(const QString& path);
    void showSession();
    void refreshState();
    // Saves; a failure is put to the user. True when the file was written.
    bool saveSession(bool force);
    void reportSaveFailure(const EnvSaveError& error);

    QCoro::Task<> askBeforeSwitching(QString path);
    QCoro::Task<> askAboutConflict();
    QCoro::Task<> tellSaveFailed(QString message);
    QCoro::Task<> revealFile();
    QCoro::Task<> openInTextEditor();

    EnvEditorRegistry& m_registry;
    EnvEditorQuestions m_questions;
    AppEntry m_entry;
    QList<EditableEnvFile> m_files;
    std::optional<QString> m_selectedPath;
    std::optional<QString> m_pendingFilePath;
    bool m_showsConflict = false;
    std::optional<QString> m_errorMessage;
    QPointer<EnvEditorModel> m_session;
    QMetaObject::Connection m_sessionConnection;

    EnvEditorToolRow* m_toolRow;
    EnvConflictBanner* m_conflictBanner;
    CaptionLabel* m_loadError;
    EnvTable* m_table;
    QAction* m_saveAction;
};
