#include "core/RunningRegistry.h"

#include "core/JSONFile.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QtDebug>

RunningRegistry::RunningRegistry(QString filePath)
    : m_filePath(std::move(filePath))
{}

QList<RunningRecord> RunningRegistry::load() const
{
    const auto bytes = JSONFile::readAll(m_filePath);
    if (!bytes)
        return {};
    const QJsonDocument document = QJsonDocument::fromJson(*bytes);
    if (!document.isArray())
        return {};
    QList<RunningRecord> records;
    for (const QJsonValue& value : document.array()) {
        auto record = RunningRecord::fromJSON(value.toObject());
        // One bad record makes the whole file undecodable, as for any other damage.
        if (!value.isObject() || !record)
            return {};
        records.append(std::move(*record));
    }
    return records;
}

void RunningRegistry::save(const QList<RunningRecord>& records) const
{
    QJsonArray array;
    for (const RunningRecord& record : records)
        array.append(record.toJSON());
    if (const auto written = JSONFile::writeAtomically(m_filePath, JSONFile::formatSorted(array));
        !written)
        qWarning().noquote() << "Cannot write" << m_filePath << ":" << written.error();
}

void RunningRegistry::add(const RunningRecord& record) const
{
    QList<RunningRecord> records = load();
    records.removeIf([&](const RunningRecord& existing) { return existing.appID == record.appID; });
    records.append(record);
    save(records);
}

void RunningRegistry::remove(const QString& appID) const
{
    QList<RunningRecord> records = load();
    if (records.removeIf([&](const RunningRecord& existing) { return existing.appID == appID; })
        > 0)
        save(records);
}

void RunningRegistry::removeRecords(const QList<RunningRecord>& listed) const
{
    QList<RunningRecord> records = load();
    records.removeIf([&](const RunningRecord& existing) { return listed.contains(existing); });
    save(records);
}
