/*
 * Draws one table row from a ready EnvRowLayout, choosing a helper by the row's kind for comments,
 * unparsed lines, multiline values, entries and additions. Text is cut to displayedCharacters, has
 * its tabs turned into spaces, and is elided on the right to fit its rectangle. Hover and press
 * arrive through Pointer and change only the look of the part they name. Helpers save and restore
 * the painter, so opacity and render hints stay within the row.
 */
#include "ui/envedit/EnvRowPainter.h"

#include "ui/envedit/EnvTableModel.h"
#include "ui/style/ButtonPainter.h"
#include "ui/style/Glass.h"
#include "ui/style/Icons.h"
#include "ui/style/Palette.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QPalette>
#include <QStyle>

namespace {

using RowKind = EnvTableModel::RowKind;

// A deleted sensitive value shows this fixed run of bullets rather than one bullet per character.
const QString maskedDeletedValue = QStringLiteral("••••••••");
constexpr qreal deletedOpacity = 0.6;
constexpr qreal outlineRadius = 8;
constexpr qreal outlineWidth = 1.5;
constexpr qreal fieldRadius = 6;
constexpr int iconButtonGlyph = 15;

// Values are cut to displayedCharacters before any measuring or eliding, which bounds the work
// spent on a very long line.
QString shown(QStringView text)
{
    return text.left(EnvRowPainter::displayedCharacters).toString();
}

void drawText(QPainter& painter, const QRect& rect, const QFont& font, const QColor& color,
              QStringView text, bool struckOut = false)
{
    // Rectangles squeezed to zero or negative width draw nothing.
    if (rect.width() <= 0)
        return;
    QFont drawn = font;
    drawn.setStrikeOut(struckOut);
    painter.setFont(drawn);
    painter.setPen(color);
    const QFontMetrics metrics(drawn);
    // Tabs and line breaks would break the single line a row shows.
    QString line = shown(text);
    line.replace(u'\t', u' ');
    // ElideRight ends text that is too long with an ellipsis at the rectangle's width.
    painter.drawText(rect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     metrics.elidedText(line, Qt::ElideRight, rect.width()));
}

QColor primary(const QPalette& palette)
{
    return palette.color(QPalette::WindowText);
}

void paintIconButton(QPainter& painter, const QRect& rect, Symbol symbol, const QPalette& palette,
                     EnvRowPart part, const EnvRowPainter::Pointer& pointer)
{
    if (rect.isEmpty())
        return;
    // A hovered button gets a faint rounded fill of the text colour at 7%, deepening to 14% while
    // it is held down.
    if (pointer.hovered == part) {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(
            Glass::roundedRect(QRectF(rect), 5),
            Palette::withAlpha(primary(palette), pointer.pressed == part ? 0.14 : 0.07));
    }
    // On hover the glyph turns from the secondary to the primary text colour.
    const QColor glyph =
        pointer.hovered == part ? primary(palette) : Palette::secondaryText(palette);
    QRect square(0, 0, iconButtonGlyph, iconButtonGlyph);
    square.moveCenter(rect.center());
    Icons::paint(painter, QRectF(square), symbol, glyph);
}

void paintGlassButton(QPainter& painter, const QRect& rect, const QString& title,
                      const QPalette& palette, EnvRowPart part,
                      const EnvRowPainter::Pointer& pointer)
{
    ButtonPainter::State state;
    state.hovered = pointer.hovered == part;
    // ButtonPainter takes pressed as a number; the part held down passes 1, and every other part
    // 0.
    state.pressed = pointer.pressed == part ? 1 : 0;
    ButtonPainter::paint(painter, rect, ButtonStyle::glassTinted(std::nullopt, ControlSize::small),
                         state, {std::nullopt, title}, palette);
}

void paintIcon(QPainter& painter, const QRect& area, Symbol symbol, const QColor& color)
{
    QRect square(0, 0, EnvRowLayout::iconSide, EnvRowLayout::iconSide);
    square.moveCenter(area.center());
    Icons::paint(painter, QRectF(square), symbol, color);
}

void paintOutline(QPainter& painter, const QRect& box, const QPalette& palette)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Palette::color(PaletteRole::accent, palette), outlineWidth));
    // Moving in by half the stroke width keeps the 1.5 px outline, which is centred on its path,
    // wholly inside the box.
    const qreal inset = outlineWidth / 2;
    painter.drawPath(
        Glass::roundedRect(QRectF(box).adjusted(inset, inset, -inset, -inset), outlineRadius));
    painter.restore();
}

// The text of a value field: the value, its bullets, or the placeholder.
void paintFieldText(QPainter& painter, const QRect& field, const EnvRowMetrics& metrics,
                    const QPalette& palette, QStringView value, bool masked)
{
    const QRect text =
        field.adjusted(EnvRowPainter::fieldTextInset, 0, -EnvRowPainter::fieldTextInset, 0);
    if (masked)
        drawText(painter, text, metrics.mono, primary(palette),
                 EnvRowPainter::bullets(value.left(EnvRowPainter::displayedCharacters)));
    else if (value.isEmpty())
        drawText(painter, text, metrics.mono, palette.color(QPalette::PlaceholderText), u"vuoto");
    else
        drawText(painter, text, metrics.mono, primary(palette), value);
}

void paintEntry(QPainter& painter, const EnvRowLayout& layout, const EnvTableModel& model, int row,
                const EnvRowMetrics& metrics, const QPalette& palette,
                const EnvRowPainter::Pointer& pointer)
{
    const bool deleted = layout.shape.isMarkedDeleted;
    const bool sensitive = layout.shape.isSensitive;
    painter.save();
    // The opacity lasts until the restore below and fades the whole deleted row, its note
    // included.
    if (deleted)
        painter.setOpacity(deletedOpacity);
    // A duplicate key is drawn in the secondary colour, matching its "Ignorata" note.
    const QColor keyColor =
        layout.shape.isDuplicate ? Palette::secondaryText(palette) : primary(palette);
    drawText(painter, layout.key, metrics.mono, keyColor, model.key(row), deleted);

    const QString value = model.value(row);
    // A deleted row shows its value struck out, with no field or icon buttons; a sensitive one
    // shows fixed bullets whatever its reveal state.
    if (deleted) {
        drawText(painter, layout.valueField, metrics.mono, primary(palette),
                 sensitive ? QStringView(maskedDeletedValue) : QStringView(value), true);
        paintGlassButton(painter, layout.restore, QStringLiteral("Ripristina"), palette,
                         EnvRowPart::restore, pointer);
    } else {
        const bool masked = sensitive && !model.isRevealed(row);
        EnvRowPainter::paintField(painter, layout.valueField, palette);
        paintFieldText(painter, layout.valueField, metrics, palette, value, masked);
        if (sensitive)
            paintIconButton(painter, layout.reveal, masked ? Symbol::eye : Symbol::eyeSlash,
                            palette, EnvRowPart::reveal, pointer);
        paintIconButton(painter, layout.markDeleted, Symbol::minusCircle, palette,
                        EnvRowPart::markDeleted, pointer);
    }
    // The note names the line number the model returns; for example, 3 gives "Ignorata, duplicato
    // della riga 3".
    if (const auto first = model.duplicateOfLine(row))
        drawText(painter, layout.note, metrics.caption,
                 Palette::color(PaletteRole::warning, palette),
                 QStringLiteral("Ignorata, duplicato della riga %1").arg(*first));
    // Restoring before the outline keeps the edit outline at full opacity, and deleted rows get no
    // outline at all.
    painter.restore();
    if (model.hasEdit(row) && !deleted)
        paintOutline(painter, layout.box, palette);
}

void paintAddition(QPainter& painter, const EnvRowLayout& layout, const EnvTableModel& model,
                   int row, const EnvRowMetrics& metrics, const QPalette& palette,
                   const EnvRowPainter::Pointer& pointer)
{
    drawText(painter, layout.key, metrics.mono, primary(palette), model.key(row));
    EnvRowPainter::paintField(painter, layout.valueField, palette);
    paintFieldText(painter, layout.valueField, metrics, palette, model.value(row), false);
    paintIconButton(painter, layout.removeAddition, Symbol::xmarkCircle, palette,
                    EnvRowPart::removeAddition, pointer);
    // An addition is outlined without condition, while an entry is outlined only when hasEdit
    // holds.
    paintOutline(painter, layout.box, palette);
}

void paintMultiline(QPainter& painter, const EnvRowLayout& layout, const EnvTableModel& model,
                    int row, const EnvRowMetrics& metrics, const QPalette& palette,
                    const EnvRowPainter::Pointer& pointer)
{
    const QColor secondary = Palette::secondaryText(palette);
    drawText(painter, layout.key, metrics.mono, primary(palette), model.key(row));
    paintIcon(painter, layout.lockIcon, Symbol::lock, secondary);
    // A multiline value is not drawn in full; only a summary from its first non-blank line is
    // shown.
    drawText(painter, layout.text, metrics.mono, secondary,
             EnvRowPainter::multilineSummary(model.value(row)));
    paintGlassButton(painter, layout.openInEditor, QStringLiteral("Apri nell'editor"), palette,
                     EnvRowPart::openInEditor, pointer);
}

} // namespace

namespace EnvRowPainter {

void paintRow(QPainter& painter, const EnvRowLayout& layout, const EnvTableModel& model, int row,
              const EnvRowMetrics& metrics, const QPalette& palette, const Pointer& pointer)
{
    // The secondary colour is shared by comments and unparsed lines.
    const QColor secondary = Palette::secondaryText(palette);
    switch (layout.shape.kind) {
    case RowKind::blank:
        return;
    case RowKind::comment:
        drawText(painter, layout.text, metrics.captionMedium, secondary, model.lineText(row));
        return;
    case RowKind::unparsed:
        paintIcon(painter, layout.unknownIcon, Symbol::unknownLine, secondary);
        drawText(painter, layout.text, metrics.mono, secondary, model.lineText(row));
        return;
    case RowKind::multiline:
        paintMultiline(painter, layout, model, row, metrics, palette, pointer);
        return;
    case RowKind::entry:
        paintEntry(painter, layout, model, row, metrics, palette, pointer);
        return;
    case RowKind::addition:
        paintAddition(painter, layout, model, row, metrics, palette, pointer);
        return;
    }
}

void paintField(QPainter& painter, const QRect& rect, const QPalette& palette)
{
    if (rect.isEmpty())
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The desktop's faintest grey fill, a little stronger than its half so it reads on glass.
    const QColor grey(116, 116, 128);
    painter.fillPath(Glass::roundedRect(QRectF(rect), fieldRadius),
                     Palette::withAlpha(grey, Palette::isDark(palette) ? 0.16 : 0.09));
    painter.restore();
}

QString bullets(QStringView value)
{
    // The style's own password character is used, so the bullets match a masked QLineEdit.
    const QChar bullet(QApplication::style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter));
    // There is one bullet for each character of the view; for example, "abcde" gives 5.
    return QString(value.size(), bullet);
}

QString multilineSummary(QStringView value)
{
    // For example, a value of "\n  \nabc\ndef" skips the empty and whitespace-only lines and gives
    // "abc …"; a value with no non-blank line gives only " …".
    for (const QStringView line : value.tokenize(u'\n')) {
        if (!line.trimmed().isEmpty())
            return shown(line) + QStringLiteral(" …");
    }
    return QStringLiteral(" …");
}

} // namespace EnvRowPainter
