# Checks the layout table of README.md ("## Layout") against the folders of
# the tree.
# Run as: cmake -DROOT=<source dir> -P CheckReadmeLayout.cmake
#
# The table runs from its head line under "## Layout" to the first line that
# is not a table line. A row names its folders in its first cell (every
# `folder/`); its other cells may name sub-folders of the row's one folder as
# `name/` (`returnmodel/` ... `base/`, `io/`) and other folders by their whole
# path (`tests/support/`). A `name/` that is no sub-folder of the row's folder
# is the top-level folder of that name.
#   - Every top-level folder (but hidden folders and build trees), itself or
#     through a sub-folder, and every folder that holds sources (.h, .cpp,
#     .c) outside tests/, bench/ and fuzz/ is named by the table.
#   - Every folder the table names exists.

cmake_minimum_required(VERSION 3.20)

if(NOT ROOT)
  message(FATAL_ERROR "CheckReadmeLayout: pass -DROOT=<source dir>")
endif()

set(failures "")
set(named "")

file(STRINGS "${ROOT}/README.md" readme_lines)
set(state before)
foreach(line IN LISTS readme_lines)
  if(state STREQUAL before)
    if(line MATCHES "^## Layout *$")
      set(state heading)
    endif()
    continue()
  endif()
  if(state STREQUAL heading)
    if(line MATCHES "^\\|")
      set(state table)
    elseif(line MATCHES "^#")
      break()  # the next section: the layout has no table
    endif()
    continue()
  endif()
  if(NOT line MATCHES "^\\|")
    break()
  endif()
  if(line MATCHES "^\\|[- |:]*$")
    continue()  # the line under the head
  endif()
  string(REGEX MATCH "^\\|([^|]*)\\|(.*)$" _ "${line}")
  set(first "${CMAKE_MATCH_1}")
  set(rest "${CMAKE_MATCH_2}")
  string(REGEX MATCHALL "`[a-z0-9_./-]+/`" own "${first}")
  string(REPLACE "`" "" own "${own}")
  if(NOT own)
    list(APPEND failures "README.md: a row of the layout table names no folder in its first cell: ${line}")
    continue()
  endif()
  list(APPEND named ${own})
  list(LENGTH own own_count)
  string(REGEX MATCHALL "`[a-z0-9_./-]+/`" mentioned "${rest}")
  string(REPLACE "`" "" mentioned "${mentioned}")
  foreach(name IN LISTS mentioned)
    if(name MATCHES "^[^/]+/$" AND own_count EQUAL 1 AND IS_DIRECTORY "${ROOT}/${own}${name}")
      list(APPEND named "${own}${name}")
    else()
      list(APPEND named "${name}")
    endif()
  endforeach()
endforeach()
if(state STREQUAL before)
  message(FATAL_ERROR "CheckReadmeLayout: README.md has no \"## Layout\" section")
endif()
if(NOT named)
  message(FATAL_ERROR "CheckReadmeLayout: the layout section of README.md has no table")
endif()
list(REMOVE_DUPLICATES named)

foreach(folder IN LISTS named)
  if(NOT IS_DIRECTORY "${ROOT}/${folder}")
    list(APPEND failures "README.md: the layout table names ${folder}, which is no folder of the tree")
  endif()
endforeach()

# The folders that must be named: the top-level ones and those holding sources.
set(required "")
file(GLOB top_entries RELATIVE "${ROOT}" "${ROOT}/*")
foreach(entry IN LISTS top_entries)
  if(IS_DIRECTORY "${ROOT}/${entry}" AND NOT entry MATCHES "^(\\.|build)")
    # A top-level folder is named itself or through its sub-folders.
    set(through_sub FALSE)
    foreach(folder IN LISTS named)
      string(FIND "${folder}" "${entry}/" at)
      if(at EQUAL 0)
        set(through_sub TRUE)
      endif()
    endforeach()
    if(NOT through_sub)
      list(APPEND required "${entry}/")
    endif()
    if(NOT entry MATCHES "^(tests|bench|fuzz)$")
      file(GLOB_RECURSE sources RELATIVE "${ROOT}"
           "${ROOT}/${entry}/*.h" "${ROOT}/${entry}/*.cpp" "${ROOT}/${entry}/*.c")
      foreach(src IN LISTS sources)
        get_filename_component(dir "${src}" DIRECTORY)
        list(APPEND required "${dir}/")
      endforeach()
    endif()
  endif()
endforeach()
list(REMOVE_DUPLICATES required)
list(SORT required)
foreach(folder IN LISTS required)
  list(FIND named "${folder}" at)
  if(at LESS 0)
    list(APPEND failures "README.md: the layout table does not name ${folder}")
  endif()
endforeach()

if(failures)
  list(LENGTH failures count)
  string(REPLACE ";" "\n  " text "${failures}")
  message(FATAL_ERROR "${count} problem(s) in the layout table of README.md:\n  ${text}")
endif()
list(LENGTH required count)
message(STATUS "ReadmeLayout: the layout table of README.md names all ${count} folders it must")
