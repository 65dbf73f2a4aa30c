#include "core/AppStoreError.h"

#include <utility>

AppStoreError::AppStoreError(Kind kind, QString payload)
    : m_kind(kind)
    , m_payload(std::move(payload))
{
}

AppStoreError AppStoreError::folderNotAbsolute(const QString& folder) { return {Kind::FolderNotAbsolute, folder}; }
AppStoreError AppStoreError::folderNotFound(const QString& folder) { return {Kind::FolderNotFound, folder}; }
AppStoreError AppStoreError::invalidEnvFile(const QString& path) { return {Kind::InvalidEnvFile, path}; }
AppStoreError AppStoreError::appNotFound(const QString& id) { return {Kind::AppNotFound, id}; }
AppStoreError AppStoreError::readFailed(const QString& reason) { return {Kind::ReadFailed, reason}; }
AppStoreError AppStoreError::writeFailed(const QString& reason) { return {Kind::WriteFailed, reason}; }
AppStoreError AppStoreError::missingName() { return {Kind::MissingName, {}}; }
AppStoreError AppStoreError::missingCommand() { return {Kind::MissingCommand, {}}; }
AppStoreError AppStoreError::missingFolder() { return {Kind::MissingFolder, {}}; }

QString AppStoreError::description() const
{
    switch (m_kind) {
    case Kind::FolderNotAbsolute:
        return QStringLiteral("La cartella deve essere un percorso assoluto: ") + m_payload;
    case Kind::FolderNotFound:
        return QStringLiteral("La cartella non esiste: ") + m_payload;
    case Kind::InvalidEnvFile:
        return QStringLiteral("File di ambiente non valido: ") + m_payload
               + QStringLiteral(". Usa un percorso relativo alla cartella del progetto, senza \"..\".");
    case Kind::AppNotFound:
        return QStringLiteral("Applicativo non trovato: ") + m_payload;
    case Kind::ReadFailed:
        return QStringLiteral("Impossibile leggere l'elenco degli applicativi: ") + m_payload;
    case Kind::WriteFailed:
        return QStringLiteral("Impossibile salvare l'elenco degli applicativi: ") + m_payload;
    case Kind::MissingName:
        return QStringLiteral("Il nome è obbligatorio.");
    case Kind::MissingCommand:
        return QStringLiteral("Il comando di avvio è obbligatorio.");
    case Kind::MissingFolder:
        return QStringLiteral("La cartella del progetto è obbligatoria.");
    }
    return {};
}
