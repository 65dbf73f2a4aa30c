#pragma once

#include "ui/style/Symbol.h"

#include <QWidget>

class QLabel;

// The head of the app form: its symbol painted in the brand gradient and its title, both in the
// title-2 font, the title semibold. It follows a change of appearance.
class AppFormHeader : public QWidget
{
    Q_OBJECT

public:
    AppFormHeader(Symbol symbol, const QString& title, QWidget* parent = nullptr);

    [[nodiscard]] QString title() const;

private:
    void restyleIcon();

    Symbol m_symbol;
    QLabel* m_icon;
    QLabel* m_title;
};
