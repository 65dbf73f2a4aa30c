#pragma once

#include <QObject>
#include <QPointer>

class QWidget;

// Whether a widget is on screen: shown, in a window that is not minimised. Views that keep work
// going only while they are seen (the port watches) follow it.
class ScreenPresence : public QObject
{
    Q_OBJECT

public:
    explicit ScreenPresence(QObject* parent = nullptr);

    // The widget followed from now on; none: never on screen.
    void setWidget(QWidget* widget);
    [[nodiscard]] bool isOnScreen() const { return m_onScreen; }

Q_SIGNALS:
    void changed(bool onScreen);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void followWindow();
    void refresh();

    QPointer<QWidget> m_widget;
    QPointer<QWidget> m_window;
    bool m_onScreen = false;
};
