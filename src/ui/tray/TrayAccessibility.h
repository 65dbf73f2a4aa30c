#pragma once

// How the tray's panel reads to a screen reader. Qt gives any plain widget the role of a client
// area; the panel is announced as a window, and each of its rows as the group of one app's
// controls.
namespace TrayAccessibility {

// Teaches Qt's accessibility those roles; once is enough, later calls do nothing.
void install();

} // namespace TrayAccessibility
