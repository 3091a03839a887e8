# Run by `cmake --install` once the helpers and the outside servers are in place (TOLVEX_LINKING: these programs as
# built; TOLVEX_DEPS: the dependency prefix). Copies the libraries of the dependency prefix that they link into
# libexec/tolvex/lib, where the helpers look for them, and points the servers, which look in ../lib, there too.
set(folder "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/libexec/tolvex")
file(GET_RUNTIME_DEPENDENCIES EXECUTABLES ${TOLVEX_LINKING} RESOLVED_DEPENDENCIES_VAR libraries)
foreach(library ${libraries})
  cmake_path(IS_PREFIX TOLVEX_DEPS "${library}" NORMALIZE bundled)
  if(bundled)
    file(INSTALL "${library}" DESTINATION "${CMAKE_INSTALL_PREFIX}/libexec/tolvex/lib" FOLLOW_SYMLINK_CHAIN)
  endif()
endforeach()
foreach(program ${TOLVEX_LINKING})
  cmake_path(GET program FILENAME name)
  unset(runpath)  # READ_ELF leaves it as it was when the file has none
  file(READ_ELF "${folder}/${name}" RUNPATH runpath)
  if(runpath STREQUAL "$ORIGIN/../lib")
    file(RPATH_SET FILE "${folder}/${name}" NEW_RPATH "$ORIGIN/lib")
  endif()
endforeach()
