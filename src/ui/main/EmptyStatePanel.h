#pragma once

#include "ui/style/Symbol.h"

#include <QWidget>

class QLabel;
class QPushButton;

// A panel that fills an empty place: a large symbol, a title, a description and, when given, one
// button. The symbol is drawn in the secondary text colour, or in the brand gradient.
class EmptyStatePanel : public QWidget
{
    Q_OBJECT

public:
    enum class SymbolFill
    {
        secondary,
        brandGradient
    };

    EmptyStatePanel(Symbol symbol, SymbolFill fill, QWidget* parent = nullptr);

    void setTitle(const QString& title);
    void setDescription(const QString& description);
    // A button under the description; its clicks are the panel's buttonClicked().
    void setButton(const QString& title);
    void setButtonEnabled(bool enabled);

    [[nodiscard]] QString title() const;
    [[nodiscard]] QString description() const;

Q_SIGNALS:
    void buttonClicked();

private:
    void restyleIcon();

    Symbol m_symbol;
    SymbolFill m_fill;
    QLabel* m_icon;
    QLabel* m_title;
    QLabel* m_description;
    QPushButton* m_button = nullptr;
};
