#pragma once

#include "ui/style/Palette.h"
#include "ui/style/Symbol.h"
#include "ui/style/TextStyles.h"

#include <QWidget>

#include <optional>

class QLabel;

// A line of text in a text style and a colour, optionally after a symbol: the small print under a
// setting or a form field, a notice with its warning sign, a hint with its icon. The text wraps
// (a long path wraps anywhere rather than widening its window) and is in the secondary text
// colour, the primary one or a colour of the palette; the symbol takes the text's colour or one of
// its own, and stands as tall as the text's capitals or as a line of a larger style. It follows a
// change of appearance or of the desktop's font, and is named for assistive technology by its
// text.
class CaptionLabel : public QWidget
{
    Q_OBJECT

public:
    explicit CaptionLabel(const QString& text = {}, QWidget* parent = nullptr);

    [[nodiscard]] QString text() const;
    void setText(const QString& text);
    // None: the secondary text colour.
    [[nodiscard]] std::optional<PaletteRole> role() const { return m_role; }
    void setRole(std::optional<PaletteRole> role);
    // The primary text colour instead of the secondary one (when no role is set).
    void setPrimary(bool primary);
    void setTextStyle(TextStyle style, bool monospaced = false,
                      QFont::Weight weight = QFont::Normal);
    // Lets the user select and copy the text.
    void setSelectable(bool selectable);

    void setSymbol(std::optional<Symbol> symbol);
    // The symbol's own colour (none: the text's).
    void setSymbolRole(std::optional<PaletteRole> role);
    // The symbol as tall as a line of this style rather than as the text's capitals.
    void setSymbolStyle(std::optional<TextStyle> style);
    // The room between the symbol and the text.
    void setSymbolGap(int gap);

    [[nodiscard]] QLabel* label() const { return m_text; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void restyle();

    QLabel* m_icon;
    QLabel* m_text;
    std::optional<PaletteRole> m_role;
    std::optional<Symbol> m_symbol;
    std::optional<PaletteRole> m_symbolRole;
    std::optional<TextStyle> m_symbolStyle;
    TextStyle m_style = TextStyle::caption;
    bool m_monospaced = false;
    bool m_primary = false;
    QFont::Weight m_weight = QFont::Normal;
};
