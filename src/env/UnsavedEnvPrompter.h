#pragma once

#include <QList>
#include <QString>

#include <QCoroTask>

// What the user decides about unsaved .env edits when the application is about to quit.
enum class UnsavedEnvChoice { save, cancel, discard };

// One button of the question, in the order the dialog shows them.
struct UnsavedEnvButton
{
    QString title;
    UnsavedEnvChoice choice = UnsavedEnvChoice::cancel;
    // Chosen by Return.
    bool isDefault = false;
    // Shown as the button that loses data.
    bool isDestructive = false;

    bool operator==(const UnsavedEnvButton&) const = default;
};

// The whole question as the dialog shows it.
struct UnsavedEnvPrompt
{
    QString message;
    QString informativeText;
    QList<UnsavedEnvButton> buttons;

    bool operator==(const UnsavedEnvPrompt&) const = default;
};

// Puts the question to the user. The application shell answers with a modal dialog; closing the
// dialog in any way other than a button answers cancel. Tests answer with a fixed choice.
class UnsavedEnvPrompter
{
public:
    virtual ~UnsavedEnvPrompter() = default;

    // By value: the answer comes later, and the question must live as long as the dialog.
    [[nodiscard]] virtual QCoro::Task<UnsavedEnvChoice> ask(UnsavedEnvPrompt prompt) = 0;

protected:
    UnsavedEnvPrompter() = default;
    UnsavedEnvPrompter(const UnsavedEnvPrompter&) = default;
    UnsavedEnvPrompter& operator=(const UnsavedEnvPrompter&) = default;
};
