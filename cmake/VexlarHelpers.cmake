# Build helpers shared by every layer.

function(vexlar_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  if(VEXLAR_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# Sources that compile on their own in a unity build (a name that a header of another source
# declares too); paths from the project's folder.
include(UnityAlone)
# Sources whose file-local names another source of the target defines too: each joins the
# batch that tools/unity-groups.py chose for it, where no other source defines its names.
include(UnityGroups)
foreach(entry ${VEXLAR_UNITY_GROUPS})
  string(REPLACE ":" ";" entry "${entry}")
  list(GET entry 0 path)
  list(GET entry 1 group)
  set("VEXLAR_UNITY_GROUP_${path}" ${group})
endforeach()

# Batches of a target's sources compile as one translation unit: the headers, nearly all of a
# file's compile time, are read once per batch instead of once per file.
function(vexlar_unity target)
  if(NOT VEXLAR_UNITY)
    return()
  endif()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
  # A type of one source's anonymous namespace is seen from the batch file as if from a header
  # (a warning GCC gives and clang does not know).
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
  endif()
  get_target_property(sources ${target} SOURCES)
  set(ordinary 0)
  foreach(source ${sources})
    if(NOT source MATCHES "\\.cpp$")
      continue()
    endif()
    get_filename_component(path ${source} ABSOLUTE)
    file(RELATIVE_PATH relative ${PROJECT_SOURCE_DIR} ${path})
    if(relative IN_LIST VEXLAR_UNITY_ALONE)
      set_source_files_properties(${source} TARGET_DIRECTORY ${target}
                                  PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    elseif(DEFINED "VEXLAR_UNITY_GROUP_${relative}")
      set_source_files_properties(${source} TARGET_DIRECTORY ${target}
                                  PROPERTIES UNITY_GROUP "apart${VEXLAR_UNITY_GROUP_${relative}}")
    else()
      math(EXPR batch "${ordinary} / 16")
      math(EXPR ordinary "${ordinary} + 1")
      set_source_files_properties(${source} TARGET_DIRECTORY ${target}
                                  PROPERTIES UNITY_GROUP "batch${batch}")
    endif()
  endforeach()
endfunction()

# vexlar_add_library(<name> SOURCES ... [PUBLIC_LIBS ...] [PRIVATE_LIBS ...])
# A shared library of one layer; its headers are included as "<layer>/<file>.h"
# from src/.
function(vexlar_add_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;PUBLIC_LIBS;PRIVATE_LIBS" ${ARGN})
  add_library(${name} SHARED ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARG_PUBLIC_LIBS} PRIVATE ${ARG_PRIVATE_LIBS})
  vexlar_warnings(${name})
  target_precompile_headers(${name} PRIVATE
    <QtCore/QString> <QtCore/QList> <QtCore/QObject> <QtCore/QByteArray>
    <vector> <memory> <functional>)
  vexlar_unity(${name})
endfunction()

# Every test executable compiles with the test kit's precompiled headers: GoogleTest, the Qt
# headers the tests use most and the standard library.
function(vexlar_test_headers target)
  if(target STREQUAL testsupport)
    target_precompile_headers(testsupport PRIVATE
      <gtest/gtest.h> <QtCore/QString> <QtCore/QList> <QtCore/QObject> <QtCore/QByteArray>
      <QtCore/QCoreApplication> <QtCore/QDir> <QtCore/QFile> <QtCore/QSettings>
      <QtCore/QTemporaryDir> <QtCore/QTimer> <QtCore/QPointer> <QtWidgets/QApplication>
      <QtTest/QTest> <vector> <memory> <functional> <cmath> <limits> <stdexcept> <string>
      <optional>)
  else()
    target_precompile_headers(${target} REUSE_FROM testsupport)
  endif()
endfunction()

# vexlar_add_test_folder(<folder> LIBS ... [LOCKED <lock> <gtest filter>]...)
# One GoogleTest executable for tests/<folder>/**.cpp, named test_<folder with
# slashes as underscores>, each test registered with CTest with a time limit.
# The tests a LOCKED filter matches hold the CTest resource lock named before
# it: tests that listen on a fixed port never run beside one another.
function(vexlar_add_test_folder folder)
  cmake_parse_arguments(ARG "" "TIMEOUT" "LIBS;LOCKED" ${ARGN})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 60)
  endif()
  # Sanitized code runs a few times slower.
  if(VEXLAR_SANITIZE)
    math(EXPR ARG_TIMEOUT "${ARG_TIMEOUT} * 4")
  endif()
  string(REPLACE "/" "_" suffix ${folder})
  set(target test_${suffix})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/${folder}/*.cpp)
  # A subfolder with a CMakeLists.txt of its own builds its own executable.
  file(GLOB_RECURSE own_lists ${PROJECT_SOURCE_DIR}/tests/${folder}/*/CMakeLists.txt)
  foreach(own_list ${own_lists})
    get_filename_component(own_dir ${own_list} DIRECTORY)
    list(FILTER sources EXCLUDE REGEX "^${own_dir}/")
  endforeach()
  # A folder whose tests all sit in such subfolders builds nothing itself.
  if(NOT sources)
    return()
  endif()
  add_executable(${target} ${sources})
  target_link_libraries(${target} PRIVATE testsupport ${ARG_LIBS})
  vexlar_warnings(${target})
  vexlar_test_headers(${target})
  vexlar_unity(${target})
  set(unlocked "")
  while(ARG_LOCKED)
    list(POP_FRONT ARG_LOCKED lock filter)
    gtest_discover_tests(${target}
      DISCOVERY_MODE PRE_TEST NO_PRETTY_VALUES TEST_FILTER "${filter}"
      PROPERTIES TIMEOUT ${ARG_TIMEOUT} ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
                 RESOURCE_LOCK ${lock})
    list(APPEND unlocked ${filter})
  endwhile()
  set(rest "")
  if(unlocked)
    list(JOIN unlocked ":" joined)
    set(rest TEST_FILTER "-${joined}")
  endif()
  gtest_discover_tests(${target}
    DISCOVERY_MODE PRE_TEST NO_PRETTY_VALUES ${rest}
    PROPERTIES TIMEOUT ${ARG_TIMEOUT} ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()
