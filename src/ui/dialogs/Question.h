#pragma once

#include <QList>
#include <QString>

// A question put to the user in a dialog: a message, a text under it and its buttons, the first
// one the default unless said otherwise.
struct Question
{
    enum class Icon
    {
        warning,
        // Something failed.
        critical
    };

    struct Button
    {
        enum class Role
        {
            // Goes on with an action.
            accept,
            // Loses something; drawn to say so.
            destructive,
            // Leaves everything as it was; Escape chooses it.
            cancel
        };
        QString title;
        Role role = Role::accept;
        bool operator==(const Button&) const = default;
    };

    QString message;
    QString informativeText;
    QList<Button> buttons;
    // The index of the button that Return chooses.
    int defaultButton = 0;
    Icon icon = Icon::warning;
    // Identifies the question for QuestionAsker::dismiss(); not shown.
    const void* tag = nullptr;

    bool operator==(const Question&) const = default;
};
