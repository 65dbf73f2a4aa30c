#pragma once

#include "env/EnvSyntax.h"
#include "env/EnvText.h"

#include <QString>
#include <QStringView>

#include <optional>

// One variable on one physical line. The line's text is kept whole and the fields are ranges of
// it, so that a parsed line costs no string of its own and renders with one append. The fields, in
// order, cover the line without gap or overlap: indent, exportPrefix, key, separator, the opening
// quote, rawValue, the closing quote, trailing.
class EnvEntry
{
public:
    // A new entry written from its fields (no original text).
    EnvEntry(QStringView indent, QStringView exportPrefix, QStringView key, QStringView separator,
             EnvQuote quote, QStringView rawValue, QStringView trailing);

    // The entry on a physical line, or none when the line is not an entry.
    [[nodiscard]] static std::optional<EnvEntry> parse(EnvText line);

    [[nodiscard]] QString indent() const { return field(0, m_exportStart); }
    [[nodiscard]] QString exportPrefix() const { return field(m_exportStart, m_keyStart); }
    [[nodiscard]] QString key() const { return field(m_keyStart, m_keyEnd); }
    [[nodiscard]] QStringView keyView() const
    {
        return m_text.view().sliced(m_keyStart, m_keyEnd - m_keyStart);
    }
    [[nodiscard]] QString separator() const { return field(m_keyEnd, m_separatorEnd); }
    [[nodiscard]] EnvQuote quote() const { return m_quote; }
    [[nodiscard]] QString rawValue() const { return field(m_valueStart, m_valueEnd); }
    [[nodiscard]] QString trailing() const { return field(m_trailingStart, m_text.size()); }
    // The physical line as read; none once the entry was changed.
    [[nodiscard]] std::optional<QString> originalText() const;
    // The decoded value: escapes decoded for double quotes, the raw value otherwise.
    [[nodiscard]] QString value() const;
    // A quoted value whose closing quote was not on its line.
    [[nodiscard]] bool isOpen() const { return m_open; }

    // What this entry renders to: the original text, or the fields joined.
    [[nodiscard]] QStringView text() const { return m_text.view(); }

    // The same entry with another value, no longer tied to the text that was read.
    [[nodiscard]] EnvEntry withValue(const EncodedEnvValue& value) const;

    bool operator==(const EnvEntry&) const = default;

private:
    EnvEntry() = default;
    [[nodiscard]] QString field(qsizetype from, qsizetype to) const
    {
        return m_text.view().sliced(from, to - from).toString();
    }

    // Offsets into m_text, 32 bits wide to keep the many entries of a large file small; a line
    // too long for them is never parsed as an entry.
    EnvText m_text;
    qint32 m_exportStart = 0;
    qint32 m_keyStart = 0;
    qint32 m_keyEnd = 0;
    qint32 m_separatorEnd = 0;
    qint32 m_valueStart = 0;
    qint32 m_valueEnd = 0;
    qint32 m_trailingStart = 0;
    EnvQuote m_quote = EnvQuote::none;
    bool m_original = false;
    bool m_open = false;
};
