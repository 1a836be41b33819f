# Build helpers shared by every layer.

function(vexlar_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  if(VEXLAR_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# Sources that cannot share a batch with the others of their target (a file-local name that
# another source of the target defines too, a using-directive at file scope); each compiles on
# its own. Paths from the project's folder.
include(UnityAlone)

# Batches of a target's sources compile as one translation unit: the headers, nearly all of a
# file's compile time, are read once per batch instead of once per file.
function(vexlar_unity target)
  if(NOT VEXLAR_UNITY)
    return()
  endif()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 16)
  # A type of one source's anonymous namespace is seen from the batch file as if from a header.
  target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
  get_target_property(sources ${target} SOURCES)
  foreach(source ${sources})
    get_filename_component(path ${source} ABSOLUTE)
    file(RELATIVE_PATH relative ${PROJECT_SOURCE_DIR} ${path})
    if(relative IN_LIST VEXLAR_UNITY_ALONE)
      set_source_files_properties(${source} TARGET_DIRECTORY ${target}
                                  PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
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

# vexlar_add_test_folder(<folder> LIBS ...)
# One GoogleTest executable for tests/<folder>/**.cpp, named test_<folder with
# slashes as underscores>, each test registered with CTest with a time limit.
function(vexlar_add_test_folder folder)
  cmake_parse_arguments(ARG "" "TIMEOUT" "LIBS" ${ARGN})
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
  gtest_discover_tests(${target}
    DISCOVERY_MODE PRE_TEST NO_PRETTY_VALUES
    PROPERTIES TIMEOUT ${ARG_TIMEOUT} ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()
