/*
 * Yields an address only when nothing is missing and the strictly parsed text has a scheme.
 */
#include "env/URLResolution.h"

std::optional<QUrl> URLResolution::url() const
{
    if (!missing.isEmpty())
        return std::nullopt;
    QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty())
        return std::nullopt;
    return url;
}
