#pragma once

#include "env/EditableEnvFile.h"

#include <QList>
#include <QWidget>

class CapsuleLabel;
class QComboBox;
class StyledButton;

// The row above the .env table: the file picker, the "da creare" mark of a file that does not
// exist yet, reload, show in the folder, open in the text editor, discard and save. It only
// shows and reports; the editor view decides.
class EnvEditorToolRow : public QWidget
{
    Q_OBJECT

public:
    explicit EnvEditorToolRow(QWidget* parent = nullptr);

    // The files offered, by name, and the one shown as chosen.
    void setFiles(const QList<EditableEnvFile>& files, const QString& selectedPath);
    // Shows this file as chosen again, without reporting it (a switch that waits for an answer).
    void showSelection(const QString& path);
    // What the buttons offer for the session of the file shown.
    void setFileState(bool exists, bool hasChanges);

    [[nodiscard]] QComboBox& picker() const { return *m_picker; }
    [[nodiscard]] CapsuleLabel& toCreateBadge() const { return *m_toCreate; }
    [[nodiscard]] StyledButton& reloadButton() const { return *m_reload; }
    [[nodiscard]] StyledButton& revealButton() const { return *m_reveal; }
    [[nodiscard]] StyledButton& openInEditorButton() const { return *m_openInEditor; }
    [[nodiscard]] StyledButton& discardButton() const { return *m_discard; }
    [[nodiscard]] StyledButton& saveButton() const { return *m_save; }

Q_SIGNALS:
    // The user picked a file; nothing has changed yet.
    void fileChosen(const QString& path);
    void reloadRequested();
    void revealRequested();
    void openInEditorRequested();
    void discardRequested();
    void saveRequested();

private:
    QComboBox* m_picker;
    CapsuleLabel* m_toCreate;
    StyledButton* m_reload;
    StyledButton* m_reveal;
    StyledButton* m_openInEditor;
    StyledButton* m_discard;
    StyledButton* m_save;
};
