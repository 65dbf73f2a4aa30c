#pragma once

#include <QObject>
#include <QPointer>

#include <functional>

class QWidget;

// Keeps what a widget takes from the appearance and the type scale in step with them: it calls
// the widget's restyle function at once, and again whenever the widget's palette or font, or its
// parent's font, changes. A change of appearance or of the desktop's font reaches every widget as
// one of these, so a widget says once what to redo instead of catching the events itself. The
// parent's font is heard because a widget given a font of its own is told nothing when the
// desktop's font changes, while its parent, whose font is inherited, is. The follower is a child
// of the widget and goes with it.
class ThemeFollower : public QObject
{
    Q_OBJECT

public:
    static void follow(QWidget* widget, std::function<void()> restyle);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    ThemeFollower(QWidget* widget, std::function<void()> restyle);

    void watchParent();
    void restyle();

    QWidget* m_widget;
    QPointer<QWidget> m_parent;
    std::function<void()> m_restyle;
    // What the restyle sets on the widget comes back as a change of its own: not a new one.
    bool m_restyling = false;
};
