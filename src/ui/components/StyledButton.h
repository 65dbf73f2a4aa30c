#pragma once

#include "ui/style/ButtonPainter.h"
#include "ui/style/ButtonStyle.h"

#include <QAbstractButton>

#include <optional>

class QTimer;
class QVariantAnimation;

// A push button in one of the application's button styles, with an optional symbol before its
// text and a spinner in place of the symbol while busy.
class StyledButton : public QAbstractButton
{
    Q_OBJECT

public:
    explicit StyledButton(ButtonStyle style, QWidget* parent = nullptr);

    [[nodiscard]] const ButtonStyle& buttonStyle() const { return m_style; }
    void setButtonStyle(const ButtonStyle& style);

    [[nodiscard]] std::optional<Symbol> symbol() const { return m_content.symbol; }
    void setSymbol(std::optional<Symbol> symbol);

    [[nodiscard]] bool isBusy() const { return m_content.busy; }
    void setBusy(bool busy);

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    [[nodiscard]] bool hitButton(const QPoint& pos) const override;
    bool event(QEvent* event) override;
    void changeEvent(QEvent* event) override;

    // What the button shows, for subclasses that add to it.
    [[nodiscard]] ButtonPainter::Content content() const;
    void setMenuIndicator(bool shown);

private:
    void animatePress(bool down);

    ButtonStyle m_style;
    ButtonPainter::Content m_content;
    qreal m_pressed = 0;
    QVariantAnimation* m_pressAnimation;
    QTimer* m_spinnerTimer;
};
