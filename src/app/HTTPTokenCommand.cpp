#include "app/HTTPTokenCommand.h"

#include "agents/http/HTTPToken.h"
#include "app/SingleInstance.h"

#include <QCoro/QCoroTask>
#include <QTextStream>

namespace HTTPTokenCommand {

int run()
{
    const auto asked = SingleInstance::askRunningCopyForHTTPToken();
    if (!asked) {
        QTextStream(stderr) << "orvane-deploy: " << asked.error() << '\n';
        return 1;
    }
    if (*asked) {
        QTextStream(stdout) << **asked << '\n';
        return 0;
    }
    HTTPToken keeper;
    const QString token = QCoro::waitFor(keeper.activeToken());
    // Kept only by this process, the token would be gone when it ends, and the next copy to
    // start would make another: printing it would hand out a token that nothing accepts.
    if (keeper.storage() == HTTPToken::Storage::memory) {
        QTextStream(stderr)
            << "orvane-deploy: there is no Secret Service and no private runtime folder to keep "
               "the HTTP token in, so it exists only while Orvane Deploy runs; start Orvane "
               "Deploy, then ask again.\n";
        return 1;
    }
    QTextStream(stdout) << token << '\n';
    return 0;
}

} // namespace HTTPTokenCommand
