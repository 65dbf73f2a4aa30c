#pragma once

#include "ui/style/Symbol.h"

#include <QWidget>

#include <optional>

class QLabel;

// The title of a section: subheadline, semibold, in the secondary text colour, with its symbol
// before it when given.
class SectionLabel : public QWidget
{
    Q_OBJECT

public:
    explicit SectionLabel(const QString& title, std::optional<Symbol> symbol = std::nullopt,
                          QWidget* parent = nullptr);

    [[nodiscard]] QString title() const;

private:
    void restyleIcon();

    QLabel* m_icon = nullptr;
    QLabel* m_title;
    std::optional<Symbol> m_symbol;
};
