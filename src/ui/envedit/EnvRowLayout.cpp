/*
 * Turns the application's fonts into row metrics, computes row heights by kind, and places a
 * rectangle for each part of a row. The constructor lays out one row from its Shape and leaves
 * every part that kind lacks as a default, empty QRect; the painter skips empty rectangles and
 * partAt never matches them. height and the constructor must agree: both use rowGap and
 * verticalPadding the same way, so the box of a row is its height minus the gap.
 */
#include "ui/envedit/EnvRowLayout.h"

#include "ui/style/ButtonPainter.h"
#include "ui/style/TextStyles.h"

#include <QFontMetrics>

namespace {

using RowKind = EnvTableModel::RowKind;

// The square may spill past the area when side is larger than the area.
QRect centredSquare(const QRect& area, int side)
{
    QRect square(0, 0, side, side);
    square.moveCenter(area.center());
    return square;
}

} // namespace

EnvRowMetrics EnvRowMetrics::current()
{
    EnvRowMetrics metrics;
    metrics.mono = TextStyles::monospaced(TextStyle::callout);
    metrics.caption = TextStyles::font(TextStyle::caption);
    metrics.captionMedium = TextStyles::font(TextStyle::caption, QFont::Medium);
    metrics.monoLineHeight = QFontMetrics(metrics.mono).height();
    metrics.captionLineHeight = QFontMetrics(metrics.caption).height();
    // A field is the mono line plus 8 px but never under 22: a 13 px line gives 22, a 17 px line
    // gives 25.
    metrics.fieldHeight = qMax(22, metrics.monoLineHeight + 8);
    // Button widths are measured from their real titles, so the layout keeps room for those labels
    // in the current font.
    const ButtonStyle small = ButtonStyle::glassTinted(std::nullopt, ControlSize::small);
    const QSize restore =
        ButtonPainter::sizeHint(small, {std::nullopt, QStringLiteral("Ripristina")});
    const QSize open =
        ButtonPainter::sizeHint(small, {std::nullopt, QStringLiteral("Apri nell'editor")});
    metrics.restoreWidth = restore.width();
    metrics.openInEditorWidth = open.width();
    // The height of both small buttons is taken from the restore button's size hint.
    metrics.buttonHeight = restore.height();
    return metrics;
}

// With fieldHeight 22 and captionLineHeight 16, an entry is 2×3 + 22 + 4 = 32 px, or 32 + 18 = 50
// px when it is a duplicate and carries the note line.
int EnvRowLayout::height(const EnvRowMetrics& metrics, RowKind kind, bool isDuplicate)
{
    switch (kind) {
    case RowKind::blank:
        return blankHeight + rowGap;
    case RowKind::comment:
        return metrics.captionLineHeight + 2 + rowGap;
    case RowKind::unparsed:
        // An unparsed row is never shorter than its icon.
        return qMax(metrics.monoLineHeight, iconSide) + 2 + rowGap;
    case RowKind::multiline:
        return 2 * verticalPadding + qMax(metrics.fieldHeight, metrics.buttonHeight) + rowGap;
    case RowKind::entry:
        return 2 * verticalPadding + metrics.fieldHeight
               + (isDuplicate ? metrics.captionLineHeight + 2 : 0) + rowGap;
    case RowKind::addition:
        return 2 * verticalPadding + metrics.fieldHeight + rowGap;
    }
    // Reached only for a value outside the enum; such a row keeps just its gap.
    return rowGap;
}

EnvRowLayout::Shape EnvRowLayout::shapeOf(const EnvTableModel& model, int row)
{
    return {model.kind(row), model.isSensitive(row), model.isMarkedDeleted(row),
            model.duplicateOfLine(row).has_value()};
}

EnvRowLayout::EnvRowLayout(const EnvRowMetrics& metrics, const QRect& rowRect,
                           const Shape& rowShape)
    : shape(rowShape)
    , box(rowRect.adjusted(0, 0, 0, -rowGap))
{
    const RowKind kind = shape.kind;
    // Every kind except blank lays out inside this horizontally padded area.
    const QRect inner = box.adjusted(horizontalPadding, 0, -horizontalPadding, 0);
    switch (kind) {
    case RowKind::blank:
        // A blank row has no parts, so all its rectangles stay empty.
        return;
    case RowKind::comment:
        text = inner;
        return;
    case RowKind::unparsed:
        // The icon takes a 14 px column, and the text starts 6 px after it.
        unknownIcon = QRect(inner.left(), inner.top(), iconSide, inner.height());
        text = inner.adjusted(iconSide + 6, 0, 0, 0);
        return;
    case RowKind::multiline: {
        const QRect line = inner.adjusted(0, verticalPadding, 0, -verticalPadding);
        key = QRect(line.left(), line.top(), keyWidth, line.height());
        lockIcon = QRect(key.right() + 1 + columnGap, line.top(), iconSide, line.height());
        openInEditor = QRect(line.right() + 1 - metrics.openInEditorWidth, line.top(),
                             metrics.openInEditorWidth, line.height());
        // The second step centres the button vertically at its own height and keeps its
        // right-aligned left edge.
        openInEditor =
            QRect(openInEditor.left(), line.top() + (line.height() - metrics.buttonHeight) / 2,
                  openInEditor.width(), metrics.buttonHeight);
        // The summary runs from 6 px after the lock icon to columnGap before the button; on a
        // narrow row its width can be zero or negative, and drawText then draws nothing.
        text = QRect(lockIcon.right() + 1 + 6, line.top(),
                     openInEditor.left() - columnGap - (lockIcon.right() + 1 + 6), line.height());
        return;
    }
    case RowKind::entry:
    case RowKind::addition: {
        const QRect line(inner.left(), inner.top() + verticalPadding, inner.width(),
                         metrics.fieldHeight);
        key = QRect(line.left(), line.top(), keyWidth, line.height());
        // The trailing controls take the same room on every row, so the value fields line up;
        // only "Ripristina" is wider.
        const int trailing = 2 * iconButtonSide + 4;
        // The trailing slots take 2 × 22 + 4 = 48 px on every entry and addition, even when a slot
        // stays empty.
        const QRect controls(line.right() + 1 - trailing, line.top(), trailing, line.height());
        const QRect first(controls.left(), controls.top(), iconButtonSide, controls.height());
        const QRect second(first.right() + 1 + 4, controls.top(), iconButtonSide,
                           controls.height());
        int fieldEnd = controls.left() - 6;
        if (kind == RowKind::addition) {
            // An addition uses only the second slot, so its remove button sits where markDeleted
            // would be.
            removeAddition = centredSquare(second, iconButtonSide);
        } else if (shape.isMarkedDeleted) {
            // A deleted entry trades the icon slots for a Ripristina button as wide as its label,
            // right-aligned and centred vertically; the value field then ends 6 px before it.
            restore = QRect(line.right() + 1 - metrics.restoreWidth,
                            line.top() + (line.height() - metrics.buttonHeight) / 2,
                            metrics.restoreWidth, metrics.buttonHeight);
            fieldEnd = restore.left() - 6;
        } else {
            // Reveal appears only on sensitive rows, while markDeleted takes the second slot on
            // every live entry.
            if (shape.isSensitive)
                reveal = centredSquare(first, iconButtonSide);
            markDeleted = centredSquare(second, iconButtonSide);
        }
        const int fieldStart = key.right() + 1 + columnGap;
        // qMax keeps the width at 0 when the row is too narrow for a value field.
        valueField = QRect(fieldStart, line.top(), qMax(0, fieldEnd - fieldStart), line.height());
        // The note sits 2 px below the field, inside the extra height that height adds for
        // duplicates.
        if (kind == RowKind::entry && shape.isDuplicate)
            note =
                QRect(line.left(), line.bottom() + 1 + 2, line.width(), metrics.captionLineHeight);
        return;
    }
    }
}

QRect EnvRowLayout::rect(EnvRowPart part) const
{
    switch (part) {
    case EnvRowPart::none:
        return {};
    case EnvRowPart::valueField:
        return valueField;
    case EnvRowPart::reveal:
        return reveal;
    case EnvRowPart::markDeleted:
        return markDeleted;
    case EnvRowPart::restore:
        return restore;
    case EnvRowPart::removeAddition:
        return removeAddition;
    case EnvRowPart::openInEditor:
        return openInEditor;
    case EnvRowPart::lockIcon:
        return lockIcon;
    case EnvRowPart::unknownIcon:
        return unknownIcon;
    case EnvRowPart::commentText:
        return text;
    }
    return {};
}

EnvRowPart EnvRowLayout::partAt(const QPoint& point) const
{
    // A comment row answers only with its text area.
    if (shape.kind == RowKind::comment)
        return text.contains(point) ? EnvRowPart::commentText : EnvRowPart::none;
    // The first part whose rectangle holds the point wins. commentText is not in the list, so the
    // text areas of unparsed and multiline rows answer none.
    for (const EnvRowPart part :
         {EnvRowPart::valueField, EnvRowPart::reveal, EnvRowPart::markDeleted, EnvRowPart::restore,
          EnvRowPart::removeAddition, EnvRowPart::openInEditor, EnvRowPart::lockIcon,
          EnvRowPart::unknownIcon}) {
        if (rect(part).contains(point))
            return part;
    }
    return EnvRowPart::none;
}
