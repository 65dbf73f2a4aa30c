#pragma once

#include "core/AppEntry.h"
#include "core/Prompter.h"

#include <QObject>
#include <QPointer>

#include <QCoro/QCoroTask>

#include <optional>

class AppStore;
class ProcessManager;
class QWidget;

// Deleting an app after the user confirms it: a running app is stopped first, then the app leaves
// the registry. The project folder is never touched. Main thread only.
class AppDeletion : public QObject
{
    Q_OBJECT

public:
    // The question is window-modal on `window`, which owns this object. The prompter must
    // outlive this object.
    AppDeletion(AppStore* store, ProcessManager* processManager, Prompter& prompter,
                QWidget* window);

    // The app waiting for the user's answer; one at a time.
    [[nodiscard]] const std::optional<AppEntry>& pending() const { return m_pending; }

    // Asks, and deletes when the user agrees. Nothing happens while another deletion is asked.
    QCoro::Task<> confirmAndDelete(AppEntry entry);

    // "Eliminare «name»?" with "Elimina" (the destructive one) and "Annulla" (the default).
    [[nodiscard]] static Prompt prompt(const AppEntry& entry);

Q_SIGNALS:
    void deleted(const QString& appID);
    // The registry refused; the text is its own.
    void failed(const QString& message);

private:
    QPointer<AppStore> m_store;
    QPointer<ProcessManager> m_processManager;
    Prompter& m_prompter;
    std::optional<AppEntry> m_pending;
};
