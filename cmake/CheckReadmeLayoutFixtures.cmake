# Runs CheckReadmeLayout.cmake on small trees and expects it to pass the sound
# one and to fail each broken one with its own message.
# Run as: cmake -DCHECK=<CheckReadmeLayout.cmake> -DWORK=<scratch folder> -P CheckReadmeLayoutFixtures.cmake

cmake_minimum_required(VERSION 3.20)

set(CHECK_ARGS "")
include(${CMAKE_CURRENT_LIST_DIR}/FixtureRunner.cmake)

set(readme [=[
# A tree

| folder | a table before the layout |
|---|---|
| `gone/` | not the layout table |

## Layout

| folder | contents |
|---|---|
| `base/` | the base |
| `model/` | the model in levels: `low/`, `high/` (the base is in `base/`) |
| `app/one/`, `app/two/` | two applications |
| `docs/` | documents; the tests' helpers are in `tests/support/` |
| `tests/` | tests |

## After

| `elsewhere/` | not the layout table |
]=])

function(write_sound_tree dir)
  file(REMOVE_RECURSE "${dir}")
  file(WRITE "${dir}/README.md" "${readme}")
  file(WRITE "${dir}/base/b.h" "#pragma once\n")
  file(WRITE "${dir}/model/low/l.h" "#pragma once\n")
  file(WRITE "${dir}/model/high/h.cpp" "\n")
  file(WRITE "${dir}/app/one/o.c" "\n")
  file(WRITE "${dir}/app/two/t.cpp" "\n")
  file(WRITE "${dir}/docs/d.md" "\n")
  file(WRITE "${dir}/tests/support/s.h" "\n")
  file(WRITE "${dir}/tests/model/m_test.cpp" "\n")
  file(WRITE "${dir}/build/x/generated.h" "\n")
  file(WRITE "${dir}/.hidden/x.h" "\n")
endfunction()

set(tree "${WORK}/tree")

write_sound_tree("${tree}")
expect_check("sound tree" "${tree}" PASS)

# A new folder with sources, deep or at the top, and a top-level folder
# without any.
write_sound_tree("${tree}")
file(WRITE "${tree}/app/three/x.h" "#pragma once\n")
expect_check("unnamed source folder" "${tree}" "does not name app/three/")
write_sound_tree("${tree}")
file(WRITE "${tree}/app/x.h" "#pragma once\n")
expect_check("sources beside named sub-folders" "${tree}" "does not name app/")
write_sound_tree("${tree}")
file(WRITE "${tree}/scripts/run" "\n")
expect_check("unnamed top-level folder" "${tree}" "does not name scripts/")

# Folders the table names that are gone: a row's, a sub-folder named in a
# row and a whole path named in a row.
write_sound_tree("${tree}")
file(REMOVE_RECURSE "${tree}/app/two")
expect_check("a row's folder gone" "${tree}" "names app/two/, which is no folder")
write_sound_tree("${tree}")
file(REMOVE_RECURSE "${tree}/model/high")
expect_check("a named sub-folder gone" "${tree}" "names high/, which is no folder")
write_sound_tree("${tree}")
file(REMOVE_RECURSE "${tree}/tests/support")
expect_check("a named path gone" "${tree}" "names tests/support/, which is no folder")

# No layout section at all.
write_sound_tree("${tree}")
file(WRITE "${tree}/README.md" "# A tree\n")
expect_check("no layout" "${tree}" "has no \"## Layout\" section")

finish_fixtures("README layout check")
