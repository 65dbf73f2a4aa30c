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

class AllowingConfirmer : public MCPConfirmer
{
public:
    QCoro::Task<bool> confirm(const MCPConfirmation& request) override
    {
        const QJsonObject question{
            {QStringLiteral("client"), request.client},
            {QStringLiteral("action"), request.action},
            {QStringLiteral("details"), QJsonArray::fromStringList(request.details)},
            {QStringLiteral("allowTitle"), request.allowTitle}};
        QTextStream(stderr) << "confirmation: "
                            << QJsonDocument(question).toJson(QJsonDocument::Compact) << '\n';
        co_return true;
    }
    void dismiss(const MCPConfirmation&) override {}
};

} // namespace

int main(int argc, char* argv[])
{
    // Started as the program itself is: alone on its data folder.
    const auto lock = LaunchGuard::claim(argc, argv);
    if (!lock)
        return lock.error();
    QCoreApplication application(argc, argv);
    return HeadlessApplication::run(std::make_shared<AllowingConfirmer>());
}
