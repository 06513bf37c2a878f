# Runs scripts/includecycles on small trees and expects it to pass the
# sound one and to name the cycle of each broken one.
# Run as: cmake -DPYTHON=<python3> -DSCRIPT=<scripts/includecycles> -DWORK=<scratch folder>
#         -P CheckIncludeCyclesFixtures.cmake

cmake_minimum_required(VERSION 3.20)

if(NOT PYTHON OR NOT SCRIPT OR NOT WORK)
  message(FATAL_ERROR "pass -DPYTHON=<python3> -DSCRIPT=<includecycles> -DWORK=<folder>")
endif()

set(failures "")
set(tree "${WORK}/tree")

# Runs the script on the folder `lib` of the tree; `expect` is PASS or a text
# its output must show.
function(expect_cycles name expect)
  execute_process(COMMAND ${PYTHON} ${SCRIPT} --root ${tree} lib
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(expect STREQUAL "PASS")
    if(NOT rc EQUAL 0)
      set(failures "${failures}\n  ${name}: the sound tree fails (${rc}):\n${out}${err}" PARENT_SCOPE)
    endif()
  else()
    string(FIND "${out}" "${expect}" at)
    if(NOT rc EQUAL 1 OR at LESS 0)
      set(failures "${failures}\n  ${name}: expected \"${expect}\", got ${rc}:\n${out}${err}" PARENT_SCOPE)
    endif()
  endif()
endfunction()

# A chain: the header of a uses b, b's source uses c and an interface i that
# c implements; a header of the same name in a sub-folder is another unit.
function(write_sound_tree)
  file(REMOVE_RECURSE "${tree}")
  file(WRITE "${tree}/lib/a.h" "#pragma once\n#include \"lib/b.h\"\n#include <string>\n")
  file(WRITE "${tree}/lib/a.cpp" "#include \"lib/a.h\"\n#include \"lib/c.h\"\n")
  file(WRITE "${tree}/lib/b.h" "#pragma once\n#include \"lib/i.h\"\n")
  file(WRITE "${tree}/lib/b.cpp" "#include \"lib/b.h\"\n#include \"lib/sub/a.h\"\n#include \"other/c.h\"\n")
  file(WRITE "${tree}/lib/c.h" "#pragma once\n#include \"lib/b.h\"\n#include \"lib/i.h\"\n")
  file(WRITE "${tree}/lib/i.h" "#pragma once\n")
  file(WRITE "${tree}/lib/sub/a.h" "#pragma once\n#include \"lib/b.h\"\n")
endfunction()

write_sound_tree()
expect_cycles("sound tree" PASS)

# A source includes a unit whose header includes the first one's.
write_sound_tree()
file(WRITE "${tree}/lib/b.cpp" "#include \"lib/b.h\"\n#include \"lib/c.h\"\n")
expect_cycles("cycle through a source" "a cycle of 2 units: b c")

# A ring through an interface whose header includes a higher unit.
write_sound_tree()
file(WRITE "${tree}/lib/i.h" "#pragma once\n  #  include \"lib/a.h\"\n")
expect_cycles("ring through an interface" "a cycle of 4 units: a b c i")

file(REMOVE_RECURSE "${WORK}")
if(failures)
  message(FATAL_ERROR "The include-cycle script misjudged a fixture tree:${failures}")
endif()
message(STATUS "The include-cycle script judges every fixture tree as expected")
