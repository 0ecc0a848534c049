# Lays out a project with one library folder "lib" holding `files`, declared by
# `declaration`, and configures it: PASS expects the configure to succeed; FAIL expects it to
# stop with a message naming every file of `named` and none of `not_named`. The cases share
# one project and build folder, so only the first pays for finding the compiler and packages.
set(_project ${WORK})
file(REMOVE_RECURSE ${_project})
file(WRITE ${_project}/CMakeLists.txt
  "cmake_minimum_required(VERSION 3.25)\nproject(library_sources LANGUAGES CXX)\n"
  "include(${QUILLO_ROOT}/cmake/deps.cmake)\nadd_subdirectory(lib)\n")

function(check_case name files declaration expect named not_named)
  file(REMOVE_RECURSE ${_project}/lib)
  foreach(_file IN LISTS files)
    file(WRITE ${_project}/lib/${_file} "int f() { return 0; }\n")
  endforeach()
  file(WRITE ${_project}/lib/CMakeLists.txt "${declaration}\n")
  execute_process(
    COMMAND ${CMAKE_COMMAND} -S ${_project} -B ${_project}/build -G ${GENERATOR}
      -DCMAKE_CXX_COMPILER=${CXX}
    RESULT_VARIABLE _status OUTPUT_VARIABLE _output ERROR_VARIABLE _output)
  if(expect STREQUAL "PASS" AND NOT _status EQUAL 0)
    message(SEND_ERROR "${name}: the configure failed:\n${_output}")
  elseif(expect STREQUAL "FAIL")
    if(_status EQUAL 0)
      message(SEND_ERROR "${name}: the configure succeeded")
    endif()
    foreach(_file IN LISTS named)
      string(FIND "${_output}" "  ${_file}\n" _at)
      if(_at EQUAL -1)
        message(SEND_ERROR "${name}: the message does not name ${_file}:\n${_output}")
      endif()
    endforeach()
    foreach(_file IN LISTS not_named)
      string(FIND "${_output}" "${_file}" _at)
      if(NOT _at EQUAL -1)
        message(SEND_ERROR "${name}: the message names the listed ${_file}:\n${_output}")
      endif()
    endforeach()
  endif()
endfunction()

check_case(all_listed "a.cpp;sub/b.cpp" "quillo_library(demo SOURCES a.cpp sub/b.cpp)"
  PASS "" "")
check_case(one_left_out "a.cpp;c.cpp;sub/b.cpp" "quillo_library(demo SOURCES a.cpp sub/b.cpp)"
  FAIL "lib/c.cpp" "lib/a.cpp")
check_case(two_left_out "a.cpp;c.cpp;sub/d.cpp" "quillo_library(demo SOURCES a.cpp)"
  FAIL "lib/c.cpp;lib/sub/d.cpp" "lib/a.cpp")
check_case(listed_without_its_folder "a.cpp;sub/b.cpp" "quillo_library(demo SOURCES a.cpp b.cpp)"
  FAIL "lib/sub/b.cpp" "lib/a.cpp")
check_case(headers_only_with_a_source "e.cpp" "quillo_header_library(demo)" FAIL "lib/e.cpp" "")
