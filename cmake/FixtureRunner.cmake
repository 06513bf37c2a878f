# What the fixture runners of the tree checks share: running a check script
# on a small tree and judging its answer, and the verdict at the end.
# The including script sets CHECK (the check script) and WORK (its scratch
# folder), and CHECK_ARGS to the -D options the check needs besides ROOT.

if(NOT CHECK OR NOT WORK)
  message(FATAL_ERROR "${CMAKE_PARENT_LIST_FILE}: pass -DCHECK=<script> -DWORK=<folder>")
endif()

set(failures "")

# Runs the check on `dir`; `expect` is PASS or a text its failure must show.
function(expect_check name dir expect)
  execute_process(COMMAND ${CMAKE_COMMAND} -DROOT=${dir} ${CHECK_ARGS} -P ${CHECK}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(expect STREQUAL "PASS")
    if(NOT rc EQUAL 0)
      set(failures "${failures}\n  ${name}: the sound tree fails:\n${err}" PARENT_SCOPE)
    endif()
  else()
    string(FIND "${err}" "${expect}" at)
    if(rc EQUAL 0 OR at LESS 0)
      set(failures "${failures}\n  ${name}: expected a failure naming \"${expect}\", got ${rc}:\n${out}${err}" PARENT_SCOPE)
    endif()
  endif()
endfunction()

# Removes the scratch folder and fails when any tree was misjudged; `what`
# names the check in the messages.
function(finish_fixtures what)
  file(REMOVE_RECURSE "${WORK}")
  if(failures)
    message(FATAL_ERROR "The ${what} misjudged a fixture tree:${failures}")
  endif()
  message(STATUS "The ${what} judges every fixture tree as expected")
endfunction()
