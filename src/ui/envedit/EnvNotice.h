#pragma once

#include "ui/style/Palette.h"
#include "ui/style/Symbol.h"
#include "ui/style/TextStyles.h"

#include <QWidget>

#include <optional>

class QLabel;

// A line of text with its symbol before it, both in one colour of the palette (the symbol alone
// when the text should keep the desktop's colour): the editor's conflict notice and load error.
class EnvNotice : public QWidget
{
    Q_OBJECT

public:
    EnvNotice(Symbol symbol, PaletteRole symbolColor, std::optional<PaletteRole> textColor,
              TextStyle textStyle, QWidget* parent = nullptr);

    void setText(const QString& text);
    [[nodiscard]] QString text() const;
    [[nodiscard]] QLabel& label() const { return *m_text; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void restyle();

    QLabel* m_icon;
    QLabel* m_text;
    Symbol m_symbol;
    PaletteRole m_symbolColor;
    std::optional<PaletteRole> m_textColor;
    TextStyle m_textStyle;
};
