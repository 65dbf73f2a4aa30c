/*
 * Shows questions as message boxes and lets a coroutine await each answer without blocking the
 * event loop. ask builds a box with makeBox and records it with its tag in m_open. It wires both
 * the box's finished signal and its destruction to finish. finish drops the record, schedules a
 * finished box for deletion and emits answered. dismiss and the destructor end open questions from
 * outside, with noAnswer.
 */
#include "ui/dialogs/MessageBoxAsker.h"

#include "ui/style/Icons.h"
#include "ui/style/Palette.h"
#include "ui/style/TextStyles.h"

#include <QApplication>
#include <QCoro/QCoroSignal>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

#include <algorithm>

namespace {

constexpr int iconSize = 40;
// Wide enough that a sentence or two reads in a few lines rather than a narrow column.
constexpr int textWidth = 380;

// A value outside the three roles falls back to AcceptRole.
QMessageBox::ButtonRole roleOf(Question::Button::Role role)
{
    switch (role) {
    case Question::Button::Role::accept:
        return QMessageBox::AcceptRole;
    case Question::Button::Role::destructive:
        return QMessageBox::DestructiveRole;
    case Question::Button::Role::cancel:
        return QMessageBox::RejectRole;
    }
    return QMessageBox::AcceptRole;
}

// Our own pictures, so that the questions look the same with or without an icon theme.
QPixmap iconOf(Question::Icon icon, qreal devicePixelRatio)
{
    // Both icons are the warning symbol, coloured from the application palette at the time of
    // asking: the warning colour, or the stop colour for critical.
    const QPalette palette = QApplication::palette();
    switch (icon) {
    case Question::Icon::warning:
        return Icons::pixmap(Symbol::warning, iconSize, devicePixelRatio,
                             Palette::color(PaletteRole::warning, palette));
    case Question::Icon::critical:
        return Icons::pixmap(Symbol::warning, iconSize, devicePixelRatio,
                             Palette::color(PaletteRole::stop, palette));
    }
    return {};
}

} // namespace

MessageBoxAsker::MessageBoxAsker(std::function<QWidget*()> host, QObject* parent)
    : QObject(parent)
    , m_host(std::move(host))
{}

// Each deletion emits destroyed, whose handler calls finish with noAnswer. openBoxes returns a
// copy, so erasing from m_open does not disturb this loop.
MessageBoxAsker::~MessageBoxAsker()
{
    // Every waiting question ends with no answer.
    for (QMessageBox* box : openBoxes())
        delete box;
}

QMessageBox* MessageBoxAsker::makeBox(const Question& question, QWidget* parent)
{
    auto* box = new QMessageBox(parent);
    box->setObjectName(QStringLiteral("questionBox"));
    box->setIconPixmap(iconOf(question.icon, box->devicePixelRatioF()));
    box->setWindowTitle(QApplication::applicationDisplayName());
    box->setTextFormat(Qt::PlainText);
    box->setText(question.message);
    box->setInformativeText(question.informativeText);
    // The question itself reads as a heading over its explanation.
    if (auto* message = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label")))
        message->setFont(TextStyles::font(TextStyle::headline));
    // A fixed spacer across a new bottom row gives the text a minimum width of textWidth, so it
    // wraps at about 380 pixels instead of a narrow column.
    if (auto* grid = qobject_cast<QGridLayout*>(box->layout()))
        grid->addItem(new QSpacerItem(textWidth, 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                      grid->rowCount(), 0, 1, grid->columnCount());
    for (qsizetype i = 0; i < question.buttons.size(); ++i) {
        const Question::Button& button = question.buttons.at(i);
        QPushButton* added = box->addButton(button.title, roleOf(button.role));
        // The box orders its buttons the way the desktop does: each keeps its own index.
        added->setProperty(indexProperty, static_cast<int>(i));
        added->setObjectName(QStringLiteral("questionButton%1").arg(i));
        if (i == question.defaultButton)
            box->setDefaultButton(added);
        // Without a cancel button no escape button is set here; with several, the last one wins.
        if (button.role == Question::Button::Role::cancel)
            box->setEscapeButton(added);
    }
    return box;
}

int MessageBoxAsker::answerOf(const QMessageBox* box)
{
    const QAbstractButton* clicked = box->clickedButton();
    if (!clicked)
        return noAnswer;
    const QVariant index = clicked->property(indexProperty);
    return index.isValid() ? index.toInt() : noAnswer;
}

QCoro::Task<int> MessageBoxAsker::ask(Question question)
{
    // The host is asked again for each question, so a window shown or hidden since the last
    // question counts.
    QWidget* host = m_host ? m_host() : nullptr;
    const bool onWindow = host && host->isVisible();
    QMessageBox* box = makeBox(question, onWindow ? host->window() : nullptr);
    box->setWindowModality(onWindow ? Qt::WindowModal : Qt::ApplicationModal);
    m_open.append({box, question.tag});
    // A finished box holds the clicked button. The destroyed handler covers a box deleted some
    // other way, which has no answer to read.
    connect(box, &QMessageBox::finished, this, [this, box] { finish(box, answerOf(box), true); });
    connect(box, &QObject::destroyed, this, [this, box] { finish(box, noAnswer, false); });
    // open() would make any box window-modal.
    if (onWindow)
        box->open();
    else
        box->show();
    Q_EMIT asked(box);

    const QMessageBox* const mine = box;
    // Every ask awaits the same answered signal. With two boxes open, answering the second resumes
    // both, and the first ask loops back to waiting.
    while (true) {
        // Awaited as a named value: g++ 12 may destroy a non-trivial temporary of an awaited
        // expression twice.
        auto answer = qCoro(this, &MessageBoxAsker::answered);
        const auto [answeredBox, index] = co_await std::move(answer);
        if (answeredBox == mine)
            co_return index;
    }
}

void MessageBoxAsker::finish(QMessageBox* box, int index, bool deleteBox)
{
    const auto open = std::find_if(m_open.begin(), m_open.end(),
                                   [box](const OpenBox& item) { return item.box == box; });
    // A box missing from m_open was already finished. Returning here keeps answered from being
    // emitted twice for it.
    if (open == m_open.end())
        return;
    m_open.erase(open);
    // Without this, the box's destroyed signal, when deleteLater runs, would call finish again.
    disconnect(box, nullptr, this, nullptr);
    if (deleteBox)
        box->deleteLater();
    Q_EMIT answered(box, index);
}

void MessageBoxAsker::dismiss(const void* tag)
{
    // Matches are gathered first, because finish erases entries from m_open while the loop would
    // still be walking it.
    QList<QMessageBox*> boxes;
    for (const OpenBox& item : std::as_const(m_open)) {
        if (item.tag == tag)
            boxes.append(item.box);
    }
    for (QMessageBox* box : boxes)
        finish(box, noAnswer, true);
}

QList<QMessageBox*> MessageBoxAsker::openBoxes() const
{
    QList<QMessageBox*> result;
    for (const OpenBox& item : m_open)
        result.append(item.box);
    return result;
}
