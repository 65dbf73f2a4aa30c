#pragma once

#include "core/Prompter.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

class EnvEditorModel;
class EnvEditorRegistry;
class QWidget;

// The selected app of a main window, and the one way to change it: moving away from an app with
// unsaved .env edits first asks whether to save them, discard them or stay. Main thread only.
class SelectionGuard : public QObject
{
    Q_OBJECT

public:
    // The questions are window-modal on `window`, which owns the guard. The prompter must outlive
    // the guard.
    SelectionGuard(EnvEditorRegistry* envEditors, Prompter& prompter, QWidget* window);

    [[nodiscard]] const std::optional<QString>& selection() const { return m_selection; }
    // While the question is on screen: the selection it would move to.
    [[nodiscard]] const std::optional<std::optional<QString>>& pending() const { return m_pending; }

    // A change asked for by the list, the window router or the tray. A request that comes while
    // the question is on screen replaces the one waiting for the answer.
    QCoro::Task<> request(std::optional<QString> appID);
    // A change that asks nothing: after the form saved an app, after a deletion.
    void set(std::optional<QString> appID);

    // "Salvare le modifiche ai file .env?" about these sessions: "Salva" (the default), "Non
    // salvare" (the destructive one), "Annulla".
    [[nodiscard]] static Prompt unsavedPrompt(const QList<EnvEditorModel*>& unsaved);

Q_SIGNALS:
    void selectionChanged(const std::optional<QString>& selection);
    // A request was dealt with or put on hold by the question, whether the selection moved or
    // not: views that show the requested row go back to the selection.
    void requestSettled();

private:
    void apply(std::optional<QString> appID);

    QPointer<EnvEditorRegistry> m_envEditors;
    Prompter& m_prompter;
    std::optional<QString> m_selection;
    std::optional<std::optional<QString>> m_pending;
};
