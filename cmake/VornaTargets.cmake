# Helpers that keep each folder's CMakeLists.txt to a few lines.
#
# vorna_library(NAME [DEPS ...] [UI_DEPS ...])
#   A static library of every .cpp in the calling folder (new files are picked up at the next build).
#   Window code (*_window.cpp) goes into a second library NAME_ui that links NAME, Qt Widgets and
#   UI_DEPS, so the model library cannot include a widget header by mistake: it never sees Qt Widgets.
# vorna_test(NAME [QT] [ASAN_OPTIONS options] [FULL_STACKS tests ...] [DEPS ...])
#   A GoogleTest program of every .cpp in the calling test folder; its tests run under ctest with Qt
#   offscreen, a data folder of their own under the build tree, a 600 s limit and the label NAME
#   (by which scripts/test runs only some programs). QT gives the program a main() that creates a
#   QApplication first (tests/support/qt_gtest_main.cpp). In a VORNA_SANITIZE build the tests run with the sanitizers' options (VORNA_SANITIZER_ENVIRONMENT) and
#   ASAN_OPTIONS, for a program that loads a system library with a fault of its own that only a
#   global switch of AddressSanitizer turns off (say which, and why, where it is given). The tests
#   named by FULL_STACKS collect whole stacks at each allocation (slow): a leak inside a system
#   library built without frame pointers then shows that library, which a suppression can name.
# vorna_bench(NAME SOURCES ... [DEPS ...])
#   A Google Benchmark program, built but not run by ctest.
# vorna_shared_library(NAME [OUTPUT_NAME name] [DEPS ...])
#   A shared library (lib<name>.so in build/lib) of every .cpp in the calling folder that exports only
#   what its code marks visible: the code of the static libraries in DEPS stays inside it. It is
#   never unloaded once loaded. Skipped with a note when an imported target of DEPS is missing.

function(vorna_library name)
  cmake_parse_arguments(ARG "" "" "DEPS;UI_DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  file(GLOB headers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  file(GLOB window_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_window.cpp)
  file(GLOB window_headers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_window.h)
  if(window_sources)
    list(REMOVE_ITEM sources ${window_sources})
    list(REMOVE_ITEM headers ${window_headers})
  endif()
  if(sources)
    add_library(${name} STATIC ${sources} ${headers})
    target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_DEPS} Threads::Threads)
  else()
    add_library(${name} INTERFACE ${headers})
    target_include_directories(${name} INTERFACE ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARG_DEPS} Threads::Threads)
  endif()
  if(window_sources OR ARG_UI_DEPS)
    add_library(${name}_ui STATIC ${window_sources} ${window_headers})
    target_include_directories(${name}_ui PUBLIC ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name}_ui PUBLIC ${name} ${ARG_UI_DEPS} Qt6::Widgets)
  endif()
endfunction()

# Under VORNA_SANITIZE: UndefinedBehaviorSanitizer stops at its first report, so that a report fails its
# test, and the suppression files hold what lies wholly in a system library, each entry with its
# reason (LeakSanitizer: tests/support/lsan.supp; UndefinedBehaviorSanitizer: tests/support/ubsan.supp).
set(VORNA_SANITIZER_ENVIRONMENT "")
if(VORNA_SANITIZE)
  set(VORNA_SANITIZER_ENVIRONMENT
      "LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/support/lsan.supp:print_suppressions=0;UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1:suppressions=${CMAKE_SOURCE_DIR}/tests/support/ubsan.supp")
endif()

function(vorna_test name)
  cmake_parse_arguments(ARG "QT" "ASAN_OPTIONS" "DEPS;FULL_STACKS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_executable(${name} ${sources})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} vorna_test_support GTest::gtest GTest::gmock Threads::Threads)
  if(ARG_QT)
    target_sources(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests/support/qt_gtest_main.cpp)
    target_link_libraries(${name} PRIVATE Qt6::Widgets)
  else()
    target_link_libraries(${name} PRIVATE GTest::gtest_main)
  endif()
  target_compile_definitions(${name} PRIVATE
    VORNA_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    VORNA_FIXTURES_DIR="${CMAKE_SOURCE_DIR}/tests/fixtures"
    VORNA_TEST_OUTPUT_DIR="${CMAKE_BINARY_DIR}/test-output/${name}"
    VORNA_BIN_DIR="${CMAKE_BINARY_DIR}/bin")
  file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/test-output/${name})
  set(environment "QT_QPA_PLATFORM=offscreen;VORNA_APP_DIR=${CMAKE_BINARY_DIR}/test-output/${name}/app")
  set(full_stacks "")
  if(VORNA_SANITIZE)
    string(APPEND environment ";${VORNA_SANITIZER_ENVIRONMENT}")
    if(ARG_FULL_STACKS)
      string(JOIN ":" slow_unwind ${ARG_ASAN_OPTIONS} fast_unwind_on_malloc=0)
      set(full_stacks "${environment};ASAN_OPTIONS=${slow_unwind}")
    endif()
    if(ARG_ASAN_OPTIONS)
      string(APPEND environment ";ASAN_OPTIONS=${ARG_ASAN_OPTIONS}")
    endif()
  endif()
  gtest_discover_tests(${name}
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/test-output/${name}
    DISCOVERY_TIMEOUT 60)
  # The discovered tests get their properties from a file ctest reads after the list of them: handed to
  # gtest_discover_tests, a list (the environment) would be split into properties of their own.
  set(properties ${CMAKE_CURRENT_BINARY_DIR}/${name}_properties.cmake)
  file(WRITE ${properties}
    "if(DEFINED ${name}_TESTS)\n"
    "  set_tests_properties(\${${name}_TESTS} PROPERTIES ENVIRONMENT [==[${environment}]==]\n"
    "                      LABELS ${name} TIMEOUT 600)\n"
    "endif()\n")
  if(full_stacks)
    foreach(test IN LISTS ARG_FULL_STACKS)
      file(APPEND ${properties}
        "list(FIND ${name}_TESTS [==[${test}]==] index)\n"
        "if(NOT index EQUAL -1)\n"
        "  set_tests_properties([==[${test}]==] PROPERTIES ENVIRONMENT [==[${full_stacks}]==])\n"
        "endif()\n")
    endforeach()
  endif()
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${properties})
endfunction()

function(vorna_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  if(NOT TARGET benchmark::benchmark)
    return()
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} benchmark::benchmark Threads::Threads)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin/bench)
endfunction()

# vorna_fuzz(NAME [DEPS ...])
#   The fuzz harnesses of the calling folder: every .cpp there as the static library NAME, which the
#   regression test links with any compiler. With VORNA_FUZZ also one libFuzzer program
#   bin/fuzz/fuzz_<harness> for each <harness>_harness.cpp (its entry made from libfuzzer_entry.cpp.in),
#   and the target "fuzzers" that builds them all.
function(vorna_fuzz name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} Threads::Threads)
  if(NOT VORNA_FUZZ)
    return()
  endif()
  add_custom_target(fuzzers)
  file(GLOB harnesses CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_harness.cpp)
  foreach(file IN LISTS harnesses)
    get_filename_component(stem ${file} NAME_WE)
    string(REGEX REPLACE "_harness$" "" HARNESS ${stem})
    set(entry ${CMAKE_CURRENT_BINARY_DIR}/fuzz_${HARNESS}.cpp)
    configure_file(${CMAKE_CURRENT_SOURCE_DIR}/libfuzzer_entry.cpp.in ${entry} @ONLY)
    add_executable(fuzz_${HARNESS} ${entry})
    target_link_libraries(fuzz_${HARNESS} PRIVATE ${name})
    target_link_options(fuzz_${HARNESS} PRIVATE -fsanitize=fuzzer)
    set_target_properties(fuzz_${HARNESS} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin/fuzz)
    add_dependencies(fuzzers fuzz_${HARNESS})
  endforeach()
endfunction()

# vorna_forbid_links(TARGET FORBIDDEN ...)
#   Fails the configure step when TARGET links, directly or through its libraries, one of the
#   FORBIDDEN targets or a library whose name ends in "_ui": the modules both programs share must
#   build without either program's window layer.
function(vorna_forbid_links target)
  set(seen)
  set(queue ${target})
  while(queue)
    list(POP_FRONT queue current)
    if(current IN_LIST seen OR NOT TARGET ${current})
      continue()
    endif()
    list(APPEND seen ${current})
    get_target_property(type ${current} TYPE)
    set(links)
    if(NOT type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(direct ${current} LINK_LIBRARIES)
      if(direct)
        list(APPEND links ${direct})
      endif()
    endif()
    get_target_property(interface ${current} INTERFACE_LINK_LIBRARIES)
    if(interface)
      list(APPEND links ${interface})
    endif()
    foreach(lib IN LISTS links)
      if(lib IN_LIST ARGN OR lib MATCHES "_ui$")
        message(FATAL_ERROR "${target} must not link ${lib} (reached through ${current})")
      endif()
      list(APPEND queue ${lib})
    endforeach()
  endwhile()
endfunction()

function(vorna_shared_library name)
  cmake_parse_arguments(ARG "" "OUTPUT_NAME" "DEPS" ${ARGN})
  foreach(dep IN LISTS ARG_DEPS)
    if(dep MATCHES "::" AND NOT TARGET ${dep})
      message(STATUS "${name} is not built: ${dep} is missing")
      return()
    endif()
  endforeach()
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  add_library(${name} SHARED ${sources})
  if(NOT ARG_OUTPUT_NAME)
    set(ARG_OUTPUT_NAME ${name})
  endif()
  set_target_properties(${name} PROPERTIES OUTPUT_NAME ${ARG_OUTPUT_NAME} CXX_VISIBILITY_PRESET hidden
                                           VISIBILITY_INLINES_HIDDEN ON)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} Threads::Threads)
  target_link_options(${name} PRIVATE LINKER:-z,nodelete LINKER:--exclude-libs,ALL LINKER:--no-undefined)
endfunction()
