#pragma once

#include <QString>
#include <QStringView>

#include <utility>

// A piece of text that may share the buffer of the whole file it was read from, so that the
// lines of a parsed document cost no allocation of their own. Copies share the buffer too, and
// keep it alive: a piece stays valid however long it outlives its document.
class EnvText
{
public:
    EnvText() = default;
    // Text of its own (an edited line, a test's expectation).
    EnvText(QString text)
        : m_size(text.size())
        , m_buffer(std::move(text))
    {
    }
    // The range [begin, begin + size) of a shared buffer.
    EnvText(const QString& buffer, qsizetype begin, qsizetype size)
        : m_begin(begin)
        , m_size(size)
        , m_buffer(buffer)
    {
    }

    [[nodiscard]] QStringView view() const { return QStringView(m_buffer).sliced(m_begin, m_size); }
    [[nodiscard]] QString toString() const { return view().toString(); }
    [[nodiscard]] qsizetype size() const { return m_size; }

    friend bool operator==(const EnvText& a, const EnvText& b) { return a.view() == b.view(); }

private:
    qsizetype m_begin = 0;
    qsizetype m_size = 0;
    QString m_buffer;
};
