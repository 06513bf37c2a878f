# Shared build settings for every Calvarin target.

add_library(calvarin_options INTERFACE)
target_compile_options(calvarin_options INTERFACE -Wall -Wextra -Wpedantic)
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  # The framework's window classes give Create the parameters of their kind
  # and hide the base's on purpose, as the framework they follow does.
  target_compile_options(calvarin_options INTERFACE -Wno-overloaded-virtual)
endif()
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  # GCC 12 warns of overlapping copies inside std::string's own operator+ and
  # assignments once they are inlined in an optimised build (GCC bug 105329,
  # mended in GCC 13): the warning says nothing about this program's code.
  target_compile_options(calvarin_options INTERFACE $<$<NOT:$<CONFIG:Debug>>:-Wno-restrict>)
endif()
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CALVARIN_UNITY)
  # In a batch a source file is an included file, and GCC warns of a class
  # with a member or base from the file's unnamed namespace as it would in a
  # header: in a source file that is how private helper classes are made.
  target_compile_options(calvarin_options INTERFACE -Wno-subobject-linkage)
endif()
if(CALVARIN_WERROR)
  target_compile_options(calvarin_options INTERFACE -Werror)
endif()
if(CALVARIN_SANITIZE)
  target_compile_options(calvarin_options INTERFACE
    -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  target_link_options(calvarin_options INTERFACE -fsanitize=address,undefined)
endif()
# Sources include headers by their folder: #include "foundation/zbsstring.h".
target_include_directories(calvarin_options INTERFACE ${PROJECT_SOURCE_DIR})

# calvarin_library(NAME [EXCLUDE file...] DEPENDS dep...): one static library
# per folder, from every source file in the folder and its subfolders but the
# files named after EXCLUDE (a program's entry point).
# Drops from the list the sources of subfolders that hold a CMakeLists.txt
# of their own: such a folder is a target (or a test program) of its own.
function(calvarin_drop_subprojects var)
  set(kept "")
  foreach(src ${${var}})
    get_filename_component(dir "${src}" DIRECTORY)
    set(own FALSE)
    while(NOT dir STREQUAL CMAKE_CURRENT_SOURCE_DIR AND dir MATCHES "^${CMAKE_CURRENT_SOURCE_DIR}/")
      if(EXISTS "${dir}/CMakeLists.txt")
        set(own TRUE)
        break()
      endif()
      get_filename_component(dir "${dir}" DIRECTORY)
    endwhile()
    if(NOT own)
      list(APPEND kept "${src}")
    endif()
  endforeach()
  set(${var} "${kept}" PARENT_SCOPE)
endfunction()

function(calvarin_library name)
  cmake_parse_arguments(ARG "" "" "DEPENDS;EXCLUDE" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  list(FILTER srcs EXCLUDE REGEX "/CMakeFiles/")
  calvarin_drop_subprojects(srcs)
  foreach(excluded ${ARG_EXCLUDE})
    list(REMOVE_ITEM srcs ${CMAKE_CURRENT_SOURCE_DIR}/${excluded})
  endforeach()
  set(cpps ${srcs})
  list(FILTER cpps INCLUDE REGEX "\\.cpp$")
  if(NOT cpps)
    # A level that holds no code yet (or only headers) still has its target,
    # so that the levels above can declare their use of it.
    add_library(${name} INTERFACE ${srcs})
    target_link_libraries(${name} INTERFACE calvarin_options ${ARG_DEPENDS})
    return()
  endif()
  add_library(${name} STATIC ${srcs})
  set_target_properties(${name} PROPERTIES LINKER_LANGUAGE CXX)
  target_link_libraries(${name} PUBLIC calvarin_options ${ARG_DEPENDS})
endfunction()

set(CALVARIN_TEST_PCH <gtest/gtest.h> <algorithm> <filesystem> <fstream> <functional> <map>
    <memory> <string> <vector>)

# calvarin_test(NAME DEPENDS dep...): one GoogleTest program per tests/ folder,
# called from tests/<folder>/CMakeLists.txt; takes every source in that folder.
function(calvarin_test folder)
  cmake_parse_arguments(ARG "" "" "DEPENDS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  calvarin_drop_subprojects(srcs)
  if(NOT srcs)
    return()
  endif()
  set(exe test_${folder})
  add_executable(${exe} ${srcs})
  target_link_libraries(${exe} PRIVATE ${ARG_DEPENDS} testsupport GTest::gtest GTest::gtest_main GTest::gmock)
  # Every test source parses GoogleTest and the same standard headers: parse
  # them once per program. Most of a test's compile time is there and in
  # instrumenting the code, so this is the cheap half to save.
  target_precompile_headers(${exe} PRIVATE ${CALVARIN_TEST_PCH})
  target_compile_definitions(${exe} PRIVATE
    CALVARIN_TEST_DATA="${PROJECT_SOURCE_DIR}/tests/fixtures"
    CALVARIN_BUILD_DIR="${PROJECT_BINARY_DIR}")
  # One CTest entry per program: each program runs its tests in one process,
  # which is far cheaper under the sanitizers than a process per test.
  # Failing tests are named in the program's output (--output-on-failure).
  # The program's home is made before it starts (a folder of the run's
  # homes, which the run's first test makes anew).
  set(home ${CALVARIN_TEST_HOME}/${folder})
  add_test(NAME ${folder} COMMAND sh -c "mkdir -p \"$HOME\" && exec \"$0\" --gtest_brief=1" $<TARGET_FILE:${exe}>)
  # Files go to the run's own temporary directory, which the test
  # TemporaryFilesRemoved checks after every program has run; settings,
  # data and prints to a home of the program's own (HomeUnchanged checks
  # that the user's stayed as it was); the per-user caches the program keeps
  # go to the build tree, never the user's own.
  set_tests_properties(${folder} PROPERTIES TIMEOUT 600
    ENVIRONMENT "TMPDIR=${CALVARIN_TEST_TMPDIR};XDG_RUNTIME_DIR=${CALVARIN_TEST_RUNTIME};XDG_CACHE_HOME=${PROJECT_BINARY_DIR}/test-cache;HOME=${home};XDG_CONFIG_HOME=${home}/.config;XDG_DATA_HOME=${home}/.local/share;XDG_STATE_HOME=${home}/.local/state"
    FIXTURES_REQUIRED calvarin_tmpdir)
endfunction()

if(CALVARIN_FUZZ)
  # Instrument every library for coverage-guided fuzzing; the fuzz programs
  # themselves link libFuzzer's main.
  target_compile_options(calvarin_options INTERFACE
    -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined
    -fno-omit-frame-pointer)
  target_link_options(calvarin_options INTERFACE -fsanitize=address,undefined)
endif()

# calvarin_resources(TARGET OUTPUT file.res SOURCES a.rc b.rc ... [INCLUDES dir...]
#                    [DEPENDS header...])
# Compiles resource scripts into one .res file at build time. The scripts are
# joined by a generated script that includes each of them, so their ids must
# not clash. Scripts are run through the plain C preprocessor; the constants
# they use come from our own headers (INCLUDES adds search folders, DEPENDS
# names the headers whose change rebuilds the file).
function(calvarin_resources target)
  cmake_parse_arguments(ARG "" "OUTPUT" "SOURCES;INCLUDES;DEPENDS" ${ARGN})
  if(NOT ARG_OUTPUT OR NOT ARG_SOURCES)
    message(FATAL_ERROR "calvarin_resources(${target}) needs OUTPUT and SOURCES")
  endif()
  find_program(CALVARIN_WINDRES NAMES x86_64-w64-mingw32-windres windres REQUIRED)
  find_program(CALVARIN_RC_CPP NAMES cpp REQUIRED)
  set(joined ${CMAKE_CURRENT_BINARY_DIR}/${target}.all.rc)
  set(text "")
  set(srcs "")
  set(incs "")
  foreach(src ${ARG_SOURCES})
    get_filename_component(abs ${src} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    list(APPEND srcs ${abs})
    string(APPEND text "#include \"${abs}\"\n")
    get_filename_component(dir ${abs} DIRECTORY)
    list(APPEND incs --include-dir=${dir})
  endforeach()
  foreach(dir ${ARG_INCLUDES})
    get_filename_component(abs ${dir} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    list(APPEND incs --include-dir=${abs})
  endforeach()
  list(APPEND incs --include-dir=${PROJECT_SOURCE_DIR})
  list(REMOVE_DUPLICATES incs)
  file(CONFIGURE OUTPUT ${joined} CONTENT "${text}")
  get_filename_component(out ${ARG_OUTPUT} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_BINARY_DIR})
  add_custom_command(
    OUTPUT ${out}
    COMMAND ${CALVARIN_WINDRES} --preprocessor=${CALVARIN_RC_CPP} ${incs}
            --input-format=rc --output-format=res -i ${joined} -o ${out}
    DEPENDS ${srcs} ${ARG_DEPENDS} ${joined}
    COMMENT "Compiling resources ${target}"
    VERBATIM)
  add_custom_target(${target} ALL DEPENDS ${out})
  set_target_properties(${target} PROPERTIES CALVARIN_RES_FILE ${out})
endfunction()

# calvarin_formlib(TARGET OUTPUT folder SOURCES a.formlib b.formlib ...
#                  [NAMES c.formlib ...])
# Compiles form-library sources into library files under the output folder
# at build time with the formlib program (tools/formlib). The folder is
# relative to the current binary directory unless absolute. NAMES are
# sources read only for their forms' names (`formlib build --names`): last
# year's library, which conversion packages name.
function(calvarin_formlib target)
  cmake_parse_arguments(ARG "" "OUTPUT" "SOURCES;NAMES" ${ARGN})
  if(NOT ARG_OUTPUT OR NOT ARG_SOURCES)
    message(FATAL_ERROR "calvarin_formlib(${target}) needs OUTPUT and SOURCES")
  endif()
  set(srcs "")
  foreach(src ${ARG_SOURCES})
    get_filename_component(abs ${src} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    list(APPEND srcs ${abs})
  endforeach()
  set(names "")
  foreach(src ${ARG_NAMES})
    get_filename_component(abs ${src} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    list(APPEND names ${abs})
  endforeach()
  set(names_option "")
  if(names)
    set(names_option --names ${names})
  endif()
  get_filename_component(out ${ARG_OUTPUT} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_BINARY_DIR})
  set(stamp ${CMAKE_CURRENT_BINARY_DIR}/${target}.stamp)
  add_custom_command(
    OUTPUT ${stamp}
    COMMAND formlib_cli build ${srcs} ${names_option} -o ${out}
    COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
    DEPENDS ${srcs} ${names} formlib_cli
    COMMENT "Compiling form library ${target}"
    VERBATIM)
  add_custom_target(${target} ALL DEPENDS ${stamp})
  set_target_properties(${target} PROPERTIES CALVARIN_FORMLIB_FOLDER ${out})
endfunction()

# calvarin_bitmaps(TARGET PALETTE palette.bmp OUTPUT_DIR dir SOURCES a.png ... [KEY index])
# Converts pictures authored as PNG into 8-bit BMP files on the application
# palette (the colour table of an 8-bit BMP) at build time with
# scripts/png2bmp; OUTPUT_DIR/a.bmp is made from a.png. KEY is the palette
# index that transparent pixels take (default 0).
function(calvarin_bitmaps target)
  cmake_parse_arguments(ARG "" "PALETTE;OUTPUT_DIR;KEY" "SOURCES" ${ARGN})
  if(NOT ARG_PALETTE OR NOT ARG_OUTPUT_DIR OR NOT ARG_SOURCES)
    message(FATAL_ERROR "calvarin_bitmaps(${target}) needs PALETTE, OUTPUT_DIR and SOURCES")
  endif()
  if(NOT DEFINED ARG_KEY)
    set(ARG_KEY 0)
  endif()
  get_filename_component(palette ${ARG_PALETTE} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  get_filename_component(dir ${ARG_OUTPUT_DIR} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_BINARY_DIR})
  set(script ${PROJECT_SOURCE_DIR}/scripts/png2bmp)
  set(outs "")
  foreach(src ${ARG_SOURCES})
    get_filename_component(abs ${src} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    get_filename_component(name ${abs} NAME_WE)
    set(out ${dir}/${name}.bmp)
    add_custom_command(
      OUTPUT ${out}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
      COMMAND ${CALVARIN_PYTHON} ${script} --palette ${palette} --key ${ARG_KEY} ${abs} ${out}
      DEPENDS ${abs} ${palette} ${script}
      COMMENT "Converting ${name}.png to the application palette"
      VERBATIM)
    list(APPEND outs ${out})
  endforeach()
  add_custom_target(${target} ALL DEPENDS ${outs})
endfunction()

# calvarin_helptitle(TARGET SOURCE folder OUTPUT file.m13)
# Compiles a help title's source folder (Markdown topics, title.txt and the
# pictures they show; docs/help.md) with tools/helpc at build time.
function(calvarin_helptitle target)
  cmake_parse_arguments(ARG "" "SOURCE;OUTPUT" "" ${ARGN})
  if(NOT ARG_SOURCE OR NOT ARG_OUTPUT)
    message(FATAL_ERROR "calvarin_helptitle(${target}) needs SOURCE and OUTPUT")
  endif()
  get_filename_component(src ${ARG_SOURCE} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  file(GLOB srcs CONFIGURE_DEPENDS ${src}/*)
  get_filename_component(dir ${ARG_OUTPUT} DIRECTORY)
  add_custom_command(
    OUTPUT ${ARG_OUTPUT}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
    COMMAND helpc title ${src} ${ARG_OUTPUT}
    DEPENDS helpc ${srcs}
    COMMENT "Compiling help title ${target}"
    VERBATIM)
  add_custom_target(${target} ALL DEPENDS ${ARG_OUTPUT})
endfunction()

# calvarin_helpindex(TARGET OUTPUT file.m13 TITLES a.m13 ...)
# The Tax Library Index: every topic of the titles given, by title.
function(calvarin_helpindex target)
  cmake_parse_arguments(ARG "" "OUTPUT" "TITLES;DEPENDS" ${ARGN})
  add_custom_command(
    OUTPUT ${ARG_OUTPUT}
    COMMAND helpc index ${ARG_OUTPUT} ${ARG_TITLES}
    DEPENDS helpc ${ARG_TITLES}
    COMMENT "Compiling help index ${target}"
    VERBATIM)
  add_custom_target(${target} ALL DEPENDS ${ARG_OUTPUT})
  if(ARG_DEPENDS)
    add_dependencies(${target} ${ARG_DEPENDS})
  endif()
endfunction()

# calvarin_program_part(TARGET ...)
# Targets that make what `cmake --install` puts into the program folder.
# The target `program` (top level) builds them all, so that building it
# alone is enough to install the program.
function(calvarin_program_part)
  set_property(GLOBAL APPEND PROPERTY CALVARIN_PROGRAM_PARTS ${ARGN})
endfunction()
