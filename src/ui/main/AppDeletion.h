#pragma once

#include "core/AppEntry.h"
#include "ui/dialogs/Question.h"

#include <QObject>
#include <QPointer>

#include <QCoro/QCoroTask>

#include <optional>

class AppStore;
class ProcessManager;
class QuestionAsker;

// Deleting an app after the user confirms it: a running app is stopped first, then the app leaves
// the registry. The project folder is never touched. Main thread only.
class AppDeletion : public QObject
{
    Q_OBJECT

public:
    // The asker must outlive this object.
    AppDeletion(AppStore* store, ProcessManager* processManager, QuestionAsker& asker,
                QObject* parent = nullptr);

    // The app waiting for the user's answer; one at a time.
    [[nodiscard]] const std::optional<AppEntry>& pending() const { return m_pending; }

    // Asks, and deletes when the user agrees. Nothing happens while another deletion is asked.
    QCoro::Task<> confirmAndDelete(AppEntry entry);

    // "Eliminare «name»?" with "Elimina" and "Annulla".
    [[nodiscard]] static Question question(const AppEntry& entry);

Q_SIGNALS:
    void deleted(const QString& appID);
    // The registry refused; the text is its own.
    void failed(const QString& message);

private:
    QPointer<AppStore> m_store;
    QPointer<ProcessManager> m_processManager;
    QuestionAsker& m_asker;
    std::optional<AppEntry> m_pending;
};
