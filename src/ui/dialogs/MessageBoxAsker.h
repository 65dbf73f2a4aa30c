#pragma once

#include "ui/dialogs/QuestionAsker.h"

#include <QObject>

#include <functional>

class QMessageBox;
class QWidget;

// Asks with a message box: window-modal on the window the host names when it is visible (the
// rest of the program keeps running), application-modal otherwise. Never blocks the event loop.
class MessageBoxAsker : public QObject, public QuestionAsker
{
    Q_OBJECT

public:
    // host: the window a question belongs to, or none; asked at every question.
    explicit MessageBoxAsker(std::function<QWidget*()> host, QObject* parent = nullptr);
    ~MessageBoxAsker() override;

    QCoro::Task<int> ask(Question question) override;
    void dismiss(const void* tag) override;

    // The box of each question on screen now, oldest first.
    [[nodiscard]] QList<QMessageBox*> openBoxes() const;

    // The box a question is shown in, not yet shown. Each button carries its index in
    // question.buttons, whatever order the desktop lays them out in.
    [[nodiscard]] static QMessageBox* makeBox(const Question& question, QWidget* parent);
    // The index of the button the user chose in a finished box, or noAnswer.
    [[nodiscard]] static int answerOf(const QMessageBox* box);

Q_SIGNALS:
    // A question is on screen.
    void asked(QMessageBox* box);
    // Internal: a box has its answer (the box may be gone; it only identifies the question).
    void answered(const QMessageBox* box, int index);

private:
    struct OpenBox
    {
        QMessageBox* box;
        const void* tag;
    };
    static constexpr auto indexProperty = "questionIndex";

    void finish(QMessageBox* box, int index, bool deleteBox);

    std::function<QWidget*()> m_host;
    QList<OpenBox> m_open;
};
