# Warnings and sanitizers for the project's own targets only.
add_library(project_options INTERFACE)
target_compile_options(project_options INTERFACE
  -Wall -Wextra -Wpedantic -Wnon-virtual-dtor -Woverloaded-virtual -Wformat=2)
target_include_directories(project_options INTERFACE ${CMAKE_SOURCE_DIR})
# Assertion messages name files relative to the source tree, however the
# compiler was handed the path.
target_compile_options(project_options INTERFACE
  -fmacro-prefix-map=${CMAKE_SOURCE_DIR}/=)

if(WITH_SANITIZERS AND WITH_TSAN)
  message(FATAL_ERROR "WITH_SANITIZERS and WITH_TSAN cannot be combined")
endif()
if(WITH_SANITIZERS)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined -fno-sanitize-recover=all)
endif()
if(WITH_TSAN)
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()
if(WITH_FUZZERS)
  # Instrument every library for coverage; the harnesses add libFuzzer's main.
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()
