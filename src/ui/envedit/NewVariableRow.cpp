/*
 * Builds the row that adds a variable: a key field, a value field, the "Aggiungi" button and a
 * message label, laid out in the table's column metrics. refresh is the single place that turns
 * the key and the session's answer into the button's state and the message. setSession ties the
 * row to one EnvEditorModel and re-runs refresh whenever that model changes, and add hands the
 * trimmed key and the raw value to the session. The row keeps only one piece of state of its own:
 * the last failure to add.
 */
#include "ui/envedit/NewVariableRow.h"

#include "env/EnvEditorModel.h"
#include "ui/components/StyledButton.h"
#include "ui/envedit/EnvRowLayout.h"
#include "ui/style/TextLook.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

NewVariableRow::NewVariableRow(QWidget* parent)
    : QWidget(parent)
    , m_key(new QLineEdit(this))
    , m_value(new QLineEdit(this))
    , m_add(new StyledButton(ButtonStyle::glassTinted(std::nullopt, ControlSize::small), this))
    , m_message(new QLabel(this))
{
    setObjectName(QStringLiteral("newVariableRow"));
    m_key->setObjectName(QStringLiteral("newVariableKey"));
    m_key->setAccessibleName(QStringLiteral("Nuova variabile"));
    m_key->setPlaceholderText(QStringLiteral("NUOVA_VARIABILE"));
    m_key->setFixedWidth(EnvRowLayout::keyWidth);
    m_value->setObjectName(QStringLiteral("newVariableValue"));
    m_value->setAccessibleName(QStringLiteral("Valore"));
    m_value->setPlaceholderText(QStringLiteral("valore"));
    m_add->setObjectName(QStringLiteral("addVariableButton"));
    m_add->setText(QStringLiteral("Aggiungi"));
    m_add->setSymbol(Symbol::plus);
    m_message->setObjectName(QStringLiteral("newVariableMessage"));
    m_message->setWordWrap(true);
    m_message->setTextInteractionFlags(Qt::TextSelectableByMouse);
    for (QLineEdit* field : {m_key, m_value})
        TextLook{.style = TextStyle::callout, .monospaced = true}.follow(field);
    TextLook{.style = TextStyle::caption, .color = PaletteRole::stop}.follow(m_message);

    auto* fields = new QHBoxLayout;
    fields->setContentsMargins(0, 0, 0, 0);
    fields->setSpacing(EnvRowLayout::columnGap);
    fields->addWidget(m_key);
    fields->addWidget(m_value, 1);
    fields->addWidget(m_add);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(EnvRowLayout::horizontalPadding, 0, EnvRowLayout::horizontalPadding,
                               0);
    column->setSpacing(4);
    column->addLayout(fields);
    column->addWidget(m_message);

    // Only the key decides whether adding is possible, so the value's edits need no refresh.
    connect(m_key, &QLineEdit::textChanged, this, &NewVariableRow::refresh);
    // Return in the key goes on to the value; Return in the value adds.
    connect(m_key, &QLineEdit::returnPressed, m_value, qOverload<>(&QWidget::setFocus));
    connect(m_value, &QLineEdit::returnPressed, this, &NewVariableRow::add);
    connect(m_add, &QAbstractButton::clicked, this, &NewVariableRow::add);
    // Sets the starting state: with no session yet the button is disabled and the message hidden.
    refresh();
}

void NewVariableRow::setSession(EnvEditorModel* session)
{
    // Giving the same session again returns early, so text already typed is kept.
    if (session == m_session)
        return;
    disconnect(m_sessionConnection);
    m_session = session;
    // The old failure goes first, so the refresh that clearing the key triggers no longer shows
    // it.
    m_addError.reset();
    m_key->clear();
    m_value->clear();
    // A key is refused or taken again as lines are marked, restored, saved or reloaded.
    if (session)
        m_sessionConnection =
            connect(session, &EnvEditorModel::changed, this, &NewVariableRow::refresh);
    refresh();
}

std::optional<QString> NewVariableRow::keyProblem() const
{
    const QString key = m_key->text().trimmed();
    // A blank key is not a problem to report, only a reason to keep the button disabled; a session
    // that has been destroyed counts as none because m_session is a QPointer.
    if (key.isEmpty() || !m_session)
        return std::nullopt;
    if (const auto valid = m_session->validateNewKey(key); !valid)
        return valid.error().description();
    return std::nullopt;
}

void NewVariableRow::refresh()
{
    const std::optional<QString> problem = keyProblem();
    m_add->setEnabled(m_session && !m_key->text().trimmed().isEmpty() && !problem);
    // The key's refusal wins over an earlier add failure; that failure stays shown until an add
    // succeeds or the session changes.
    const QString text = problem.value_or(m_addError.value_or(QString()));
    m_message->setText(text);
    m_message->setVisible(!text.isEmpty());
}

void NewVariableRow::add()
{
    const QString key = m_key->text().trimmed();
    // Checked again because add is public and Return in the value reaches it even while the button
    // is disabled.
    if (!m_session || key.isEmpty() || keyProblem())
        return;
    // The key is trimmed but the value goes as typed, spaces included.
    const auto added = m_session->addVariable(key, m_value->text());
    if (!added) {
        m_addError = added.error().description();
        refresh();
        return;
    }
    m_addError.reset();
    m_key->clear();
    m_value->clear();
    refresh();
    // Focus goes back to the key for the next variable, and added is emitted only after the row
    // has been reset.
    m_key->setFocus(Qt::OtherFocusReason);
    Q_EMIT this->added(*added);
}
