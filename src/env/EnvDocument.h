#pragma once

#include "env/EnvEditError.h"
#include "env/EnvLine.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>

#include <expected>
#include <optional>

// One .env file in memory, split into logical lines that keep every byte, so that a document
// renders back to exactly what was read and an edit touches only its own line. A plain value:
// copy it, edit the copy, render it; a failed edit leaves the document as it was.
class EnvDocument
{
public:
    struct Line
    {
        EnvLine content;
        EnvLineEnding lineEnding = EnvLineEnding::none;
        bool operator==(const Line&) const = default;
    };

    // The document of a file that does not exist yet: no lines, no BOM, LF endings.
    EnvDocument() = default;
    [[nodiscard]] static EnvDocument empty() { return {}; }

    // Never fails: what is not understood is kept as an unparsed line.
    [[nodiscard]] static EnvDocument parse(const QString& text);
    // Refuses bytes that are not strictly UTF-8 (overlong forms, surrogates, code points beyond
    // U+10FFFF, truncated sequences) with notUTF8, so that such a file is never rewritten.
    [[nodiscard]] static std::expected<EnvDocument, EnvEditError>
    parseData(const QByteArray& bytes);

    [[nodiscard]] const QList<Line>& lines() const { return m_lines; }
    [[nodiscard]] bool hasBOM() const { return m_hasBOM; }
    // The ending of the first line that has one (LF when none has), used for added lines.
    [[nodiscard]] EnvLineEnding lineEnding() const { return m_lineEnding; }

    [[nodiscard]] QString render() const;
    [[nodiscard]] QByteArray renderData() const;

    // Key to decoded value over entries and multiline values; the first definition wins.
    [[nodiscard]] QMap<QString, QString> values() const;

    [[nodiscard]] std::expected<void, EnvEditError> setValue(qsizetype index, const QString& value);
    [[nodiscard]] std::expected<void, EnvEditError> addVariable(const QString& key,
                                                                const QString& value);
    [[nodiscard]] std::expected<void, EnvEditError> removeEntry(qsizetype index);

    // The first entry or multiline value with exactly this key.
    [[nodiscard]] std::optional<qsizetype> firstIndex(QStringView key) const;
    // For a later definition of a key, the index of its first definition.
    [[nodiscard]] std::optional<qsizetype> duplicateOf(qsizetype index) const;
    // The 1-based physical line on which logical line `index` starts.
    [[nodiscard]] qsizetype physicalLineNumber(qsizetype index) const;

    bool operator==(const EnvDocument&) const = default;

private:
    // The lines of a copied document stay shared with the original until the first edit, which
    // copies them here into memory mapped in one go, as parsing does.
    void detachLines();

    QList<Line> m_lines;
    bool m_hasBOM = false;
    EnvLineEnding m_lineEnding = EnvLineEnding::lf;
};

// The key of an entry or a multiline value; none for other lines.
[[nodiscard]] std::optional<QStringView> lineKey(const EnvLine& line);
