# Runs CheckLayers.cmake on small trees and expects it to pass the sound one
# and to fail each broken one with its own message.
# Run as: cmake -DCHECK=<CheckLayers.cmake> -DWORK=<scratch folder> -P CheckLayersFixtures.cmake

cmake_minimum_required(VERSION 3.20)

set(CHECK_ARGS -DQT_ROWS=plat/gdi/ -DHTTPLIB_ROWS=view/ -DCURL_ROWS=plat/core/)
include(${CMAKE_CURRENT_LIST_DIR}/FixtureRunner.cmake)

set(table [=[
Text before the table with a | pipe | that is not a row.

| folder | level | what it holds | may use |
|---|---|---|---|
| `base/` | 1 | the lowest level | standard library |
| `plat/core/` | 2 | a platform layer | `base/` |
| `plat/gdi/` | 3 | a platform layer that may see Qt | `plat/core/` |
| `app/low/` | 3 | the low level of the application | `plat/core/` |
| `view/` | 4 | views | `app/low/` |
| `app/top/` | 5 | the top level; uses `base/` and the rest through `view/` | `view/` |

| hook | declared in |
|---|---|
| `x` | `app/top/` |
]=])

# Writes the sound tree into `dir`.
function(write_sound_tree dir)
  file(REMOVE_RECURSE "${dir}")
  file(WRITE "${dir}/docs/architecture.md" "${table}")
  file(WRITE "${dir}/base/b.h" "#pragma once\n#include <string>\n")
  file(WRITE "${dir}/base/CMakeLists.txt" "calvarin_library(base)\n")
  file(WRITE "${dir}/plat/core/c.h" "#pragma once\n#include \"base/b.h\"\n")
  file(WRITE "${dir}/plat/core/n.c" "#include <curl/curl.h>\n")
  file(WRITE "${dir}/plat/core/CMakeLists.txt"
       "calvarin_library(core DEPENDS base)\ntarget_link_libraries(core PRIVATE CURL::libcurl)\n")
  file(WRITE "${dir}/plat/gdi/g.h" "#pragma once\n#include \"plat/core/c.h\"\n")
  file(WRITE "${dir}/plat/gdi/g.cpp" "#include \"plat/gdi/g.h\"\n#include <QImage>\n")
  file(WRITE "${dir}/plat/gdi/CMakeLists.txt"
       "calvarin_library(gdi DEPENDS core base)\ntarget_link_libraries(gdi PRIVATE Qt6::Gui)\n")
  file(WRITE "${dir}/app/low/l.h" "#pragma once\n#include \"plat/core/c.h\"\n#include \"l2.h\"\n")
  file(WRITE "${dir}/app/low/l2.h" "#pragma once\n")
  file(WRITE "${dir}/app/low/CMakeLists.txt" "calvarin_library(app_low DEPENDS core base)\n")
  file(WRITE "${dir}/view/v.cpp" "#include \"app/low/l.h\"\n#include <httplib.h>\n")
  file(WRITE "${dir}/view/CMakeLists.txt"
       "calvarin_library(view DEPENDS app_low core)\ntarget_link_libraries(view PRIVATE PkgConfig::CPPHTTPLIB)\n")
  file(WRITE "${dir}/app/top/t.cpp" "#include \"view/v.h\"\n#include \"app/low/l.h\"\n")
  file(WRITE "${dir}/app/top/CMakeLists.txt" "calvarin_library(app_top DEPENDS view app_low)\n")
  file(WRITE "${dir}/tests/view/v_test.cpp" "#include \"app/top/t.h\"\n#include \"tests/support/s.h\"\n")
endfunction()

set(tree "${WORK}/tree")

write_sound_tree("${tree}")
expect_check("sound tree" "${tree}" PASS)

# A lower level includes a higher one.
write_sound_tree("${tree}")
file(WRITE "${tree}/app/low/bad.cpp" "#include \"app/top/t.h\"\n")
expect_check("upward include" "${tree}" "app/low/bad.cpp: \"app/top/t.h\": app/low/ may not use app/top/")

# A folder with sources that has no row.
write_sound_tree("${tree}")
file(WRITE "${tree}/extra/e.cpp" "#include \"base/b.h\"\n")
expect_check("unlisted folder" "${tree}" "extra/e.cpp: its folder extra/ is not a row")

# A subfolder of a multi-level folder that has no row.
write_sound_tree("${tree}")
file(WRITE "${tree}/app/middle/m.h" "#pragma once\n")
expect_check("unlisted level" "${tree}" "app/middle/m.h: its folder app/middle/ is not a row")

# Qt in a header of a Qt layer, and in a layer without Qt.
write_sound_tree("${tree}")
file(WRITE "${tree}/plat/gdi/gq.h" "#pragma once\n#include <QColor>\n")
expect_check("Qt in a header" "${tree}" "plat/gdi/gq.h: <QColor>")
write_sound_tree("${tree}")
file(WRITE "${tree}/plat/core/cq.cpp" "#include <QString>\n")
expect_check("Qt outside its layers" "${tree}" "plat/core/cq.cpp: <QString>")
write_sound_tree("${tree}")
file(APPEND "${tree}/plat/core/CMakeLists.txt" "target_link_libraries(core PRIVATE Qt6::Core)\n")
expect_check("Qt linked outside its layers" "${tree}" "core links Qt6::Core")

set(CHECK_ARGS -DQT_ROWS=plat/gdi/ -DHTTPLIB_ROWS=view/ -DCURL_ROWS=plat/core/)

# A CMake dependency the row does not allow.
write_sound_tree("${tree}")
file(WRITE "${tree}/view/CMakeLists.txt" "calvarin_library(view DEPENDS app_top\n  app_low core)\n")
expect_check("upward dependency" "${tree}" "view depends on app_top: view/ may not use app/top/")

# A relative include and a test including another test folder's files.
write_sound_tree("${tree}")
file(WRITE "${tree}/view/r.cpp" "#include \"../base/b.h\"\n")
expect_check("relative include" "${tree}" "view/r.cpp: \"../base/b.h\"")
write_sound_tree("${tree}")
file(WRITE "${tree}/tests/app/a_test.cpp" "#include \"tests/view/helper.h\"\n")
expect_check("test folder crossing" "${tree}" "a test folder includes only its own files")

# A row that uses a row below it in the table, a level not above the rows
# it uses, and a row in the old form (number first).
write_sound_tree("${tree}")
string(REPLACE "| views | `app/low/` |" "| views | `app/low/`, `app/top/` |" bad_table "${table}")
file(WRITE "${tree}/docs/architecture.md" "${bad_table}")
expect_check("use of a later row" "${tree}" "view/ uses app/top/, which is not a row above it")
write_sound_tree("${tree}")
string(REPLACE "| `view/` | 4 |" "| `view/` | 3 |" bad_table "${table}")
file(WRITE "${tree}/docs/architecture.md" "${bad_table}")
expect_check("level not above" "${tree}" "view/ is at level 3, not above app/low/ at level 3")
write_sound_tree("${tree}")
string(REPLACE "| `view/` | 4 | views |" "| 4 | `view/` | views |" bad_table "${table}")
file(WRITE "${tree}/docs/architecture.md" "${bad_table}")
expect_check("row in the old form" "${tree}" "a row of the level table starts with its folder")

finish_fixtures("layer check")
