#pragma once

#include "core/Prompter.h"
#include "ui/UIContext.h"

#include <QPointer>
#include <QWidget>

#include <memory>

class QLabel;
class QToolButton;
class QVBoxLayout;
class StyledButton;

// The panel that a click on the tray icon opens beside it, 340 wide: every app with its status,
// name, open button and run toggle, then "Ferma tutto", "Apri Orvane Deploy" and "Esci da Orvane
// Deploy". A popup: it closes when the user clicks elsewhere or picks an app, and is gone then.
class TrayPanel : public QWidget
{
    Q_OBJECT

public:
    static constexpr int panelWidth = 340;
    static constexpr int padding = 14;

    TrayPanel(const UIContext& context, std::shared_ptr<Prompter> prompter,
              QWidget* parent = nullptr);

    // Places the panel beside the icon's rectangle (below it when the icon is at the top of the
    // screen, above it otherwise), inside the screen; the cursor stands for an unknown rectangle.
    void popUpBeside(const QRect& iconGeometry);

    // "Orvane Deploy", or "Orvane Deploy, 2 app attive".
    [[nodiscard]] static QString accessibleLabel(int activeCount);

Q_SIGNALS:
    void quitRequested();

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void rebuildRows();
    void refreshCount(int activeCount);
    void restyle();

    UIContext m_context;
    std::shared_ptr<Prompter> m_prompter;
    QLabel* m_title;
    QLabel* m_count;
    QVBoxLayout* m_rows;
    QLabel* m_empty;
    StyledButton* m_stopAll;
    StyledButton* m_openMain;
    QToolButton* m_quit;
};
