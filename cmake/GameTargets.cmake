# Shared target helpers. Every library, test and benchmark goes through these so
# warnings, sanitizers and include paths stay the same everywhere.

enable_testing()
find_package(GTest REQUIRED)
include(GoogleTest)
find_package(Threads REQUIRED)

# SQLite from its static archive (libsqlite3-dev ships one): as a shared library
# it is one more object every start of the game maps, relocates and binds.
find_package(PkgConfig REQUIRED)
pkg_check_modules(SQLITE3 REQUIRED IMPORTED_TARGET GLOBAL sqlite3)
find_library(GAME_SQLITE3_ARCHIVE NAMES libsqlite3.a)
add_library(game_sqlite3 INTERFACE)
if(GAME_SQLITE3_ARCHIVE)
  target_link_libraries(game_sqlite3 INTERFACE ${GAME_SQLITE3_ARCHIVE} m Threads::Threads ${CMAKE_DL_LIBS})
  target_include_directories(game_sqlite3 INTERFACE ${SQLITE3_INCLUDE_DIRS})
else()
  target_link_libraries(game_sqlite3 INTERFACE PkgConfig::SQLITE3)
endif()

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

# game_library(<name> [LOADED] SOURCES ... [DEPS public-deps...] [PRIVATE_DEPS ...])
# LOADED: code the game loads as a module at run time rather than linking in, so
# game_link_all_libraries leaves it out; it is built position-independent.
function(game_library name)
  cmake_parse_arguments(ARG "LOADED" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  if(ARG_SOURCES)
    add_library(${name} STATIC ${ARG_SOURCES})
    target_link_libraries(${name} PUBLIC game_options ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
    # Imported dependencies made visible everywhere, for game_link_all_libraries.
    foreach(dep IN LISTS ARG_DEPS ARG_PRIVATE_DEPS)
      if(TARGET ${dep})
        get_target_property(imported ${dep} IMPORTED)
        get_target_property(global ${dep} IMPORTED_GLOBAL)
        get_target_property(where ${dep} SOURCE_DIR)
        if(imported AND NOT global AND where STREQUAL CMAKE_CURRENT_SOURCE_DIR)
          set_target_properties(${dep} PROPERTIES IMPORTED_GLOBAL TRUE)
        endif()
      endif()
    endforeach()
    file(RELATIVE_PATH rel "${PROJECT_SOURCE_DIR}" "${CMAKE_CURRENT_SOURCE_DIR}")
    if(ARG_LOADED)
      set_target_properties(${name} PROPERTIES POSITION_INDEPENDENT_CODE ON)
    elseif(rel MATCHES "^(engine|services|game|app)(/|$)")
      set_property(GLOBAL APPEND PROPERTY GAME_PRODUCT_LIBRARIES ${name})
    endif()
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

# game_link_all_libraries(<target>): links every library of engine/, services/,
# game/ and app/ (the LOADED ones aside) into <target> with all of its object
# files. Component types register themselves from their own source files, and a
# plain archive link drops a file that no code names, so content naming such a
# type would not load. The
# object files go in directly, with the libraries' outside dependencies, and no
# archive of ours is linked whole: CMake repeats archives on the link line, and a
# repeated whole archive defines everything twice. A library that <target>
# already links whole (through its own dependencies) is left as it is. Runs at
# the end of configuration, when every library exists.
function(game_link_all_libraries target)
  # Arguments of a deferred call expand when it runs; EVAL fixes the name now.
  cmake_language(EVAL CODE
    "cmake_language(DEFER DIRECTORY \"${PROJECT_SOURCE_DIR}\" CALL _game_link_all_libraries_now \"${target}\")")
endfunction()

# The direct link items of a target, with LINK_ONLY and LINK_LIBRARY unwrapped.
function(_game_link_items t out)
  get_target_property(raw ${t} INTERFACE_LINK_LIBRARIES)
  get_target_property(type ${t} TYPE)
  if(NOT type STREQUAL "INTERFACE_LIBRARY")
    get_target_property(more ${t} LINK_LIBRARIES)
    list(APPEND raw ${more})
  endif()
  set(items "")
  foreach(item IN LISTS raw)
    if(item MATCHES "LINK_LIBRARY:[A-Za-z_]+,([^>]+)>")
      string(REPLACE "," ";" item "${CMAKE_MATCH_1}")
    elseif(item MATCHES "LINK_ONLY:([^>]+)>")
      set(item "${CMAKE_MATCH_1}")
    endif()
    if(item AND NOT item MATCHES "^::@")
      list(APPEND items ${item})
    endif()
  endforeach()
  set(${out} ${items} PARENT_SCOPE)
endfunction()

# Adds the targets that `start` links, directly or not, to `targets`, and the
# plain library names and paths among them to `others`.
function(_game_link_closure start targets others)
  set(seen ${${targets}})
  set(plain ${${others}})
  set(queue ${start})
  list(LENGTH queue left)
  while(left GREATER 0)
    list(POP_FRONT queue t)
    list(LENGTH queue left)
    if(NOT TARGET "${t}")
      if(NOT "${t}" IN_LIST plain)
        list(APPEND plain "${t}")
      endif()
      continue()
    endif()
    if("${t}" IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${t})
    _game_link_items(${t} items)
    list(APPEND queue ${items})
    list(LENGTH queue left)
  endwhile()
  set(${targets} ${seen} PARENT_SCOPE)
  set(${others} ${plain} PARENT_SCOPE)
endfunction()

function(_game_link_all_libraries_now target)
  get_property(libs GLOBAL PROPERTY GAME_PRODUCT_LIBRARIES)
  # Archives the target links whole already, through what it links itself.
  set(own "")
  set(ignored "")
  _game_link_closure(${target} own ignored)
  set(whole "")
  foreach(t IN LISTS own)
    get_target_property(raw ${t} INTERFACE_LINK_LIBRARIES)
    get_target_property(type ${t} TYPE)
    if(NOT type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(more ${t} LINK_LIBRARIES)
      list(APPEND raw ${more})
    endif()
    foreach(item IN LISTS raw)
      if(item MATCHES "LINK_LIBRARY:WHOLE_ARCHIVE,([^>]+)>")
        string(REPLACE "," ";" names "${CMAKE_MATCH_1}")
        list(APPEND whole ${names})
      endif()
    endforeach()
  endforeach()
  set(reached "")
  set(plain "")
  foreach(lib IN LISTS libs)
    if(NOT lib IN_LIST whole)
      target_sources(${target} PRIVATE $<TARGET_OBJECTS:${lib}>)
    endif()
    _game_link_closure(${lib} reached plain)
  endforeach()
  # Everything else they need, except our own archives (already in as objects)
  # and whatever would pull one of those in again.
  foreach(t IN LISTS reached)
    if(t IN_LIST libs)
      continue()
    endif()
    set(sub "")
    set(ignored "")
    _game_link_closure(${t} sub ignored)
    set(ours FALSE)
    foreach(s IN LISTS sub)
      if(s IN_LIST libs)
        set(ours TRUE)
      endif()
    endforeach()
    if(NOT ours)
      target_link_libraries(${target} PRIVATE ${t})
    endif()
  endforeach()
  target_link_libraries(${target} PRIVATE ${plain})
endfunction()
