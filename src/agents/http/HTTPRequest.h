#pragma once

#include "agents/http/HTTPHeaders.h"

#include <QByteArray>
#include <QString>

// One request as the listener read it. `path` is the request target as received, query included.
struct HTTPRequest
{
    QString method;
    QString path;
    HTTPHeaders headers;
    QByteArray body;
};
