#include "ui/dialogs/MessageBoxAsker.h"

#include <QApplication>
#include <QCoro/QCoroSignal>
#include <QMessageBox>
#include <QPushButton>

#include <algorithm>

namespace {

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

QMessageBox::Icon iconOf(Question::Icon icon)
{
    switch (icon) {
    case Question::Icon::warning:
        return QMessageBox::Warning;
    case Question::Icon::question:
        return QMessageBox::Question;
    case Question::Icon::critical:
        return QMessageBox::Critical;
    }
    return QMessageBox::Warning;
}

} // namespace

MessageBoxAsker::MessageBoxAsker(std::function<QWidget*()> host, QObject* parent)
    : QObject(parent)
    , m_host(std::move(host))
{}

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
    box->setIcon(iconOf(question.icon));
    box->setWindowTitle(QApplication::applicationDisplayName());
    box->setText(question.message);
    box->setInformativeText(question.informativeText);
    for (qsizetype i = 0; i < question.buttons.size(); ++i) {
        const Question::Button& button = question.buttons.at(i);
        QPushButton* added = box->addButton(button.title, roleOf(button.role));
        // The box orders its buttons the way the desktop does: each keeps its own index.
        added->setProperty(indexProperty, static_cast<int>(i));
        added->setObjectName(QStringLiteral("questionButton%1").arg(i));
        if (i == question.defaultButton)
            box->setDefaultButton(added);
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
    QWidget* host = m_host ? m_host() : nullptr;
    const bool onWindow = host && host->isVisible();
    QMessageBox* box = makeBox(question, onWindow ? host->window() : nullptr);
    box->setWindowModality(onWindow ? Qt::WindowModal : Qt::ApplicationModal);
    m_open.append({box, question.tag});
    connect(box, &QMessageBox::finished, this, [this, box] { finish(box, answerOf(box), true); });
    connect(box, &QObject::destroyed, this, [this, box] { finish(box, noAnswer, false); });
    box->open();
    Q_EMIT asked(box);

    const QMessageBox* const mine = box;
    while (true) {
        const auto [answeredBox, index] = co_await qCoro(this, &MessageBoxAsker::answered);
        if (answeredBox == mine)
            co_return index;
    }
}

void MessageBoxAsker::finish(QMessageBox* box, int index, bool deleteBox)
{
    const auto open = std::find_if(m_open.begin(), m_open.end(),
                                   [box](const OpenBox& item) { return item.box == box; });
    if (open == m_open.end())
        return;
    m_open.erase(open);
    disconnect(box, nullptr, this, nullptr);
    if (deleteBox)
        box->deleteLater();
    Q_EMIT answered(box, index);
}

void MessageBoxAsker::dismiss(const void* tag)
{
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
