# The third-party pieces that scripts/setup puts into TOLVEX_DEPS.

find_package(PkgConfig REQUIRED)
find_package(ICU REQUIRED COMPONENTS uc i18n)
find_package(nlohmann_json REQUIRED)
find_package(Threads REQUIRED)

# whisper.cpp: the library (with its voice-activity detector) and its server programs.
find_package(whisper CONFIG REQUIRED)

# ONNX Runtime: a prebuilt library with its headers, unpacked by scripts/setup.
set(TOLVEX_ONNXRUNTIME_DIR "${TOLVEX_DEPS}/onnxruntime")
if(NOT EXISTS "${TOLVEX_ONNXRUNTIME_DIR}/lib/libonnxruntime.so.1")
  message(FATAL_ERROR "ONNX Runtime is missing from ${TOLVEX_DEPS}: run scripts/setup")
endif()
add_library(onnxruntime SHARED IMPORTED GLOBAL)
set_target_properties(onnxruntime PROPERTIES
    IMPORTED_LOCATION "${TOLVEX_ONNXRUNTIME_DIR}/lib/libonnxruntime.so.1"
    IMPORTED_SONAME "libonnxruntime.so.1"
    INTERFACE_INCLUDE_DIRECTORIES "${TOLVEX_ONNXRUNTIME_DIR}/include")

# The outside programs sit next to our own helpers, where the app looks for them, and are installed with them.
set(TOLVEX_SERVERS "")
foreach(program whisper-server whisper-cli llama-server)
  if(EXISTS "${TOLVEX_DEPS}/bin/${program}")
    file(CREATE_LINK "${TOLVEX_DEPS}/bin/${program}" "${TOLVEX_HELPER_DIR}/${program}" SYMBOLIC)
    list(APPEND TOLVEX_SERVERS "${TOLVEX_DEPS}/bin/${program}")
  endif()
endforeach()

# Models that the tests use, made by scripts/setup.
set(TOLVEX_TEST_MODELS "${TOLVEX_DEPS}/models")
