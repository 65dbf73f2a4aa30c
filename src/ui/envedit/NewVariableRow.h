#pragma once

#include <QPointer>
#include <QUuid>
#include <QWidget>

#include <optional>

class EnvEditorModel;
class QLabel;
class QLineEdit;
class StyledButton;

// The last row of the .env table: a key and a value to add as a new variable, with the key
// checked as it is typed ("Aggiungi" is offered only for a key the session would take), the
// reason shown under the row, and Return in the value adding it.
class NewVariableRow : public QWidget
{
    Q_OBJECT

public:
    explicit NewVariableRow(QWidget* parent = nullptr);

    // The session to add to; a new one starts the row afresh.
    void setSession(EnvEditorModel* session);

    [[nodiscard]] QLineEdit& keyField() const { return *m_key; }
    [[nodiscard]] QLineEdit& valueField() const { return *m_value; }
    [[nodiscard]] StyledButton& addButton() const { return *m_add; }
    // The key's problem, or the last failure to add; hidden when there is none.
    [[nodiscard]] QLabel& message() const { return *m_message; }

    // What "Aggiungi" and Return in the value do: nothing while the key is empty or refused.
    void add();

Q_SIGNALS:
    void added(const QUuid& id);

private:
    // The key's refusal, when it is not empty and the session refuses it.
    [[nodiscard]] std::optional<QString> keyProblem() const;
    void refresh();

    QPointer<EnvEditorModel> m_session;
    QMetaObject::Connection m_sessionConnection;
    QLineEdit* m_key;
    QLineEdit* m_value;
    StyledButton* m_add;
    QLabel* m_message;
    std::optional<QString> m_addError;
};
