#pragma once

#include "ui/style/Palette.h"
#include "ui/style/Symbol.h"
#include "ui/style/TextStyles.h"

#include <QWidget>

#include <optional>

class QLabel;

// A line of small print in a settings form: wrapped text in a text style, in the secondary text
// colour or a colour of the palette, optionally after a symbol in the same colour. It follows a
// change of appearance.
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
    void setSymbol(std::optional<Symbol> symbol);
    void setTextStyle(TextStyle style, bool monospaced = false,
                      QFont::Weight weight = QFont::Normal);
    // Lets the user select and copy the text.
    void setSelectable(bool selectable);

    [[nodiscard]] QLabel* label() const { return m_text; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void restyle();

    QLabel* m_icon;
    QLabel* m_text;
    std::optional<PaletteRole> m_role;
    std::optional<Symbol> m_symbol;
    TextStyle m_style = TextStyle::caption;
    bool m_monospaced = false;
    bool m_primary = false;
    QFont::Weight m_weight = QFont::Normal;
};
