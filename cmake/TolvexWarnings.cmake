# The compiler's warnings, for every target of the project. Third-party headers come in as system includes, whose
# warnings never show. With TOLVEX_WERROR a warning fails the build (meant for CI), so that a new one cannot hide
# among the lines of a build.
option(TOLVEX_WERROR "Fail the build on a compiler warning" OFF)
add_compile_options(-Wall -Wextra)
if(TOLVEX_WERROR)
  add_compile_options(-Werror)
endif()
