#include "ui/dialogs/MessageBoxPrompter.h"

#include "ui/style/Icons.h"
#include "ui/style/Palette.h"
#include "ui/style/TextStyles.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

#include <algorithm>

namespace {

constexpr int iconSize = 40;
// Wide enough that a sentence or two reads in a few lines rather than a narrow column.
constexpr int textWidth = 380;

// A message box that a question may leave without a button: Escape and closing the window
// finish it with none clicked, whatever its buttons are (a plain QMessageBox ignores both unless
// one of its buttons cancels).
class PromptBox : public QMessageBox
{
public:
    using QMessageBox::QMessageBox;

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        if (event->matches(QKeySequence::Cancel)) {
            done(QDialog::Rejected);
            return;
        }
        QMessageBox::keyPressEvent(event);
    }

    void closeEvent(QCloseEvent* event) override
    {
        event->accept();
        if (isVisible())
            done(QDialog::Rejected);
    }
};

} // namespace

MessageBoxPrompter::MessageBoxPrompter(std::function<QWidget*()> host, QObject* parent)
    : QObject(parent)
    , m_host(std::move(host))
{}

MessageBoxPrompter::~MessageBoxPrompter()
{
    // Every waiting question ends dismissed.
    for (QMessageBox* box : openBoxes())
        delete box;
}

QMessageBox* MessageBoxPrompter::makeBox(const Prompt& prompt, QWidget* parent)
{
    auto* box = new PromptBox(parent);
    box->setObjectName(QStringLiteral("promptBox"));
    // Our own picture, so that the questions look the same with or without an icon theme.
    box->setIconPixmap(
        Icons::pixmap(Symbol::warning, iconSize, box->devicePixelRatioF(),
                      Palette::color(PaletteRole::warning, QApplication::palette())));
    box->setWindowTitle(QApplication::applicationDisplayName());
    box->setTextFormat(Qt::PlainText);
    box->setText(prompt.message);
    box->setInformativeText(prompt.informativeText);
    // The question itself reads as a heading over its explanation.
    if (auto* message = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label")))
        message->setFont(TextStyles::font(TextStyle::headline));
    if (auto* grid = qobject_cast<QGridLayout*>(box->layout()))
        grid->addItem(new QSpacerItem(textWidth, 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                      grid->rowCount(), 0, 1, grid->columnCount());
    for (qsizetype i = 0; i < prompt.buttons.size(); ++i) {
        // In the order the question gives them; the destructive one is drawn apart as the desktop
        // places such buttons.
        QPushButton* added = box->addButton(prompt.buttons.at(i), prompt.destructiveButton == i
                                                                      ? QMessageBox::DestructiveRole
                                                                      : QMessageBox::ActionRole);
        added->setProperty(indexProperty, static_cast<qlonglong>(i));
        added->setObjectName(QStringLiteral("promptButton%1").arg(i));
        if (i == prompt.defaultButton)
            box->setDefaultButton(added);
    }
    return box;
}

PromptAnswer MessageBoxPrompter::answerOf(const QMessageBox* box)
{
    const QAbstractButton* clicked = box->clickedButton();
    if (!clicked)
        return std::nullopt;
    const QVariant index = clicked->property(indexProperty);
    return index.isValid() ? PromptAnswer(index.toLongLong()) : std::nullopt;
}

QWidget* MessageBoxPrompter::windowFor(const Prompt& prompt) const
{
    if (prompt.window) {
        auto* widget = qobject_cast<QWidget*>(prompt.window.data());
        if (!widget)
            return nullptr;
        // Asked from a passing surface with no lasting window behind it (the tray's panel): a
        // question about no window in particular.
        if (QWidget* window = lastingWindow(widget))
            return window->isVisible() ? window : nullptr;
    }
    QWidget* host = m_host ? lastingWindow(m_host()) : nullptr;
    return host && host->isVisible() ? host : nullptr;
}

QWidget* MessageBoxPrompter::lastingWindow(QWidget* widget)
{
    // A popup, a tool panel or a tooltip closes as soon as another window takes the focus, the
    // question's own box included, and a box made its child would go with it as if dismissed.
    const auto lasts = [](const QWidget* window) {
        const Qt::WindowType type = window->windowType();
        return type == Qt::Window || type == Qt::Dialog || type == Qt::Sheet;
    };
    QWidget* window = widget ? widget->window() : nullptr;
    while (window && !lasts(window))
        window = window->parentWidget() ? window->parentWidget()->window() : nullptr;
    return window;
}

QCoro::Task<PromptAnswer> MessageBoxPrompter::ask(const Prompt& prompt)
{
    QWidget* window = windowFor(prompt);
    QMessageBox* box = makeBox(prompt, window);
    box->setWindowModality(window ? Qt::WindowModal : Qt::ApplicationModal);
    const auto waiting = std::make_shared<Waiting>();
    m_open.append({box, &prompt, waiting});
    connect(box, &QMessageBox::finished, this, [this, box] { finish(box, answerOf(box), true); });
    connect(box, &QObject::destroyed, this, [this, box] { finish(box, std::nullopt, false); });
    // open() would make any box window-modal.
    if (window)
        box->open();
    else
        box->show();
    Q_EMIT asked(box);

    struct Awaiter
    {
        // Plain: the frame's own reference keeps it alive.
        Waiting* waiting;
        bool await_ready() const noexcept { return waiting->answer.has_value(); }
        void await_suspend(std::coroutine_handle<> waiter) noexcept { waiting->waiter = waiter; }
        void await_resume() const noexcept {}
    };
    co_await Awaiter{waiting.get()};
    co_return *waiting->answer;
}

void MessageBoxPrompter::finish(QMessageBox* box, PromptAnswer answer, bool deleteBox)
{
    const auto open = std::find_if(m_open.begin(), m_open.end(),
                                   [box](const OpenBox& item) { return item.box == box; });
    if (open == m_open.end())
        return;
    const std::shared_ptr<Waiting> waiting = open->waiting;
    m_open.erase(open);
    disconnect(box, nullptr, this, nullptr);
    if (deleteBox)
        box->deleteLater();
    waiting->answer = answer;
    if (waiting->waiter)
        waiting->waiter.resume();
}

void MessageBoxPrompter::dismiss(const Prompt& prompt)
{
    QList<QMessageBox*> boxes;
    for (const OpenBox& item : std::as_const(m_open)) {
        if (item.prompt == &prompt)
            boxes.append(item.box);
    }
    for (QMessageBox* box : boxes)
        finish(box, std::nullopt, true);
}

QList<QMessageBox*> MessageBoxPrompter::openBoxes() const
{
    QList<QMessageBox*> result;
    for (const OpenBox& item : m_open)
        result.append(item.box);
    return result;
}
