# Fails when a tracked C++ file differs from what .clang-format gives.
#   cmake -DROOT=<source dir> -DCLANG_FORMAT=<program> -P check_format.cmake
cmake_minimum_required(VERSION 3.25)
execute_process(COMMAND git ls-files *.cpp *.h WORKING_DIRECTORY ${ROOT}
                OUTPUT_VARIABLE listed RESULT_VARIABLE git_result)
if(NOT git_result EQUAL 0)
  # A source tree outside git (an unpacked archive) has nothing to compare.
  message(STATUS "not a git checkout; nothing checked")
  return()
endif()
string(REPLACE "\n" ";" files "${listed}")
list(FILTER files EXCLUDE REGEX "^$")
execute_process(COMMAND ${CLANG_FORMAT} --dry-run --Werror ${files}
                WORKING_DIRECTORY ${ROOT} RESULT_VARIABLE result ERROR_VARIABLE out)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "files not in the tree's layout (run clang-format -i on them):\n${out}")
endif()
