#pragma once

#include "core/AppEntry.h"
#include "env/ProjectDetection.h"

#include <QCoro/QCoroTask>
#include <QDialog>

#include <memory>
#include <optional>

class AppFormFields;
class AppStore;
class BrowserCatalog;
class FolderChooser;
class QLineEdit;
class StyledButton;

// The sheet that adds an app to the registry or edits one. It proposes a name, a command and an
// address from what the project detector finds in the folder, filling only the fields that are
// still empty or still hold the previous proposal; it sends the fields as typed to the registry
// and shows its refusal under the field concerned. Open it with open(): it is window-modal on
// its parent.
class AppFormView : public QDialog
{
    Q_OBJECT

public:
    static constexpr int minimumWidth = 520;
    static constexpr int minimumHeight = 460;

    // Edits `editing`, or adds an app when none.
    AppFormView(AppStore& store, BrowserCatalog* browsers, std::shared_ptr<FolderChooser> chooser,
                std::optional<AppEntry> editing, QWidget* parent = nullptr);
    ~AppFormView() override;

    [[nodiscard]] bool isEditing() const { return m_editing.has_value(); }
    [[nodiscard]] AppFormFields& fields() const { return *m_fields; }
    // What the last scan of the folder found; none before the first, or when the folder named
    // nothing scannable.
    [[nodiscard]] const std::optional<ProjectDetection>& detection() const { return m_detection; }
    // Whether a scan of the folder is under way.
    [[nodiscard]] bool isDetecting() const { return m_pendingFolder.has_value(); }

    // Sends the fields to the registry; on success records the command as approved, tells
    // saved() and closes.
    void save();
    // "Rileva": scans the folder, even when it was just scanned.
    void detect();
    // After the folder field loses focus, Return in it, or a chosen folder: scans the folder
    // when adding and when it is not the folder scanned last.
    void detectAutomatically();

Q_SIGNALS:
    // The registry stored the app: the entry as it stored it.
    void saved(const AppEntry& entry);
    // A scan of the folder ended (whatever it found).
    void detectionFinished();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fillFrom(const std::optional<AppEntry>& editing);
    void chooseFolder();
    [[nodiscard]] QString expandedFolder() const;
    QCoro::Task<> scan(QString folder);
    void showDetection(const ProjectDetection& detection);
    // Puts the proposal into the field when it is empty, or still holds the last proposal.
    void propose(QLineEdit* field, QString& proposed, const QString& value);
    [[nodiscard]] AppEntry candidate() const;

    AppStore& m_store;
    std::shared_ptr<FolderChooser> m_chooser;
    std::optional<AppEntry> m_editing;
    AppFormFields* m_fields;
    StyledButton* m_cancel;
    StyledButton* m_save;
    std::optional<ProjectDetection> m_detection;
    // The expanded folder of the last completed scan, and of the one under way.
    std::optional<QString> m_detectedFolder;
    std::optional<QString> m_pendingFolder;
    quint64 m_scanGeneration = 0;
    // What the last detection put in each field, while the field still holds it.
    QString m_proposedName;
    QString m_proposedCommand;
    QString m_proposedURL;
};
