#include "core/AppStoreError.h"

#include <utility>

AppStoreError::AppStoreError(Kind kind, QString payload)
    : m_kind(kind)
    , m_payload(std::move(payload))
{}

AppStoreError AppStoreError::folderNotAbsolute(const QString& folder)
{
    return {Kind::folderNotAbsolute, folder};
}
AppStoreError AppStoreError::folderNotFound(const QString& folder)
{
    return {Kind::folderNotFound, folder};
}
AppStoreError AppStoreError::invalidEnvFile(const QString& path)
{
    return {Kind::invalidEnvFile, path};
}
AppStoreError AppStoreError::appNotFound(const QString& id)
{
    return {Kind::appNotFound, id};
}
AppStoreError AppStoreError::readFailed(const QString& reason)
{
    return {Kind::readFailed, reason};
}
AppStoreError AppStoreError::writeFailed(const QString& reason)
{
    return {Kind::writeFailed, reason};
}
AppStoreError AppStoreError::missingName()
{
    return {Kind::missingName, {}};
}
AppStoreError AppStoreError::missingCommand()
{
    return {Kind::missingCommand, {}};
}
AppStoreError AppStoreError::missingFolder()
{
    return {Kind::missingFolder, {}};
}
AppStoreError AppStoreError::invalidReadiness(const QString& reason)
{
    return {Kind::invalidReadiness, reason};
}

QString AppStoreError::description() const
{
    switch (m_kind) {
    case Kind::folderNotAbsolute:
        return QStringLiteral("La cartella deve essere un percorso assoluto: ") + m_payload;
    case Kind::folderNotFound:
        return QStringLiteral("La cartella non esiste: ") + m_payload;
    case Kind::invalidEnvFile:
        return QStringLiteral("File di ambiente non valido: ") + m_payload
               + QStringLiteral(
                   ". Usa un percorso relativo alla cartella del progetto, senza \"..\".");
    case Kind::appNotFound:
        return QStringLiteral("Applicativo non trovato: ") + m_payload;
    case Kind::readFailed:
        return QStringLiteral("Impossibile leggere l'elenco degli applicativi: ") + m_payload;
    case Kind::writeFailed:
        return QStringLiteral("Impossibile salvare l'elenco degli applicativi: ") + m_payload;
    case Kind::missingName:
        return QStringLiteral("Il nome è obbligatorio.");
    case Kind::missingCommand:
        return QStringLiteral("Il comando di avvio è obbligatorio.");
    case Kind::missingFolder:
        return QStringLiteral("La cartella del progetto è obbligatoria.");
    case Kind::invalidReadiness:
        return m_payload;
    }
    return {};
}
