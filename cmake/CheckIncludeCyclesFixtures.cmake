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

# Runs the script on the folder `lib` of the tree (or with the arguments in
# ARGN); `expect` is PASS or a text its output must show.
function(expect_cycles name expect)
  set(args ${ARGN})
  if(NOT args)
    set(args lib)
  endif()
  execute_process(COMMAND ${PYTHON} ${SCRIPT} --root ${tree} ${args}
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

# Every source folder: one nobody names is found, the folders that hold no
# program code are left out, and the known list must stay true.
write_sound_tree()
foreach(skipped tests/lib bench fuzz build-x .hidden)
  file(WRITE "${tree}/${skipped}/p.h" "#include \"${skipped}/q.h\"\n")
  file(WRITE "${tree}/${skipped}/q.h" "#include \"${skipped}/p.h\"\n")
endforeach()
expect_cycles("every folder, sound" PASS --all)
file(WRITE "${tree}/new/deep/p.h" "#include \"new/deep/q.h\"\n")
file(WRITE "${tree}/new/deep/q.cpp" "#include \"new/deep/p.h\"\n")
file(WRITE "${tree}/new/deep/q.h" "#pragma once\n")
expect_cycles("a new folder's cycle" "new/deep/: a cycle of 2 units: p q" --all)
expect_cycles("a known cycle" PASS --all --known-cycles new/deep)
expect_cycles("a known folder without a cycle" "lib/: named as a folder with a cycle, but it has none"
              --all --known-cycles new/deep lib)
expect_cycles("a known folder gone" "gone/: named as a folder with a cycle, but it holds no sources"
              --all --known-cycles new/deep gone)

file(REMOVE_RECURSE "${WORK}")
if(failures)
  message(FATAL_ERROR "The include-cycle script misjudged a fixture tree:${failures}")
endif()
message(STATUS "The include-cycle script judges every fixture tree as expected")
