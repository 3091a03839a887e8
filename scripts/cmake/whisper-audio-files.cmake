# Included by whisper.cpp's configure step (CMAKE_PROJECT_INCLUDE). The file that reads audio files for its programs
# holds a whole audio library (miniaudio, with its decoders and resamplers): at -O3 it took more processor time than
# the rest of whisper.cpp together, at -O1 a tenth of that. The programs read one short recording per request with
# it, so its speed does not matter; the model's code keeps its own -O3.
include_guard(GLOBAL)

function(tolvex_whisper_audio_files)
  if(TARGET common)
    set_source_files_properties("${CMAKE_SOURCE_DIR}/examples/common-whisper.cpp" TARGET_DIRECTORY common
      PROPERTIES COMPILE_OPTIONS -O1)
  endif()
endfunction()

cmake_language(DEFER DIRECTORY "${CMAKE_SOURCE_DIR}" CALL tolvex_whisper_audio_files)
