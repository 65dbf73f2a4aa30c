// The windowless program with someone to answer agents' questions: it allows every action and
// writes each question on standard error as one JSON line after "confirmation: ", so the
// official client's scenario can check what the user would have been asked.
#include "app/HeadlessApplication.h"
#include "app/LaunchGuard.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextStream>

namespace {

// The parts of an agent's request, as its alert shows them: "«client» vuole action", the
// detail lines before the sentence about the time limit, and the allow button first.
QJsonObject requestShownBy(const Prompt& prompt)
{
    const QString wants = QStringLiteral("» vuole ");
    const qsizetype split = prompt.message.indexOf(wants);
    const QString limit = QStringLiteral("\n\nSenza risposta entro 60 secondi");
    const QString details = prompt.informativeText.left(prompt.informativeText.indexOf(limit));
    return {{QStringLiteral("client"), prompt.message.mid(1, split - 1)},
            {QStringLiteral("action"), prompt.message.mid(split + wants.size())},
            {QStringLiteral("details"),
             QJsonArray::fromStringList(details.split(u'\n', Qt::SkipEmptyParts))},
            {QStringLiteral("allowTitle"), prompt.buttons.value(0)}};
}

class AllowingPrompter : public Prompter
{
public:
    QCoro::Task<PromptAnswer> ask(const Prompt& prompt) override
    {
        QTextStream(stderr) << "confirmation: "
                            << QJsonDocument(requestShownBy(prompt)).toJson(QJsonDocument::Compact)
                            << '\n';
        co_return 0;
    }
    void dismiss(const Prompt&) override {}
};

} // namespace

int main(int argc, char* argv[])
{
    // Started as the program itself is: alone on its data folder.
    const auto lock = LaunchGuard::claim(argc, argv);
    if (!lock)
        return lock.error();
    QCoreApplication application(argc, argv);
    return HeadlessApplication::run(std::make_shared<AllowingPrompter>());
}
