#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>

// One question put to the user, as an alert shows it.
struct Prompt
{
    Prompt() = default;
    // A question whose first button is the default and none is destructive.
    Prompt(QString text, QString informative, QStringList titles)
        : message(std::move(text))
        , informativeText(std::move(informative))
        , buttons(std::move(titles))
    {}

    QString message;
    QString informativeText;
    // Button titles, in the order shown.
    QStringList buttons;
    // The button Return chooses.
    qsizetype defaultButton = 0;
    // The button shown as the one that loses data; none when no button does.
    std::optional<qsizetype> destructiveButton;
    // The window the question is about: window-modal on it while it is open. None, or a window
    // already closed: application-modal. Only the windows look inside.
    QPointer<QObject> window;

    bool operator==(const Prompt&) const = default;
};

// The user's answer: the index of the chosen button, or none when the question was dismissed
// (closed, Escape, or taken back through Prompter::dismiss()).
using PromptAnswer = std::optional<qsizetype>;

// Puts questions to the user: the windows as alerts, the program without a window not at all,
// the tests from a script. Several questions may be open at once. Main thread only.
class Prompter
{
public:
    virtual ~Prompter() = default;

    // The answer once the user gave it. The prompt stays alive, at the same address, until the
    // returned task completes; the task completes at the latest once dismiss() was called for it.
    [[nodiscard]] virtual QCoro::Task<PromptAnswer> ask(const Prompt& prompt) = 0;
    // Takes the question off the screen and lets its ask() complete as dismissed. `prompt` is
    // the very object ask() received, so two equal questions are told apart by address. Nothing
    // happens for a question no longer open.
    virtual void dismiss(const Prompt& prompt) = 0;
    // False when nobody could ever answer (the program runs without a window): callers then
    // decide at once as if the user had declined, without asking.
    [[nodiscard]] virtual bool canAnswer() const { return true; }

protected:
    Prompter() = default;
    Prompter(const Prompter&) = default;
    Prompter& operator=(const Prompter&) = default;
};
