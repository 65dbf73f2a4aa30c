#pragma once

#include <QString>

#include <ostream>

// Failed expectations show Qt's strings as text rather than as arrays of 16-bit units.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}
