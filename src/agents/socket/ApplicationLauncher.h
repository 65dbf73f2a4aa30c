#pragma once

// Starts the application in the background for a relay that found nobody on the socket. The relay
// may run with a stripped environment, so the application is started inside the user's session:
// through D-Bus activation of its bus name, or, when no session bus starts it, as the executable
// beside the relay, detached in a session of its own.
namespace ApplicationLauncher {

// The application's well-known name on the session bus.
inline constexpr char busName[] = "dev.orvane.Deploy";

// Asks the session bus to start the application; false when no bus answers or it cannot.
[[nodiscard]] bool activateThroughSessionBus();
// Starts "orvane-deploy" from the relay's own folder with "--background", or "--headless" when
// there is no display; false when it could not be started.
bool startBesideRelay();
// The first of the two that works.
void startInBackground();

} // namespace ApplicationLauncher
