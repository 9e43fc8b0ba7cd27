# Checks the include rules of the source tree: cmake -DSOURCE_DIR=<tree> -P CheckLayout.cmake
#  - the dataset engine (data/engine/) includes nothing of data/ or of any subsystem;
#  - no window-free file (a folder's own files, not its windows/) includes a window header of
#    the foundation or of a windows/ folder;
#  - only the engine speaks SQLite's own dialect: no other file of the program's folders
#    (windows/ and tools in them included) includes sqlite3.h or names the C API, a pragma,
#    the system tables, the Qt driver or the engine's collation.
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

set(program_folders foundation data shell cards documents selections calendar reports mailing export intake)
# Plain text, not regular expressions (the include is checked on its own below).
set(dialect_words "sqlite3_" "PRAGMA" "pragma_" "sqlite_master" "sqlite_schema" "sqlite_temp_master" "QSQLITE"
    "COLLATE QCI" "QFOLD(")
set(program_files)
foreach(folder ${program_folders})
  file(GLOB_RECURSE files ${SOURCE_DIR}/${folder}/*.h ${SOURCE_DIR}/${folder}/*.cpp)
  list(APPEND program_files ${files})
endforeach()
list(FILTER program_files EXCLUDE REGEX "^${SOURCE_DIR}/data/engine/")
foreach(file ${program_files})
  file(READ ${file} text)
  if(text MATCHES "#[ \t]*include[ \t]*<sqlite3\\.h>")
    list(APPEND failures "${file}: only the engine includes sqlite3.h")
  endif()
  foreach(word ${dialect_words})
    string(FIND "${text}" "${word}" at)
    if(at GREATER_EQUAL 0)
      list(APPEND failures "${file}: SQLite's dialect (${word}) belongs in data/engine/")
    endif()
  endforeach()
endforeach()

if(failures)
  # One unwrapped line per breach, so a test can name the breach it expects.
  foreach(failure ${failures})
    message(NOTICE "layout rule broken: ${failure}")
  endforeach()
  list(LENGTH failures count)
  message(FATAL_ERROR "${count} layout rule(s) broken")
endif()
message(STATUS "Layout rules hold for ${SOURCE_DIR}")
