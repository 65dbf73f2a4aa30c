#pragma once

#include "agents/HttpHeaders.h"

#include <QByteArray>
#include <QString>

// One request as the listener read it. `path` is the request target as received, query included.
struct HttpRequest
{
    QString method;
    QString path;
    HttpHeaders headers;
    QByteArray body;
};
