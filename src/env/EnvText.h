#pragma once

#include <QExplicitlySharedDataPointer>
#include <QSharedData>
#include <QString>
#include <QStringView>

#include <limits>
#include <utility>

// A piece of text that may share the buffer of the whole file it was read from, so that the
// lines of a parsed document cost no allocation of their own. Copies share the buffer too, and
// keep it alive: a piece stays valid however long it outlives its document. A piece takes 16
// bytes, as a large document holds one per line: a pointer and two 32-bit offsets; a range that
// does not fit them gets a buffer of its own.
class EnvText
{
public:
    EnvText() = default;
    // Text of its own (an edited line, a test's expectation, or a whole file to take pieces of).
    EnvText(QString text)
    {
        if (!text.isEmpty())
            m_buffer = new Buffer(std::move(text));
    }

    // The range [begin, begin + size) of this text, sharing its buffer.
    [[nodiscard]] EnvText sliced(qsizetype begin, qsizetype size) const
    {
        const qsizetype absolute = m_begin + begin;
        if (absolute > maxOffset || size > maxOffset)
            return EnvText(QStringView(m_buffer->text).sliced(absolute, size).toString());
        EnvText piece;
        if (size > 0) {
            piece.m_buffer = m_buffer;
            piece.m_begin = static_cast<qint32>(absolute);
            piece.m_size = static_cast<qint32>(size);
        }
        return piece;
    }

    [[nodiscard]] QStringView view() const
    {
        if (!m_buffer)
            return {};
        const QStringView buffer(m_buffer->text);
        return m_size == wholeBuffer ? buffer : buffer.sliced(m_begin, m_size);
    }
    [[nodiscard]] QString toString() const { return view().toString(); }
    [[nodiscard]] qsizetype size() const { return view().size(); }

    friend bool operator==(const EnvText& a, const EnvText& b) { return a.view() == b.view(); }

private:
    struct Buffer : QSharedData
    {
        explicit Buffer(QString whole)
            : text(std::move(whole))
        {}
        const QString text;
    };
    static constexpr qsizetype maxOffset = std::numeric_limits<qint32>::max();
    // The size of a piece that is its whole buffer, which may be longer than 32 bits hold.
    static constexpr qint32 wholeBuffer = -1;

    QExplicitlySharedDataPointer<const Buffer> m_buffer;
    qint32 m_begin = 0;
    qint32 m_size = wholeBuffer;
};
