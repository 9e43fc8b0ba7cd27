# Checks the include rules of the source tree: cmake -DSOURCE_DIR=<tree> -P CheckLayout.cmake
#  - the dataset engine (data/engine/) includes nothing of data/ or of any subsystem;
#  - no window-free file (a folder's own files, not its windows/) includes a window header of
#    the foundation or of a windows/ folder.
if(NOT SOURCE_DIR)
  message(FATAL_ERROR "SOURCE_DIR is not set")
endif()

set(subsystems data cards shell selections calendar documents reports mailing export intake lantern)
set(failures)

function(quoted_includes file out)
  file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  set(result)
  foreach(line ${lines})
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*" "\\1" header "${line}")
    list(APPEND result ${header})
  endforeach()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

file(GLOB engine_files ${SOURCE_DIR}/data/engine/*.h ${SOURCE_DIR}/data/engine/*.cpp)
foreach(file ${engine_files})
  quoted_includes(${file} headers)
  foreach(header ${headers})
    if(header MATCHES "^foundation/widgets/" OR NOT header MATCHES "^(data/engine|foundation)/")
      list(APPEND failures "${file}: the engine includes ${header}")
    endif()
  endforeach()
endforeach()

set(core_files)
foreach(folder foundation data/engine ${subsystems})
  file(GLOB files ${SOURCE_DIR}/${folder}/*.h ${SOURCE_DIR}/${folder}/*.cpp)
  list(APPEND core_files ${files})
endforeach()
foreach(file ${core_files})
  quoted_includes(${file} headers)
  foreach(header ${headers})
    if(header MATCHES "^foundation/widgets/" OR header MATCHES "/windows/")
      # lantern's engine carries its own scaling dialog and is its own deliverable.
      if(NOT file MATCHES "/lantern/")
        list(APPEND failures "${file}: window-free code includes ${header}")
      endif()
    endif()
  endforeach()
endforeach()

if(failures)
  list(JOIN failures "\n" report)
  message(FATAL_ERROR "Layout rules broken:\n${report}")
endif()
message(STATUS "Layout rules hold for ${SOURCE_DIR}")
