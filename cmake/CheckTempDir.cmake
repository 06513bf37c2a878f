# The temporary directory of a test run (cmake -DDIR=... -DMODE=... -P):
# MODE fresh makes it anew and empty (and the private runtime directory
# RUNTIME that Qt would otherwise make in it, and the folder HOMES of the
# programs' homes); MODE empty fails when anything
# is left in it, naming what, and empties it for the next run.
if(NOT DIR)
  message(FATAL_ERROR "CheckTempDir: give -DDIR")
endif()
if(MODE STREQUAL "fresh")
  file(REMOVE_RECURSE ${DIR})
  file(MAKE_DIRECTORY ${DIR})
  # The test programs' homes (HOMES): made anew, each program's made by its
  # first use.
  if(HOMES)
    file(REMOVE_RECURSE ${HOMES})
    file(MAKE_DIRECTORY ${HOMES})
  endif()
  if(RUNTIME)
    file(MAKE_DIRECTORY ${RUNTIME})
    file(CHMOD ${RUNTIME} PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
  endif()
elseif(MODE STREQUAL "empty")
  file(GLOB left RELATIVE ${DIR} ${DIR}/* ${DIR}/.*)
  list(REMOVE_ITEM left . ..)
  if(left)
    list(JOIN left "\n  " names)
    file(REMOVE_RECURSE ${DIR})
    file(MAKE_DIRECTORY ${DIR})
    message(FATAL_ERROR "The tests left files in their temporary directory:\n  ${names}")
  endif()
else()
  message(FATAL_ERROR "CheckTempDir: MODE is fresh or empty")
endif()
