#pragma once

#include <QIcon>
#include <QObject>
#include <QRect>
#include <QString>

class QMenu;

// The icon in the desktop's tray, as the tray controller needs it: its picture, tooltip and
// context menu, and the clicks it reports. The system tray implements it; tests stand in for it,
// as no tray runs here.
class TraySurface : public QObject
{
    Q_OBJECT

public:
    ~TraySurface() override = default;

    virtual void setIcon(const QIcon& icon) = 0;
    virtual void setToolTip(const QString& text) = 0;
    // Not owned; the surface offers it on a right click (or as its only menu where the tray
    // reports no clicks).
    virtual void setContextMenu(QMenu* menu) = 0;
    virtual void setVisible(bool visible) = 0;
    [[nodiscard]] virtual bool isVisible() const = 0;
    // Where the icon is on screen; empty when the tray does not say.
    [[nodiscard]] virtual QRect geometry() const = 0;
    // Whether a tray on the desktop shows the icon. Asked anew each time: a tray can come and go
    // with the desktop's panel (stock GNOME has none at all).
    [[nodiscard]] virtual bool isInTray() const = 0;

Q_SIGNALS:
    // A left click (or a middle click) on the icon.
    void clicked();

protected:
    explicit TraySurface(QObject* parent = nullptr)
        : QObject(parent)
    {}
};
