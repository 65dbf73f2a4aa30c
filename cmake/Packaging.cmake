# `cpack -G DEB` in the build folder makes the Debian package of the installed tree. Its library
# dependencies come from the binaries themselves (dpkg-shlibdeps); the ones below are what the
# program loads at run time without linking it.

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME orvane-deploy)
set(CPACK_PACKAGE_VENDOR Orvane)
set(CPACK_PACKAGE_CONTACT "Orvane Deploy team <deploy@orvane.dev>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "start and watch the local development apps of your projects")
# Lines of the long description stay within 80 columns, as Debian's tools show them.
set(CPACK_PACKAGE_DESCRIPTION
  "Orvane Deploy runs the web front ends, API servers, scripts and containers
of a developer's projects as process groups of their own, keeps their output,
shows their status and address, warns about taken ports, edits their .env
files and finds apps left running.

AI coding agents reach the same functions through the Model Context Protocol:
the relay orvane-mcp connects an agent client's standard streams to the
running application.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://orvane.dev/deploy)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The SVG icons, the windowing system's platform plugin and the folder the icons go into.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6svg6, qt6-qpa-plugins, hicolor-icon-theme")
# Wayland sessions, and a session bus that starts the program for an agent's relay.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland, default-dbus-session-bus | dbus-session-bus")
# A Secret Service to keep the HTTP token across logins (without one it lasts the session).
set(CPACK_DEBIAN_PACKAGE_SUGGESTS gnome-keyring)

include(CPack)
