#pragma once

#include "core/AppEntry.h"

#include <QString>

#include <functional>
#include <optional>

class Prompter;
class QWidget;

// What the panes and sheets of a main window ask of it: the detail pane's "Modifica…" and
// "Elimina…", the form's save, the error alert, and where to put their questions.
class MainWindowRequests
{
public:
    virtual ~MainWindowRequests() = default;

    // Opens the app form on the app.
    virtual void editApp(const QString& appID) = 0;
    // Asks whether to delete the app, and deletes it.
    virtual void deleteApp(const QString& appID) = 0;
    // The form saved the app: it becomes the selection without asking about unsaved edits.
    virtual void appSaved(const AppEntry& entry) = 0;
    // "Si è verificato un errore" with the message.
    virtual void showError(const QString& message) = 0;
    // The window's prompter; it outlives the panes.
    [[nodiscard]] virtual Prompter& prompter() const = 0;

protected:
    MainWindowRequests() = default;
    MainWindowRequests(const MainWindowRequests&) = default;
    MainWindowRequests& operator=(const MainWindowRequests&) = default;
};

// Makes the detail pane of the selected app. The window makes a new one whenever the selection
// moves to another app, and drops it when the selection moves away; while the same app stays
// selected, the pane follows changes of its entry itself.
using DetailPaneFactory =
    std::function<QWidget*(const QString& appID, MainWindowRequests& window, QWidget* parent)>;

// Opens the app form as a window-modal sheet of `parent`: adding an app (none) or editing one. It
// reports a save through window.appSaved().
using AppFormOpener = std::function<void(const std::optional<AppEntry>& editing,
                                         MainWindowRequests& window, QWidget* parent)>;
