# Run by `cmake --install` (TOLVEX_DESKTOP_ENTRY: the source entry; TOLVEX_STAGING: a folder of the build). Installs
# the desktop entry with the program's full path, because GIO passes over an entry whose program is not on PATH and
# a browser handing back a tolvex: link would then find no handler; then tells the desktop's handler database.
set(program "${CMAKE_INSTALL_PREFIX}/bin/tolvex")
if(program MATCHES "[^A-Za-z0-9_./+-]")
  # An argument with other characters is quoted: ", `, $ and \ take a backslash inside the quotes, and the key
  # file's own escaping then doubles every backslash.
  string(REGEX REPLACE "([\"`$\\\\])" "\\\\\\1" quoted "${program}")
  string(REPLACE "\\" "\\\\" quoted "${quoted}")
  set(program "\"${quoted}\"")
endif()
file(READ "${TOLVEX_DESKTOP_ENTRY}" entry)
string(REPLACE "\nExec=tolvex " "\nExec=${program} " installed "${entry}")
if(installed STREQUAL entry)
  message(FATAL_ERROR "${TOLVEX_DESKTOP_ENTRY} has no line \"Exec=tolvex …\" to complete")
endif()
# Installs into other prefixes may run from the same build at once, so each stages its entry in a folder of its own.
string(SHA256 destination "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
set(staged "${TOLVEX_STAGING}/desktop-entry-${destination}")
file(WRITE "${staged}/tolvex.desktop" "${installed}")
file(INSTALL "${staged}/tolvex.desktop" DESTINATION "${CMAKE_INSTALL_PREFIX}/share/applications")
file(REMOVE_RECURSE "${staged}")

# A staged install (DESTDIR) is a package's to register when it is installed.
find_program(update_desktop_database update-desktop-database)
if(update_desktop_database AND "$ENV{DESTDIR}" STREQUAL "")
  execute_process(COMMAND "${update_desktop_database}" -q "${CMAKE_INSTALL_PREFIX}/share/applications")
endif()
