# Shared target helpers. Every library, test and benchmark goes through these so
# warnings, sanitizers and include paths stay the same everywhere.

enable_testing()
find_package(GTest REQUIRED)
include(GoogleTest)
find_package(Threads REQUIRED)

add_library(game_options INTERFACE)
target_include_directories(game_options INTERFACE ${PROJECT_SOURCE_DIR})
target_compile_options(game_options INTERFACE -Wall -Wextra)
target_compile_definitions(game_options INTERFACE
  GAME_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
  GAME_CONTENT_DIR="${PROJECT_SOURCE_DIR}/content")
if(GAME_SANITIZE)
  target_compile_options(game_options INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  target_link_options(game_options INTERFACE -fsanitize=address,undefined)
endif()

# game_library(<name> SOURCES ... [DEPS public-deps...] [PRIVATE_DEPS ...])
function(game_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  if(ARG_SOURCES)
    add_library(${name} STATIC ${ARG_SOURCES})
    target_link_libraries(${name} PUBLIC game_options ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
  else()
    add_library(${name} INTERFACE)
    target_link_libraries(${name} INTERFACE game_options ${ARG_DEPS})
  endif()
endfunction()

# game_test(<name> SOURCES ... DEPS ...): one GoogleTest program, its cases
# registered with CTest one by one.
function(game_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE game_options ${ARG_DEPS} GTest::gmock GTest::gtest_main Threads::Threads)
  gtest_discover_tests(${name}
    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60)
endfunction()

# game_benchmark(<name> SOURCES ... DEPS ...)
function(game_benchmark name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  find_package(benchmark REQUIRED)
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE game_options ${ARG_DEPS} benchmark::benchmark_main Threads::Threads)
endfunction()
