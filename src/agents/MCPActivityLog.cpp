#include "agents/MCPActivityLog.h"

#include "core/JSONFile.h"
#include "core/PosixIO.h"
#include "core/ReferenceDate.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <cmath>

namespace {

QByteArray encoded(const MCPActivityLog::Entry& entry)
{
    return QJsonDocument(entry.toJSON()).toJson(QJsonDocument::Compact);
}

// A failed write changes nothing the user sees: the list in memory stays right and the next
// change writes the whole file again. The log names the user's apps and what agents did with
// them: only the user may read it.
void writeEntries(const QString& path, const QList<QByteArray>& entries)
{
    // Made owner-only when its temporary file is created, not after; a mode opened up by hand
    // is narrowed again.
    const mode_t mode = PosixIO::existingMode(path).value_or(0600) & 0600;
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return;
    static_cast<void>(PosixIO::replaceAtomically(path, '[' + entries.join(',') + ']', mode));
}

// Absent and null both mean none; any other non-text value is a fault.
bool readOptionalText(const QJsonObject& object, const QString& key, std::optional<QString>& field)
{
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull())
        return true;
    if (!value.isString())
        return false;
    field = value.toString();
    return true;
}

} // namespace

QJsonObject MCPActivityLog::Entry::toJSON() const
{
    QJsonObject object{
        {QStringLiteral("id"), id.toString(QUuid::WithoutBraces).toUpper()},
        {QStringLiteral("date"), ReferenceDate::toSeconds(date)},
        {QStringLiteral("client"), client},
        {QStringLiteral("tool"), tool},
        {QStringLiteral("outcome"), outcomeName(outcome)},
    };
    if (app)
        object.insert(QStringLiteral("app"), *app);
    if (message)
        object.insert(QStringLiteral("message"), *message);
    return object;
}

std::optional<MCPActivityLog::Entry> MCPActivityLog::Entry::fromJSON(const QJsonValue& value)
{
    const QJsonObject object = value.toObject();
    const QJsonValue id = object.value(QStringLiteral("id"));
    const QJsonValue date = object.value(QStringLiteral("date"));
    const QJsonValue client = object.value(QStringLiteral("client"));
    const QJsonValue tool = object.value(QStringLiteral("tool"));
    if (!value.isObject() || !id.isString() || id.toString().size() != 36 || !date.isDouble()
        || !std::isfinite(date.toDouble()) || !client.isString() || !tool.isString())
        return std::nullopt;
    const QUuid uuid = QUuid::fromString(id.toString());
    const auto outcome = outcomeFromName(object.value(QStringLiteral("outcome")).toString());
    if (uuid.isNull() || !outcome)
        return std::nullopt;
    Entry entry{uuid,
                ReferenceDate::fromSeconds(date.toDouble()),
                client.toString(),
                tool.toString(),
                std::nullopt,
                *outcome,
                std::nullopt};
    if (!readOptionalText(object, QStringLiteral("app"), entry.app)
        || !readOptionalText(object, QStringLiteral("message"), entry.message))
        return std::nullopt;
    return entry;
}

MCPActivityLog::MCPActivityLog(std::optional<QString> filePath, QObject* parent)
    : QObject(parent)
    , m_filePath(std::move(filePath))
{
    connect(&m_write, &QFutureWatcher<void>::finished, this, &MCPActivityLog::writeFinished);
}

MCPActivityLog::~MCPActivityLog()
{
    flush();
}

void MCPActivityLog::load()
{
    if (!m_filePath)
        return;
    QList<Entry> loaded;
    const auto bytes = JSONFile::readAll(*m_filePath);
    QJsonParseError error;
    const QJsonDocument document =
        bytes ? QJsonDocument::fromJson(*bytes, &error) : QJsonDocument();
    if (bytes && error.error == QJsonParseError::NoError && document.isArray()) {
        for (const QJsonValue& element : document.array()) {
            const auto entry = Entry::fromJSON(element);
            if (!entry) {
                loaded.clear();
                break;
            }
            loaded.append(*entry);
        }
    }
    if (loaded == m_entries)
        return;
    m_entries = loaded;
    m_encoded.clear();
    for (const Entry& entry : std::as_const(m_entries))
        m_encoded.append(encoded(entry));
    Q_EMIT entriesChanged();
}

void MCPActivityLog::record(const Entry& entry)
{
    m_entries.append(entry);
    m_encoded.append(encoded(entry));
    if (m_entries.size() > maxEntries) {
        m_entries.remove(0, m_entries.size() - maxEntries);
        m_encoded.remove(0, m_encoded.size() - maxEntries);
    }
    save();
    Q_EMIT entriesChanged();
}

void MCPActivityLog::clear()
{
    const bool hadEntries = !m_entries.isEmpty();
    m_entries.clear();
    m_encoded.clear();
    save();
    if (hadEntries)
        Q_EMIT entriesChanged();
}

void MCPActivityLog::save()
{
    if (!m_filePath)
        return;
    if (m_writing)
        m_saveAgain = true;
    else
        startWrite();
}

void MCPActivityLog::startWrite()
{
    m_writing = true;
    m_saveAgain = false;
    m_write.setFuture(QtConcurrent::run(&writeEntries, *m_filePath, m_encoded));
}

void MCPActivityLog::writeFinished()
{
    // flush() may have waited for this write already.
    if (!m_writing)
        return;
    m_writing = false;
    if (m_saveAgain)
        startWrite();
}

void MCPActivityLog::flush()
{
    if (m_writing)
        m_write.waitForFinished();
    m_writing = false;
    if (m_saveAgain && m_filePath) {
        m_saveAgain = false;
        writeEntries(*m_filePath, m_encoded);
    }
}

QStringList MCPActivityLog::clients() const
{
    QStringList names;
    for (const Entry& entry : m_entries)
        names.append(entry.client);
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}

QString MCPActivityLog::outcomeName(Outcome outcome)
{
    switch (outcome) {
    case Outcome::failed:
        return QStringLiteral("failed");
    case Outcome::denied:
        return QStringLiteral("denied");
    case Outcome::succeeded:
        break;
    }
    return QStringLiteral("succeeded");
}

std::optional<MCPActivityLog::Outcome> MCPActivityLog::outcomeFromName(const QString& name)
{
    if (name == QLatin1String("succeeded"))
        return Outcome::succeeded;
    if (name == QLatin1String("failed"))
        return Outcome::failed;
    if (name == QLatin1String("denied"))
        return Outcome::denied;
    return std::nullopt;
}
