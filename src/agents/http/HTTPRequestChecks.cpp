#include "agents/http/HTTPRequestChecks.h"

#include <QUrl>

namespace {

bool isLoopbackName(QStringView name)
{
    return name.compare(u"127.0.0.1", Qt::CaseInsensitive) == 0
           || name.compare(u"localhost", Qt::CaseInsensitive) == 0
           || name.compare(u"[::1]", Qt::CaseInsensitive) == 0;
}

} // namespace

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

bool isAllowedHost(const std::optional<QString>& host)
{
    if (!host)
        return true;
    const QStringView value(*host);
    // An IPv6 literal holds colons of its own; the port comes after its closing bracket.
    const qsizetype nameEnd = value.startsWith(QLatin1Char('['))
                                  ? value.indexOf(QLatin1Char(']')) + 1
                                  : value.indexOf(QLatin1Char(':'));
    if (nameEnd == 0)
        return false;
    if (nameEnd < 0)
        return isLoopbackName(value);
    if (!isLoopbackName(value.first(nameEnd)))
        return false;
    const QStringView rest = value.sliced(nameEnd);
    if (rest.isEmpty())
        return true;
    if (!rest.startsWith(QLatin1Char(':')))
        return false;
    const QStringView digits = rest.sliced(1);
    if (digits.isEmpty() || digits.size() > 5)
        return false;
    for (const QChar c : digits) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return digits.toUInt() <= 65535;
}

} // namespace HTTPRequestChecks
