/*
 * Connects the table view to the row geometry in EnvRowLayout and the drawing in EnvRowPainter.
 * Painting, tooltips and editor placement each build an EnvRowLayout from the cached metrics and
 * the model's current row shape. Row heights go through EnvRowLayout::height with the same
 * metrics. Editors are made for comment, entry and addition rows. Value editors push every edit
 * back through commitData, and setModelData writes valueRole only when the text differs. Metrics
 * are captured at construction, so refreshMetrics must be called after the fonts change.
 */
#include "ui/envedit/EnvRowDelegate.h"

#include "ui/components/RowButtons.h"
#include "ui/envedit/EnvTableModel.h"
#include "ui/envedit/EnvValueEditor.h"
#include "ui/style/Glass.h"
#include "ui/style/Palette.h"

#include <QPainter>

namespace {

using RowKind = EnvTableModel::RowKind;

// The narrowest a row is laid out: the key column and a usable value field.
constexpr int minimumRowWidth = EnvRowLayout::keyWidth + 180;
// QLineEdit keeps this much of its own before its text.
constexpr int lineEditMargin = 2;

// A read-only field over a comment, so that its text can be selected and copied.
QLineEdit* commentField(QWidget* parent, const EnvRowMetrics& metrics)
{
    auto* field = new QLineEdit(parent);
    field->setObjectName(QStringLiteral("commentText"));
    field->setReadOnly(true);
    field->setFrame(false);
    field->setFont(metrics.captionMedium);
    QPalette colours = field->palette();
    // A transparent base and no frame let the field lie over the painted comment, so the row looks
    // the same but its text becomes selectable.
    colours.setColor(QPalette::Base, Qt::transparent);
    colours.setColor(QPalette::Text, Palette::secondaryText(colours));
    field->setPalette(colours);
    return field;
}

} // namespace

EnvRowDelegate::EnvRowDelegate(const EnvTableModel& model, QObject* parent)
    : QStyledItemDelegate(parent)
    , m_model(model)
    , m_metrics(EnvRowMetrics::current())
{}

void EnvRowDelegate::refreshMetrics()
{
    m_metrics = EnvRowMetrics::current();
}

int EnvRowDelegate::rowHeight(int row) const
{
    // Height depends on the kind and, for an entry, on whether it needs the extra note line of a
    // duplicate.
    return EnvRowLayout::height(m_metrics, m_model.kind(row),
                                m_model.duplicateOfLine(row).has_value());
}

EnvRowLayout EnvRowDelegate::layout(const QRect& rowRect, int row) const
{
    // The layout is rebuilt from the model on each call, so a change in a row's kind or flags
    // shows on the next paint with no cache to clear.
    return {m_metrics, rowRect, EnvRowLayout::shapeOf(m_model, row)};
}

void EnvRowDelegate::setRowButtons(const RowButtons* buttons)
{
    m_buttons = buttons;
}

QString EnvRowDelegate::toolTip(int row, EnvRowPart part) const
{
    switch (part) {
    case EnvRowPart::reveal:
        // The tip names what a click would do: hide when the value is revealed, show otherwise.
        return m_model.isRevealed(row) ? QStringLiteral("Nascondi") : QStringLiteral("Mostra");
    case EnvRowPart::markDeleted:
        return QStringLiteral("Elimina");
    case EnvRowPart::removeAddition:
        return QStringLiteral("Rimuovi");
    case EnvRowPart::lockIcon:
        return QStringLiteral("Valore su più righe: in sola lettura");
    default:
        break;
    }
    // Parts without their own tip fall back to a tip for the whole row, chosen by kind.
    switch (m_model.kind(row)) {
    case RowKind::unparsed:
        return QStringLiteral("Riga non riconosciuta: resta invariata.");
    case RowKind::addition:
        return QStringLiteral("Nuova variabile: verrà aggiunta in fondo al file al salvataggio");
    default:
        return {};
    }
}

void EnvRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                           const QModelIndex& index) const
{
    const int row = index.row();
    const EnvRowLayout rowLayout = layout(option.rect, row);
    // Saving and restoring keeps the antialiasing hint set for the focus fill from leaking into
    // later painting.
    painter->save();
    // The row the keyboard is on, while the table has the focus.
    if (option.state.testFlag(QStyle::State_HasFocus) && rowLayout.shape.kind != RowKind::blank) {
        painter->setRenderHint(QPainter::Antialiasing);
        painter->fillPath(Glass::roundedRect(QRectF(rowLayout.box), 8),
                          Palette::withAlpha(option.palette.color(QPalette::Highlight), 0.10));
    }
    EnvRowPainter::Pointer pointer;
    // m_buttons is a QPointer, so once the RowButtons is destroyed this test fails and rows draw
    // with no hover or press.
    if (m_buttons)
        pointer = {m_buttons->hovered<EnvRowPart>(index), m_buttons->down<EnvRowPart>(index)};
    EnvRowPainter::paintRow(*painter, rowLayout, m_model, row, m_metrics, option.palette, pointer);
    painter->restore();
}

QSize EnvRowDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const
{
    // The width is a floor of the key column plus a value field, 210 + 180 = 390 px; the height
    // follows the row's kind.
    return {minimumRowWidth, rowHeight(index.row())};
}

QWidget* EnvRowDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                      const QModelIndex& index) const
{
    switch (m_model.kind(index.row())) {
    case RowKind::comment:
        return commentField(parent, m_metrics);
    case RowKind::entry:
    case RowKind::addition: {
        auto* editor = new EnvValueEditor(parent);
        // Every keystroke reaches the session, as a bound field does.
        connect(editor, &QLineEdit::textEdited, this,
                [this, editor] { Q_EMIT const_cast<EnvRowDelegate*>(this)->commitData(editor); });
        return editor;
    }
    // Blank, unparsed and multiline rows get no editor.
    default:
        return nullptr;
    }
}

void EnvRowDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    const int row = index.row();
    auto* field = qobject_cast<QLineEdit*>(editor);
    // Editors that are not a QLineEdit are left untouched.
    if (!field)
        return;
    if (auto* valueEditor = qobject_cast<EnvValueEditor*>(editor)) {
        // The mask follows the model's sensitive and revealed flags on every refresh, so toggling
        // reveal updates an open editor; setMasked is called only when the state changes.
        const bool masked = m_model.isSensitive(row) && !m_model.isRevealed(row);
        if (valueEditor->isMasked() != masked)
            valueEditor->setMasked(masked);
    }
    // A comment field shows the raw line, and a value editor shows the value.
    const QString text = m_model.kind(row) == RowKind::comment ? m_model.lineText(row).toString()
                                                               : m_model.value(row);
    // Setting the same text again would move the cursor to the end while the user types.
    if (field->text() != text)
        field->setText(text);
}

void EnvRowDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                  const QModelIndex& index) const
{
    auto* valueEditor = qobject_cast<EnvValueEditor*>(editor);
    // Comment fields are not EnvValueEditor, so they never write back; unchanged text skips
    // setData.
    if (valueEditor && model->data(index, EnvTableModel::valueRole) != valueEditor->text())
        model->setData(index, valueEditor->text(), EnvTableModel::valueRole);
}

void EnvRowDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                          const QModelIndex& index) const
{
    const EnvRowLayout rowLayout = layout(option.rect, index.row());
    // A comment field is widened to the left by QLineEdit's own margin, so its text lands where
    // the painted text was.
    if (rowLayout.shape.kind == RowKind::comment)
        editor->setGeometry(rowLayout.text.adjusted(-lineEditMargin, 0, 0, 0));
    else
        editor->setGeometry(rowLayout.valueField);
}
