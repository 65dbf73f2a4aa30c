#pragma once

#include "core/AppStoreError.h"

#include <QWidget>

class BrowserCatalog;
class BrowserPicker;
class CaptionLabel;
class DetectedCommandsView;
class NotesEdit;
class QLineEdit;
class QToolButton;
class ReadinessFields;
class StyledButton;

// The rows of the app form, top to bottom: name, folder with its two buttons, command, the
// detected commands, address, browser, .env files, notes and, folded under "Opzioni di avvio",
// readiness; each error under the field it is about. It holds the controls only; the form
// decides what they do.
class AppFormFields : public QWidget
{
    Q_OBJECT

public:
    AppFormFields(BrowserCatalog* browsers, QWidget* parent = nullptr);

    [[nodiscard]] QLineEdit* name() const { return m_name; }
    [[nodiscard]] QLineEdit* folder() const { return m_folder; }
    [[nodiscard]] StyledButton* chooseFolder() const { return m_chooseFolder; }
    [[nodiscard]] StyledButton* detect() const { return m_detect; }
    [[nodiscard]] QLineEdit* command() const { return m_command; }
    [[nodiscard]] DetectedCommandsView* detectedCommands() const { return m_detectedCommands; }
    [[nodiscard]] QLineEdit* url() const { return m_url; }
    [[nodiscard]] ReadinessFields* readiness() const { return m_readiness; }
    // Unfolds the start options; the form places it.
    [[nodiscard]] QToolButton* startOptions() const { return m_startOptions; }
    // Unfolds or folds the start options.
    void setStartOptionsShown(bool shown);
    [[nodiscard]] BrowserPicker* browser() const { return m_browser; }
    [[nodiscard]] QLineEdit* envFiles() const { return m_envFiles; }
    [[nodiscard]] NotesEdit* notes() const { return m_notes; }

    // Shows the registry's refusal under the field it is about (under the last field when it is
    // about none), hides any other, and puts the keyboard focus in that field.
    void showError(const AppStoreError& error);
    void clearError();

private:
    void showStartOptionRows(bool shown);
    [[nodiscard]] CaptionLabel* errorLabel(const QString& objectName);
    struct ErrorPlace
    {
        CaptionLabel* label;
        // None for a refusal about no one field.
        QWidget* field;
    };

    [[nodiscard]] ErrorPlace placeOf(AppStoreError::Kind kind) const;

    QLineEdit* m_name;
    QLineEdit* m_folder;
    StyledButton* m_chooseFolder;
    StyledButton* m_detect;
    QLineEdit* m_command;
    DetectedCommandsView* m_detectedCommands;
    QLineEdit* m_url;
    ReadinessFields* m_readiness;
    QToolButton* m_startOptions;
    QList<int> m_startOptionRows;
    BrowserPicker* m_browser;
    QLineEdit* m_envFiles;
    NotesEdit* m_notes;
    CaptionLabel* m_nameError;
    CaptionLabel* m_folderError;
    CaptionLabel* m_commandError;
    CaptionLabel* m_readinessError;
    CaptionLabel* m_envFilesError;
    CaptionLabel* m_formError;
};
