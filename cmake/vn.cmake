# Shared build rules: one static library per layer, one test executable per
# tests/ folder, one benchmark executable.

add_library(vn_options INTERFACE)
target_include_directories(vn_options INTERFACE ${CMAKE_SOURCE_DIR})
target_compile_options(vn_options INTERFACE -Wall -Wextra)
if(VN_SANITIZE)
  target_compile_options(vn_options INTERFACE -fsanitize=${VN_SANITIZE} -fno-omit-frame-pointer -fno-sanitize-recover=all)
  target_link_options(vn_options INTERFACE -fsanitize=${VN_SANITIZE})
endif()
if(VN_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "VN_FUZZ needs clang (libFuzzer): configure with CXX=clang++ CC=clang")
  endif()
  target_compile_options(vn_options INTERFACE -fsanitize=fuzzer-no-link -fno-omit-frame-pointer)
endif()
find_package(Threads REQUIRED)
target_link_libraries(vn_options INTERFACE Threads::Threads ${CMAKE_DL_LIBS})

# vn_add_layer(<target> FOLDERS <folder>... [DEPENDS <lower layer targets>...]):
# every .cpp below the folders goes into one static library that links the
# layers below it, and nothing above. Folders that are still empty give an
# interface library.
function(vn_add_layer target)
  cmake_parse_arguments(L "" "" "FOLDERS;DEPENDS" ${ARGN})
  set(sources "")
  foreach(dir IN LISTS L_FOLDERS)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.cpp)
    list(APPEND sources ${found})
  endforeach()
  if(sources)
    add_library(${target} STATIC ${sources})
    target_link_libraries(${target} PUBLIC vn_options ${L_DEPENDS})
  else()
    add_library(${target} INTERFACE)
    target_link_libraries(${target} INTERFACE vn_options ${L_DEPENDS})
  endif()
endfunction()

# vn_add_module_library(<name> SOURCES <source>... [LEGACY] [OUTPUT_DIRECTORY <dir>]):
# a module library built against the SDK: no prefix, suffix ".vnm" (".vnp"
# for the legacy entry), only the entry points and the drawing table
# exported. The libraries land in VN_MODULE_LIBRARY_DIR unless another folder
# is named.
set(VN_MODULE_LIBRARY_DIR ${CMAKE_BINARY_DIR}/module_libraries)
function(vn_add_module_library name)
  cmake_parse_arguments(M "LEGACY" "OUTPUT_DIRECTORY" "SOURCES" ${ARGN})
  if(NOT M_OUTPUT_DIRECTORY)
    set(M_OUTPUT_DIRECTORY ${VN_MODULE_LIBRARY_DIR})
  endif()
  set(suffix ".vnm")
  if(M_LEGACY)
    set(suffix ".vnp")
  endif()
  add_library(${name} MODULE ${M_SOURCES} ${CMAKE_SOURCE_DIR}/vn_sdk/GdiTableExport.cpp)
  set_target_properties(${name} PROPERTIES PREFIX "" SUFFIX ${suffix}
    CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON
    LIBRARY_OUTPUT_DIRECTORY ${M_OUTPUT_DIRECTORY})
  target_link_libraries(${name} PRIVATE vn_sdk)
  # The SDK's own symbols stay inside the library.
  target_link_options(${name} PRIVATE -Wl,--exclude-libs,ALL)
  # The libraries of the shared folder, for the targets that load them all.
  if(M_OUTPUT_DIRECTORY STREQUAL VN_MODULE_LIBRARY_DIR)
    set_property(GLOBAL APPEND PROPERTY VN_MODULE_LIBRARIES ${name})
  endif()
endfunction()

# vn_test_needs(<test executable> <targets>...): the test executable is
# built after the targets (plug-ins, tools). Callable from any folder: the
# list is kept in the cache until vn_add_tests has used it.
function(vn_test_needs test)
  set(deps ${VN_TEST_DEPS_${test}} ${ARGN})
  list(REMOVE_DUPLICATES deps)
  set(VN_TEST_DEPS_${test} ${deps} CACHE INTERNAL "")
endfunction()

# One gtest executable per folder below tests/ that holds *.cpp files.
function(vn_add_tests)
  include(GoogleTest)
  file(GLOB_RECURSE all_tests CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/*_test.cpp)
  set(dirs "")
  foreach(f IN LISTS all_tests)
    get_filename_component(d ${f} DIRECTORY)
    list(APPEND dirs ${d})
  endforeach()
  list(REMOVE_DUPLICATES dirs)
  foreach(d IN LISTS dirs)
    file(GLOB srcs CONFIGURE_DEPENDS ${d}/*.cpp)
    file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR}/tests ${d})
    string(REPLACE "/" "_" name "test_${rel}")
    add_executable(${name} ${srcs})
    target_link_libraries(${name} PRIVATE vn_testkit vn_test_main vn_core GTest::gtest GTest::gmock)
    target_compile_definitions(${name} PRIVATE
      VN_SOURCE_DIR="${CMAKE_SOURCE_DIR}" VN_BINARY_DIR="${CMAKE_BINARY_DIR}")
    # Each test executable may name targets it needs built first (plug-ins,
    # tools) in a variable VN_TEST_DEPS_<name>, set by the folder owners.
    if(DEFINED VN_TEST_DEPS_${name})
      add_dependencies(${name} ${VN_TEST_DEPS_${name}})
    endif()
    # Each configure run sets the lists afresh.
    unset(VN_TEST_DEPS_${name} CACHE)
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 600
      WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
  endforeach()
endfunction()

function(vn_add_benchmarks)
  find_package(benchmark QUIET)
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/benchmarks/*.cpp)
  list(FILTER srcs EXCLUDE REGEX "/benchmarks/startup_probe/")
  if(NOT benchmark_FOUND OR NOT srcs)
    return()
  endif()
  add_executable(vn_bench ${srcs})
  # The start-up benchmark's lean host, a program of its own so that nothing
  # of ours is loaded before the plug-in it opens.
  add_executable(vn_startup_probe ${CMAKE_SOURCE_DIR}/benchmarks/startup_probe/vn_startup_probe.cpp)
  target_include_directories(vn_startup_probe PRIVATE ${CMAKE_SOURCE_DIR})
  target_link_libraries(vn_startup_probe PRIVATE ${CMAKE_DL_LIBS})
  set_target_properties(vn_startup_probe PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
  add_dependencies(vn_bench vn_startup_probe)
  target_link_libraries(vn_bench PRIVATE vn_testkit vn_core benchmark::benchmark)
  target_compile_definitions(vn_bench PRIVATE VN_BINARY_DIR="${CMAKE_BINARY_DIR}")
  # Some benchmarks play the test projects; every module library is timed.
  if(TARGET vn_test_projects)
    add_dependencies(vn_bench vn_test_projects)
  endif()
  get_property(libraries GLOBAL PROPERTY VN_MODULE_LIBRARIES)
  if(libraries)
    add_dependencies(vn_bench ${libraries})
  endif()
  # The start-up benchmark opens the plug-ins in fresh processes.
  foreach(plugin IN ITEMS vn_vst vn_gain_plugin)
    if(TARGET ${plugin})
      add_dependencies(vn_bench ${plugin})
    endif()
  endforeach()
  # The hosting benchmark runs the probe plug-in.
  if(TARGET vn_hosted_probe)
    add_dependencies(vn_bench vn_hosted_probe)
  endif()
endfunction()

# One libFuzzer executable per tests/fuzz/*_fuzz.cpp (with the shared support
# sources) and the seed corpus writer vn_fuzz_seeds.
function(vn_add_fuzzers)
  set(dir ${CMAKE_SOURCE_DIR}/tests/fuzz)
  file(GLOB targets CONFIGURE_DEPENDS ${dir}/*_fuzz.cpp)
  add_library(vn_fuzz_support STATIC ${dir}/FuzzSupport.cpp ${CMAKE_SOURCE_DIR}/tools/vnhost/MidiFile.cpp)
  target_link_libraries(vn_fuzz_support PUBLIC vn_core vn_testkit vn_project_description)
  add_custom_target(vn_fuzzers)
  foreach(src IN LISTS targets)
    get_filename_component(name ${src} NAME_WE)
    add_executable(${name} ${src})
    add_dependencies(vn_fuzzers ${name})
    target_link_libraries(${name} PRIVATE vn_fuzz_support)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  endforeach()
  add_executable(vn_fuzz_seeds ${dir}/fuzz_seeds.cpp)
  target_link_libraries(vn_fuzz_seeds PRIVATE vn_fuzz_support)
  target_compile_definitions(vn_fuzz_seeds PRIVATE VN_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  add_dependencies(vn_fuzzers vn_fuzz_seeds)
endfunction()
