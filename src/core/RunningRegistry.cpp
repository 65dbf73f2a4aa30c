#include "core/RunningRegistry.h"

#include "core/JsonFile.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QtDebug>

RunningRegistry::RunningRegistry(QString filePath)
    : m_filePath(std::move(filePath))
{}

QList<RunningRecord> RunningRegistry::load() const
{
    const auto bytes = JsonFile::readAll(m_filePath);
    if (!bytes)
        return {};
    const QJsonDocument document = QJsonDocument::fromJson(*bytes);
    if (!document.isArray())
        return {};
    QList<RunningRecord> records;
    for (const QJsonValue& value : document.array()) {
        auto record = RunningRecord::fromJson(value.toObject());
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
        array.append(record.toJson());
    if (const auto written = JsonFile::writeAtomically(m_filePath, JsonFile::formatSorted(array)); !written)
        qWarning().noquote() << "Cannot write" << m_filePath << ":" << written.error();
}

void RunningRegistry::add(const RunningRecord& record) const
{
    QList<RunningRecord> records = load();
    records.removeIf([&](const RunningRecord& existing) { return existing.appId == record.appId; });
    records.append(record);
    save(records);
}

void RunningRegistry::remove(const QString& appId) const
{
    QList<RunningRecord> records = load();
    if (records.removeIf([&](const RunningRecord& existing) { return existing.appId == appId; }) > 0)
        save(records);
}

void RunningRegistry::removeRecords(const QList<RunningRecord>& listed) const
{
    QList<RunningRecord> records = load();
    records.removeIf([&](const RunningRecord& existing) { return listed.contains(existing); });
    save(records);
}
