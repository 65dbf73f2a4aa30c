#include "env/EnvEditError.h"

#include <utility>

EnvEditError::EnvEditError(Kind kind, QString name, qsizetype lineIndex)
    : m_kind(kind)
    , m_name(std::move(name))
    , m_lineIndex(lineIndex)
{}

EnvEditError EnvEditError::invalidKey(const QString& name)
{
    return EnvEditError(Kind::invalidKey, name);
}

EnvEditError EnvEditError::duplicateKey(const QString& name)
{
    return EnvEditError(Kind::duplicateKey, name);
}

EnvEditError EnvEditError::notEditable(qsizetype lineIndex)
{
    return EnvEditError(Kind::notEditable, {}, lineIndex);
}

EnvEditError EnvEditError::lineOutOfRange(qsizetype lineIndex)
{
    return EnvEditError(Kind::lineOutOfRange, {}, lineIndex);
}

EnvEditError EnvEditError::multilineValue()
{
    return EnvEditError(Kind::multilineValue);
}

EnvEditError EnvEditError::notUTF8()
{
    return EnvEditError(Kind::notUTF8);
}

QString EnvEditError::description() const
{
    switch (m_kind) {
    case Kind::invalidKey:
        if (m_name.isEmpty())
            return QStringLiteral("Il nome della variabile è obbligatorio.");
        return QStringLiteral("Nome di variabile non valido: «") + m_name
               + QStringLiteral("». Usa lettere, cifre e _, senza iniziare con una cifra.");
    case Kind::duplicateKey:
        return QStringLiteral("La variabile ") + m_name
               + QStringLiteral(" è già definita in questo file.");
    case Kind::notEditable:
        return QStringLiteral("La riga ") + QString::number(m_lineIndex + 1)
               + QStringLiteral(" non è una variabile modificabile.");
    case Kind::lineOutOfRange:
        return QStringLiteral("La riga ") + QString::number(m_lineIndex + 1)
               + QStringLiteral(" non esiste.");
    case Kind::multilineValue:
        return QStringLiteral("Il valore non può contenere a capo. Per i valori su più righe usa "
                              "un editor di testo.");
    case Kind::notUTF8:
        return QStringLiteral(
            "Il file non è in UTF-8: per non danneggiarlo, aprilo con un editor di testo.");
    }
    return {};
}
