#pragma once

// Ties the windowed program to its launcher entry (<application id>.desktop), so that docks,
// task switchers and notifications show its windows under the entry's name and icon.
namespace DesktopIdentity {

// To be called once the QGuiApplication exists and before the first window is created: the X11
// window class is fixed then. Sets the application name (the class part of WM_CLASS, matched
// against the entry's StartupWMClass), the desktop file name (the Wayland app_id) and the icon
// every window shows unless it sets its own.
void apply();

} // namespace DesktopIdentity
