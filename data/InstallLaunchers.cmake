# Run by `cmake --install` (and by cpack): writes the desktop entry and the D-Bus service file
# for the prefix being installed to, then installs them like any other file.

function(orvane_install_path out dir)
  if(IS_ABSOLUTE "${dir}")
    set(${out} "${dir}" PARENT_SCOPE)
  else()
    set(${out} "${CMAKE_INSTALL_PREFIX}/${dir}" PARENT_SCOPE)
  endif()
endfunction()

# A path as one word of a command line that is split the way a POSIX shell splits words, as both
# the desktop (Exec) and the session bus (a service's Exec) do: in double quotes, inside which a
# backslash escapes ", `, $ and itself, when it holds anything but plain path characters.
function(orvane_command_word out path)
  if(path MATCHES "^[A-Za-z0-9_./+,:@=%-]+$")
    set(${out} "${path}" PARENT_SCOPE)
  else()
    string(REGEX REPLACE "([\\\"`$])" "\\\\\\1" quoted "${path}")
    set(${out} "\"${quoted}\"" PARENT_SCOPE)
  endif()
endfunction()

# Text as the value of a key in a desktop-entry-style file, whose own escapes are read first.
function(orvane_key_file_string out text)
  string(REPLACE "\\" "\\\\" text "${text}")
  string(REPLACE "\n" "\\n" text "${text}")
  string(REPLACE "\t" "\\t" text "${text}")
  string(REPLACE "\r" "\\r" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

orvane_install_path(bindir "${ORVANE_INSTALL_BINDIR}")
orvane_install_path(datadir "${ORVANE_INSTALL_DATADIR}")
set(program "${bindir}/orvane-deploy")
orvane_command_word(word "${program}")
orvane_key_file_string(ORVANE_DBUS_EXEC "${word}")
# In a desktop entry "%" starts a field code everywhere, quoted or not.
string(REPLACE "%" "%%" word "${word}")
orvane_key_file_string(ORVANE_DESKTOP_EXEC "${word}")
orvane_key_file_string(ORVANE_DESKTOP_TRY_EXEC "${program}")

# One folder per destination, as a package build and an install elsewhere may run at once.
string(MD5 destination "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
set(staging "${ORVANE_DATA_BINARY_DIR}/launchers/${destination}")
configure_file("${ORVANE_DATA_SOURCE_DIR}/dev.orvane.Deploy.desktop.in"
  "${staging}/dev.orvane.Deploy.desktop" @ONLY)
configure_file("${ORVANE_DATA_SOURCE_DIR}/dev.orvane.Deploy.service.in"
  "${staging}/dev.orvane.Deploy.service" @ONLY)
file(INSTALL "${staging}/dev.orvane.Deploy.desktop" DESTINATION "${datadir}/applications")
file(INSTALL "${staging}/dev.orvane.Deploy.service" DESTINATION "${datadir}/dbus-1/services")
