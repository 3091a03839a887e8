# Included by llama.cpp's configure step (CMAKE_PROJECT_INCLUDE): its files are compiled eight to a unit, which takes
# a fraction of the processor time, except the few that cannot share a unit with the others (a helper defined twice,
# a specialisation after its use, a header guard against internal headers).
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
  # The helper that decodes the server's media input holds whole audio and image libraries (miniaudio, stb_image):
  # -O1, as whisper.cpp's audio file reader (whisper-audio-files.cmake). Our app sends the server text only.
  if(TARGET mtmd)
    set_source_files_properties("${CMAKE_SOURCE_DIR}/tools/mtmd/mtmd-helper.cpp" TARGET_DIRECTORY mtmd
      PROPERTIES COMPILE_OPTIONS -O1)
  endif()
endfunction()

cmake_language(DEFER DIRECTORY "${CMAKE_SOURCE_DIR}" CALL tolvex_llama_alone)
