#include "ui/envedit/EnvValueEditor.h"

#include "ui/envedit/EnvRowPainter.h"
#include "ui/style/TextStyles.h"

#include <QPainter>

namespace {

// QLineEdit keeps this much of its own between its text margins and the text.
constexpr int lineEditMargin = 2;

} // namespace

EnvValueEditor::EnvValueEditor(QWidget* parent)
    : QLineEdit(parent)
{
    setObjectName(QStringLiteral("valueField"));
    setAccessibleName(QStringLiteral("Valore"));
    setFrame(false);
    setFont(TextStyles::monospaced(TextStyle::callout));
    const int inset = EnvRowPainter::fieldTextInset - lineEditMargin;
    setTextMargins(inset, 0, inset, 0);
    // The field's own fill is painted below; the line edit's base would hide it.
    QPalette clear = palette();
    clear.setColor(QPalette::Base, Qt::transparent);
    setPalette(clear);
    setAutoFillBackground(false);
    setMasked(false);
}

void EnvValueEditor::setMasked(bool masked)
{
    setEchoMode(masked ? QLineEdit::Password : QLineEdit::Normal);
    setPlaceholderText(masked ? QString() : QStringLiteral("vuoto"));
}

void EnvValueEditor::paintEvent(QPaintEvent* event)
{
    {
        QPainter painter(this);
        EnvRowPainter::paintField(painter, rect(), palette());
    }
    QLineEdit::paintEvent(event);
}
