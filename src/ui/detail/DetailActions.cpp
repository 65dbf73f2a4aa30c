/*
 * Builds the detail pane's action bar from QActions, each paired with a StyledButton. A click
 * triggers the action, and the action's enabled state drives its button, so callers change only
 * the actions. Buttons go into the row in creation order, with the stopping spinner after restart
 * and a stretch at the end; the open button arrives later through setOpenButton and is inserted at
 * the spinner's position. setStatus, setOpenButton and setCanOpen together decide which actions
 * are enabled.
 */
#include "ui/detail/DetailActions.h"

#include "ui/components/OpenInBrowserButton.h"
#include "ui/components/ProgressSpinner.h"
#include "ui/components/StyledButton.h"

#include <QAction>
#include <QHBoxLayout>

DetailActions::DetailActions(QWidget* parent)
    : QWidget(parent)
    , m_layout(new QHBoxLayout(this))
    , m_start(makeAction(QStringLiteral("Avvia"), QStringLiteral("startAction"),
                         QKeySequence(Qt::CTRL | Qt::Key_R)))
    , m_stop(makeAction(QStringLiteral("Arresta"), QStringLiteral("stopAction"),
                        QKeySequence(Qt::CTRL | Qt::Key_Period)))
    , m_restart(makeAction(QStringLiteral("Riavvia"), QStringLiteral("restartAction"),
                           QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_R)))
    , m_open(makeAction(QStringLiteral("Apri"), QStringLiteral("openAction"),
                        QKeySequence(Qt::CTRL | Qt::Key_O)))
    , m_edit(makeAction(QStringLiteral("Modifica…"), QStringLiteral("editAction"), {}))
    , m_delete(makeAction(QStringLiteral("Elimina…"), QStringLiteral("deleteAction"), {}))
    , m_spinner(new ProgressSpinner(16, this))
{
    setObjectName(QStringLiteral("detailActions"));
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(8);
    // The order of these calls is the order of the buttons from left to right.
    makeButton(m_start, ButtonStyle::solidAction(PaletteRole::go, PaletteRole::onGo), Symbol::play,
               QStringLiteral("startButton"));
    makeButton(m_stop, ButtonStyle::glassTinted(PaletteRole::stop), Symbol::stop,
               QStringLiteral("stopButton"));
    makeButton(m_restart, ButtonStyle::glassTinted(std::nullopt), Symbol::restart,
               QStringLiteral("restartButton"));
    m_spinner->setObjectName(QStringLiteral("stoppingSpinner"));
    m_spinner->hide();
    m_layout->addWidget(m_spinner);
    makeButton(m_edit, ButtonStyle::glassTinted(std::nullopt), Symbol::sliders,
               QStringLiteral("editButton"));
    makeButton(m_delete, ButtonStyle::glassTinted(PaletteRole::stop), Symbol::trash,
               QStringLiteral("deleteButton"));
    m_layout->addStretch();
    // Open stays disabled until both an open button and a URL are present.
    m_open->setEnabled(false);
    // Starts in the stopped state: start enabled, stop and restart disabled, spinner hidden.
    setStatus(AppProcess::Status::stopped());
}

QAction* DetailActions::makeAction(const QString& text, const QString& objectName,
                                   const QKeySequence& keys)
{
    auto* action = new QAction(text, this);
    action->setObjectName(objectName);
    // Actions without keys get no shortcut and keep their default tooltip; the others show the key
    // in native form, for example "Avvia (Ctrl+R)".
    if (!keys.isEmpty()) {
        action->setShortcut(keys);
        action->setShortcutContext(Qt::WindowShortcut);
        action->setToolTip(text + QStringLiteral(" (") + keys.toString(QKeySequence::NativeText)
                           + QLatin1Char(')'));
    }
    // The action has to be added to this widget for its window shortcut to fire.
    addAction(action);
    return action;
}

StyledButton* DetailActions::makeButton(QAction* action, const ButtonStyle& style, Symbol symbol,
                                        const QString& objectName)
{
    auto* button = new StyledButton(style, this);
    button->setObjectName(objectName);
    button->setText(action->text());
    button->setSymbol(symbol);
    button->setToolTip(action->toolTip());
    button->setAccessibleName(action->text());
    button->setFocusPolicy(Qt::StrongFocus);
    // Enabled state flows one way, from action to button; the initial value is copied by hand
    // because enabledChanged fires only on a change.
    connect(button, &QAbstractButton::clicked, action, &QAction::trigger);
    connect(action, &QAction::enabledChanged, button, &QWidget::setEnabled);
    button->setEnabled(action->isEnabled());
    m_layout->addWidget(button);
    return button;
}

void DetailActions::setStatus(AppProcess::Status status)
{
    const bool running = status.kind == AppProcess::Status::Kind::running;
    m_start->setEnabled(!status.isActive());
    m_stop->setEnabled(running);
    m_restart->setEnabled(running);
    m_spinner->setVisible(status.kind == AppProcess::Status::Kind::stopping);
}

void DetailActions::setOpenButton(OpenInBrowserButton* button)
{
    // Passing the current button again is a no-op, so it is not deleted under the caller.
    if (button == m_openButton)
        return;
    // The bar owns the open button: any previous one is deleted here.
    delete m_openButton;
    m_openButton = button;
    if (button) {
        button->setObjectName(QStringLiteral("openButton"));
        // After restart and the spinner, before the stretch.
        m_layout->insertWidget(m_layout->indexOf(m_spinner), button);
    } else {
        // With no button the action is disabled, so Ctrl+O does nothing.
        m_open->setEnabled(false);
    }
}

void DetailActions::setCanOpen(bool canOpen)
{
    // Both are needed: a URL and a button to open it with.
    m_open->setEnabled(canOpen && m_openButton);
}
