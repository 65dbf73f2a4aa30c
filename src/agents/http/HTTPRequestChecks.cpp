#include "agents/http/HTTPRequestChecks.h"

#include <QUrl>

namespace HTTPRequestChecks {

bool isEndpointPath(const QString& target)
{
    const qsizetype query = target.indexOf(QLatin1Char('?'));
    return QStringView(target).first(query < 0 ? target.size() : query) == u"/mcp";
}

bool isAuthorized(const std::optional<QString>& authorization, const QString& token)
{
    if (!authorization || token.isEmpty())
        return false;
    const QByteArray given = authorization->toUtf8();
    const QByteArray expected = "Bearer " + token.toUtf8();
    if (given.size() != expected.size())
        return false;
    unsigned char difference = 0;
    for (qsizetype i = 0; i < given.size(); ++i)
        difference |= static_cast<unsigned char>(given.at(i) ^ expected.at(i));
    return difference == 0;
}

bool isAllowedOrigin(const std::optional<QString>& origin)
{
    if (!origin)
        return true;
    const QUrl url(*origin, QUrl::StrictMode);
    if (!url.isValid() || (url.scheme() != u"http" && url.scheme() != u"https"))
        return false;
    const QString host = url.host().toLower();
    return host == u"127.0.0.1" || host == u"localhost" || host == u"::1" || host == u"[::1]";
}

} // namespace HTTPRequestChecks
