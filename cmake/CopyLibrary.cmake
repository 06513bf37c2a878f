# Copies the library files (*.FL?) of a form-library folder into another,
# leaving out the caches the source folder may have gained.
# Run as: cmake -DFROM=<folder> -DTO=<folder> -P CopyLibrary.cmake
file(GLOB_RECURSE files RELATIVE ${FROM} ${FROM}/*)
foreach(file ${files})
  if(file MATCHES "\\.[Ff][Ll].$")
    get_filename_component(dir ${TO}/${file} DIRECTORY)
    file(MAKE_DIRECTORY ${dir})
    file(COPY_FILE ${FROM}/${file} ${TO}/${file} ONLY_IF_DIFFERENT)
  endif()
endforeach()
