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
quillo_pkg(jemalloc "jemalloc")
quillo_pkg(cairo "cairo")
quillo_pkg(pangocairo "pangocairo")
quillo_pkg(gtk4 "gtk4")
quillo_pkg(wayland_client "wayland-client")
if(QUILLO_TESTS AND NOT QUILLO_FUZZ)
  find_package(GTest REQUIRED)
endif()
if(QUILLO_BENCH)
  find_package(benchmark REQUIRED)
endif()

# A library folder, its sources named one by one (with their path below the folder where it
# has subfolders: "csv/csv.cpp"), and the libraries it links:
#
#   quillo_library(quillo_model SOURCES cell_address.cpp ... LINKS dep::fmt ...)
#
# Headers are included as "model/cell_value.h" for src/ and as "runtime/crdt/document.h" for
# runtime/.
#
# The layering is enforced by the include path: no target sees the source tree's roots.
# Each library gets its own include root in the build tree holding one link to its own
# folder, and passes it on to what links it, so a file sees exactly its library's headers
# and those of the libraries it links. An include across the layering fails to build.
function(quillo_library target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "SOURCES;LINKS")
  quillo_check_sources(${target} "${arg_SOURCES}")
  add_library(${target} STATIC ${arg_SOURCES})
  quillo_include_root(${target} _root)
  target_include_directories(${target} PUBLIC ${_root})
  target_link_libraries(${target} PUBLIC ${arg_LINKS})
endfunction()

# A folder of headers only: an INTERFACE target with its own include root.
#
#   quillo_header_library(zarn_base LINKS zarn_crdt ...)
function(quillo_header_library target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "LINKS")
  quillo_check_sources(${target} "")
  add_library(${target} INTERFACE)
  quillo_include_root(${target} _root)
  target_include_directories(${target} INTERFACE ${_root})
  target_link_libraries(${target} INTERFACE ${arg_LINKS})
endfunction()

# A .cpp in a library's folder that its list leaves out would silently not be built: stop the
# configure instead, naming each such file. CONFIGURE_DEPENDS makes the build rerun this when
# a file is added.
function(quillo_check_sources target listed)
  file(GLOB_RECURSE _found CONFIGURE_DEPENDS RELATIVE ${CMAKE_CURRENT_SOURCE_DIR}
    ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  list(REMOVE_ITEM _found ${listed})
  if(_found)
    file(RELATIVE_PATH _folder ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
    list(TRANSFORM _found PREPEND "${_folder}/")
    list(JOIN _found "\n  " _files)
    message(FATAL_ERROR "Not in the SOURCES of ${target} in ${_folder}/CMakeLists.txt, "
      "so not built:\n  ${_files}\nList each file there (or delete it).")
  endif()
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
