# Included by llama.cpp's configure step (CMAKE_PROJECT_INCLUDE): its files are compiled eight to a unit, which takes
# a fraction of the processor time, except the few that cannot share a unit with the others (a helper defined twice,
# a specialisation after its use, a header guard against internal headers); the code that handles requests compiles
# at -O1.
include_guard(GLOBAL)

function(tolvex_llama_alone)
  set(alone
    llama src/models/gemma4.cpp
    llama-common common/chat.cpp
    llama-common common/json.cpp
    mtmd tools/mtmd/mtmd-helper.cpp
    mtmd tools/mtmd/mtmd-helper-gen.cpp)
  while(alone)
    list(POP_FRONT alone target file)
    if(TARGET ${target})
      set_source_files_properties("${CMAKE_SOURCE_DIR}/${file}" TARGET_DIRECTORY ${target}
        PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    endif()
  endwhile()
  # The server's own code, the common helpers and the HTTP library handle requests: parsing and writing JSON,
  # templates and a few hundred tokens per answer, beside a model step that takes milliseconds. They are most of the
  # template-heavy code and compile at -O1, a fifth less processor time for the whole build, with no change in a
  # request's time; the media helper holds whole audio and image libraries, and our app sends text only. The model
  # and its kernels (llama, ggml) keep -O3.
  foreach(target llama-common llama-common-base server-context llama-server-impl llama-server mtmd cpp-httplib)
    if(TARGET ${target})
      target_compile_options(${target} PRIVATE -O1)
    endif()
  endforeach()
endfunction()

cmake_language(DEFER DIRECTORY "${CMAKE_SOURCE_DIR}" CALL tolvex_llama_alone)
