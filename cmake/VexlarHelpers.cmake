# Build helpers shared by every layer.

function(vexlar_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  if(VEXLAR_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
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
  gtest_discover_tests(${target}
    DISCOVERY_MODE PRE_TEST NO_PRETTY_VALUES
    PROPERTIES TIMEOUT ${ARG_TIMEOUT} ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()
