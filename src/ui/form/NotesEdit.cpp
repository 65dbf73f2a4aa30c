/*
 * Keeps a fixed height that fits the shown line count, bounded to three through six lines.
 * fitHeight recounts the lines after a text change, a font change or a resize. Both size hints
 * report the stored height, so layouts follow the box as it grows.
 */
#include "ui/form/NotesEdit.h"

#include <QEvent>
#include <QTextBlock>
#include <QTextLayout>

NotesEdit::NotesEdit(QWidget* parent)
    : QPlainTextEdit(parent)
{
    // Tab moves focus to the next field instead of inserting a tab character.
    setTabChangesFocus(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(this, &QPlainTextEdit::textChanged, this, &NotesEdit::fitHeight);
    fitHeight();
}

int NotesEdit::heightFor(int lines) const
{
    const int frame = 2 * frameWidth();
    // contentsMargins() already include the frame, which is added separately, so the frame is
    // subtracted to avoid counting it twice.
    const QMargins margins =
        contentsMargins() - QMargins(frameWidth(), frameWidth(), frameWidth(), frameWidth());
    // For example, 3 lines at a spacing of 16, a frame of 1 on each side, no extra margins and a
    // document margin of 4 give 48 + 2 + 8 = 58.
    return lines * fontMetrics().lineSpacing() + frame + margins.top() + margins.bottom()
           + 2 * qRound(document()->documentMargin());
}

QSize NotesEdit::sizeHint() const
{
    return {QPlainTextEdit::sizeHint().width(), m_height};
}

QSize NotesEdit::minimumSizeHint() const
{
    return {QPlainTextEdit::minimumSizeHint().width(), m_height};
}

void NotesEdit::changeEvent(QEvent* event)
{
    QPlainTextEdit::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        fitHeight();
}

void NotesEdit::resizeEvent(QResizeEvent* event)
{
    QPlainTextEdit::resizeEvent(event);
    // A new width wraps the text differently.
    fitHeight();
}

void NotesEdit::fitHeight()
{
    // Lines as shown, wrapped lines included; the layout of each block is up to date once the
    // text changed.
    int lines = 0;
    // Counting stops once it passes maximumLines, because the result is capped there anyway.
    for (QTextBlock block = document()->begin(); block.isValid() && lines <= maximumLines;
         block = block.next())
        lines += qMax(1, block.layout() ? block.layout()->lineCount() : 1);
    const int height = heightFor(qBound(minimumLines, lines, maximumLines));
    // An unchanged height returns here, so the resize caused by setFixedHeight does not set the
    // height again.
    if (height == m_height)
        return;
    m_height = height;
    setFixedHeight(height);
    updateGeometry();
}
