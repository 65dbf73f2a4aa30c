#pragma once

#include "core/Prompter.h"
#include "ui/UIContext.h"

#include <QPointer>
#include <QRect>
#include <QWidget>

#include <memory>

class QLabel;
class QToolButton;
class StyledButton;
class TrayPanelRows;

// The panel that a click on the tray icon opens beside it, 340 wide: every app with its status,
// name, open button and run toggle, then "Ferma tutto", "Apri Orvane Deploy" and "Esci da Orvane
// Deploy". It closes when another window takes the focus, on Escape, or when the user picks an
// app, and is gone then. A frameless tool window rather than a popup: Qt leaves popups out of the
// accessibility tree, and a popup would take with it any window made its child. Never taller
// than its screen: past that the rows scroll between the header and the footer.
class TrayPanel : public QWidget
{
    Q_OBJECT

public:
    static constexpr int panelWidth = 340;
    static constexpr int padding = 14;
    // Kept free at the screen's edges: the panel reads as one attached to the icon, not as a
    // window filling the screen's height.
    static constexpr int screenMargin = 16;

    TrayPanel(const UIContext& context, std::shared_ptr<Prompter> prompter,
              QWidget* parent = nullptr);

    // Places the panel beside the icon's rectangle (below it when the icon is at the top of the
    // screen, above it otherwise), inside the screen, shows it and gives it the focus; the cursor
    // stands for an unknown rectangle.
    void popUpBeside(const QRect& iconGeometry);

    // "Orvane Deploy", or "Orvane Deploy, 2 app attive".
    [[nodiscard]] static QString accessibleLabel(int activeCount);

Q_SIGNALS:
    void quitRequested();

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void rowsChanged();
    void chainFocus();
    void place();
    void fitHeight(int limit);
    void refreshCount(int activeCount);

    UIContext m_context;
    std::shared_ptr<Prompter> m_prompter;
    QRect m_anchor;
    QLabel* m_title;
    QLabel* m_count;
    TrayPanelRows* m_rows;
    QLabel* m_empty;
    StyledButton* m_stopAll;
    StyledButton* m_openMain;
    QToolButton* m_quit;
};
