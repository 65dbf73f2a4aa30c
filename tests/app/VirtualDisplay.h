#pragma once

#include <QProcess>
#include <QString>

// An X server of the test's own (Xvfb), on a display number it finds free, for running the real
// program on a real window system and looking at the windows it maps. Gone with this object.
class VirtualDisplay
{
public:
    VirtualDisplay();
    ~VirtualDisplay();
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    // ":N", empty when the server did not start.
    [[nodiscard]] const QString& name() const { return m_name; }
    // Whether a top-level window with this title is mapped and viewable now (xwininfo).
    [[nodiscard]] bool showsWindow(const QString& title) const;

private:
    QProcess m_server;
    QString m_name;
};
