#include "env/EnvDefinitions.h"

#include "env/EnvDiscovery.h"
#include "env/EnvDocument.h"
#include "env/EnvFileBytes.h"

QList<std::pair<QString, QString>> envDefinitions(const AppEntry& app)
{
    QList<std::pair<QString, QString>> definitions;
    for (const QString& path : envFilePaths(app)) {
        const auto bytes = EnvFileBytes::read(path);
        if (!bytes)
            continue;
        const auto document = EnvDocument::parseData(*bytes);
        if (!document)
            continue;
        for (const EnvDocument::Line& line : document->lines()) {
            if (const auto* entry = std::get_if<EnvEntry>(&line.content))
                definitions.append({entry->key(), entry->value()});
            else if (const auto* multiline = std::get_if<EnvMultiline>(&line.content))
                definitions.append({multiline->key, multiline->value});
        }
    }
    return definitions;
}
