# Every outside library becomes an imported target named dep::<name>.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)

function(quillo_pkg name module)
  pkg_check_modules(${name} REQUIRED IMPORTED_TARGET GLOBAL ${module})
  add_library(dep::${name} ALIAS PkgConfig::${name})
endfunction()

quillo_pkg(icu "icu-uc")
quillo_pkg(uuid "uuid")
quillo_pkg(crypto "libcrypto")
quillo_pkg(zstd "libzstd")
quillo_pkg(zlib "zlib")
quillo_pkg(zip "libzip")
quillo_pkg(expat "expat")
quillo_pkg(json "nlohmann_json")

# fmt is used header-only so the same code builds against libc++ for the fuzzers.
pkg_check_modules(fmt REQUIRED fmt)
add_library(dep_fmt INTERFACE)
target_include_directories(dep_fmt SYSTEM INTERFACE ${fmt_INCLUDE_DIRS})
target_compile_definitions(dep_fmt INTERFACE FMT_HEADER_ONLY=1)
add_library(dep::fmt ALIAS dep_fmt)

quillo_pkg(xlsxwriter "xlsxwriter")
quillo_pkg(cairo "cairo")
quillo_pkg(pangocairo "pangocairo")
quillo_pkg(gtk4 "gtk4")
if(QUILLO_TESTS AND NOT QUILLO_FUZZ)
  find_package(GTest REQUIRED)
endif()
if(QUILLO_BENCH)
  find_package(benchmark REQUIRED)
endif()

# A library folder: every .cpp in it. Headers are included as "model/cell_value.h"
# for src/ and as "runtime/crdt/document.h" for runtime/.
#
# The layering is enforced by the include path: no target sees the source tree's roots.
# Each library gets its own include root in the build tree holding one link to its own
# folder, and passes it on to what links it, so a file sees exactly its library's headers
# and those of the libraries it links. An include across the layering fails to build.
function(quillo_library target)
  file(GLOB _sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  quillo_static_library(${target} "${_sources}" ${ARGN})
endfunction()

# The same for a library whose folder has subfolders ("interchange/csv/csv.h"): every .cpp
# below it.
function(quillo_library_tree target)
  file(GLOB_RECURSE _sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  quillo_static_library(${target} "${_sources}" ${ARGN})
endfunction()

function(quillo_static_library target sources)
  add_library(${target} STATIC ${sources})
  quillo_include_root(${target} _root)
  target_include_directories(${target} PUBLIC ${_root})
  target_link_libraries(${target} PUBLIC ${ARGN})
endfunction()

# A folder of headers only: an INTERFACE target with its own include root.
function(quillo_header_library target)
  add_library(${target} INTERFACE)
  quillo_include_root(${target} _root)
  target_include_directories(${target} INTERFACE ${_root})
  target_link_libraries(${target} INTERFACE ${ARGN})
endfunction()

# <build>/layers/<target>/model -> src/model, <build>/layers/<target>/runtime/crdt ->
# runtime/crdt: the folder under the name its headers are included by.
function(quillo_include_root target out)
  file(RELATIVE_PATH _folder ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  string(REGEX REPLACE "^src/" "" _name ${_folder})
  set(_root ${PROJECT_BINARY_DIR}/layers/${target})
  get_filename_component(_parent ${_root}/${_name} DIRECTORY)
  file(MAKE_DIRECTORY ${_parent})
  file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR} ${_root}/${_name} SYMBOLIC)
  set(${out} ${_root} PARENT_SCOPE)
endfunction()

# A test folder: one executable of every .cpp in it, each test a CTest test.
function(quillo_test target)
  file(GLOB _sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_executable(${target} ${_sources})
  target_link_libraries(${target} PRIVATE ${ARGN} GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(${target} PRIVATE
    QUILLO_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}")
  gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST
    WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR} PROPERTIES TIMEOUT 600)
endfunction()
