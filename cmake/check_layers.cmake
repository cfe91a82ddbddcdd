# Fails when a source file includes a header of a higher layer.
#   cmake -DROOT=<source dir> -P check_layers.cmake
# The layers, lowest first (README, "Layout"); folders on one line are one
# layer and may include each other. Tools, tests and the rest sit above all.
set(layers
  "platform vn_sdk"
  "engine"
  "registry"
  "modules"
  "document parameters"
  "graph"
  "gui controls"
  "shell")

set(rank 0)
foreach(layer IN LISTS layers)
  string(REPLACE " " ";" folders "${layer}")
  foreach(folder IN LISTS folders)
    set(RANK_${folder} ${rank})
  endforeach()
  math(EXPR rank "${rank} + 1")
endforeach()

set(failures 0)
foreach(layer IN LISTS layers)
  string(REPLACE " " ";" folders "${layer}")
  foreach(folder IN LISTS folders)
    file(GLOB_RECURSE files ${ROOT}/${folder}/*.h ${ROOT}/${folder}/*.cpp)
    foreach(f IN LISTS files)
      file(STRINGS ${f} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
      foreach(line IN LISTS includes)
        string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*" "\\1" path "${line}")
        string(REGEX MATCH "^[^/]+" top "${path}")
        if(NOT DEFINED RANK_${top})
          continue()
        endif()
        if(RANK_${top} GREATER RANK_${folder})
          file(RELATIVE_PATH rel ${ROOT} ${f})
          message("${rel}: includes \"${path}\", a higher layer")
          math(EXPR failures "${failures} + 1")
        endif()
      endforeach()
    endforeach()
  endforeach()
endforeach()

if(failures GREATER 0)
  message(FATAL_ERROR "${failures} include(s) point up a layer")
endif()
