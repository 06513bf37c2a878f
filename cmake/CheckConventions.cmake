# Checks the program's sources for the status and allocation conventions of
# foundation/status.h and foundation/alloc.h.
# Run as: cmake -DROOT=<source dir> -P CheckConventions.cmake
#
# Every .h, .cpp and .c outside tests/, bench/, fuzz/ and build trees is read;
# comments and string literals are not told apart, so a rule's text in a
# comment counts too. The rules:
#   - A status is named, never written as a number (0, success, may stay
#     0). A non-zero digit literal fails where it is
#       stored through a status pointer:   *status = 3;   *st = 3;
#       given to or compared with a status variable named status, st or
#       m_status:                         status = 3;   st != 3   status == 3
#       the initial value of a status:     zbsStatus s = 3;   zbsStatus s{3};
#       made into a status:                zbsStatus{3}   zbsStatus(3)
#       returned from a function whose definition starts at the start of a
#       line with the return type zbsStatus (up to the `}` that closes it at
#       the start of a line, or the next class or definition starting there;
#       a lambda inside it counts as the function), from a zbsStatus member
#       defined inside its class (its body opens on the signature's line and
#       ends at the `}` indented as the signature), or from an inline
#       zbsStatus member whose body is on its signature's line:
#                                        zbsStatus F() { return 3; }
#       returned as a branch of a conditional from such a function:
#                                        return ready ? 0 : 6;
#       given to or compared with a variable the same file declares as a
#       zbsStatus:                        zbsStatus ended = ...; ended == 1
#     A variable of those names that holds something else than a status
#     is named for what it holds.
#   - `constexpr zbsStatus` (a status name) is defined only in a status.h,
#     the folder's one table.
#   - In a status.h a number is given once: two rows or constants of the
#     table with one number are refused, and so is a constant that names a
#     status of another name (`kNoReplies = zbs::kNoMemory`), which gives a
#     second meaning to a number. Repeating a lower layer's status under its
#     own name (`kNoMemory = zbs::kNoMemory`) is allowed.
#   - `new (std::nothrow)` and `catch (const std::bad_alloc&)` appear only in
#     foundation/alloc.h (the allocation helpers) and in the framework's
#     dispatch (platform/afx/), which turns a failed allocation into the
#     framework's memory exception.

cmake_minimum_required(VERSION 3.20)

if(NOT ROOT)
  message(FATAL_ERROR "CheckConventions: pass -DROOT=<source dir>")
endif()

set(failures "")

file(GLOB top_entries RELATIVE "${ROOT}" "${ROOT}/*")
set(sources "")
foreach(entry IN LISTS top_entries)
  if(IS_DIRECTORY "${ROOT}/${entry}" AND NOT entry MATCHES "^(\\.|build)"
     AND NOT entry MATCHES "^(tests|bench|fuzz|cmake|scripts|docs)$")
    file(GLOB_RECURSE found RELATIVE "${ROOT}"
         "${ROOT}/${entry}/*.h" "${ROOT}/${entry}/*.cpp" "${ROOT}/${entry}/*.c")
    list(APPEND sources ${found})
  endif()
endforeach()
list(SORT sources)

set(digits "[1-9][0-9]*")
set(status_var "(status|st|m_status)")
# Stored through a pointer, assigned, compared.
set(stored "\\*${status_var} *= *${digits} *;")
set(assigned "(^|[^A-Za-z0-9_.>*])${status_var} *= *${digits} *;")
set(compared "(^|[^A-Za-z0-9_.>])\\*?${status_var} *[!=]= *${digits}([^0-9xXuUlL.]|$)")
set(initial "zbsStatus +[A-Za-z_][A-Za-z0-9_]* *(= *${digits} *;|\\{ *${digits} *\\})")
set(made "(^|[^A-Za-z0-9_])zbsStatus *[({] *${digits} *[)}]")
set(literal_return "return +${digits} *;")
# A definition starting at the start of a line, and one returning a status.
set(top_definition "^[A-Za-z_][^;]*\\([^;]*$")
set(status_definition "^([A-Za-z_]+ +)*zbsStatus +[A-Za-z_][A-Za-z0-9_:~]*\\(")
set(inline_status "zbsStatus +[A-Za-z_][A-Za-z0-9_]*\\([^;]*\\)[^;]*\\{[^}]*return +${digits} *;")
set(status_name "constexpr +zbsStatus")
# A zbsStatus member defined inside its class, its body left open on the
# signature's line; the leading blanks are its indentation.
set(member_status "^( +)([A-Za-z_]+ +)*zbsStatus +[A-Za-z_][A-Za-z0-9_]*\\(.*\\{ *$")
# A conditional one of whose branches is a number, as the returned value.
set(literal_branch "return [^;]*\\? *${digits} *: *[^;)]*;|return [^;?]*\\?[^;]*: *${digits} *;")
# A variable declared as a status.
set(status_declared "zbsStatus +([A-Za-z_][A-Za-z0-9_]*) *(=|;|\\{)")
# A status table's rows and constants, and a constant naming another status.
set(table_row "X\\((k[A-Za-z0-9_]*), *([0-9]+),")
set(table_constant "constexpr +zbsStatus +(k[A-Za-z0-9_]*) *= *([0-9]+) *;")
set(table_alias "constexpr +zbsStatus +(k[A-Za-z0-9_]*) *= *([A-Za-z_][A-Za-z0-9_]*::)*(k[A-Za-z0-9_]*) *;")
set(alloc_escape "new +\\(std::nothrow\\)|catch *\\( *const +std::bad_alloc *&")

set(top_end "^(}|class |struct |namespace )")
# The lines any rule can look at (without groups: the pattern's groups are
# limited).
set(any "zbsStatus|return|= *[1-9]|^}|^ +}|^[A-Za-z_]|new +\\(std::nothrow\\)|bad_alloc|\\?")

# The status tables of a status.h: a table is one status list with the
# constants of the namespace that holds it. Each number once in a table, and
# no constant that names another status.
set(list_start "#define +([A-Z_]+_STATUS_LIST)\\(X\\)")
set(list_tabled "ZBS_STATUS_TABLE\\(([A-Z_]+_STATUS_LIST),")
set(namespace_start "^namespace +([A-Za-z_:]+) *\\{")
function(check_table src)
  file(STRINGS "${ROOT}/${src}" rows REGEX "X\\(k|constexpr +zbsStatus|_STATUS_LIST|^namespace ")
  set(found "")
  set(list_name "")
  set(space "")
  foreach(row IN LISTS rows)
    string(REPLACE ";" "" shown "${row}")
    string(STRIP "${shown}" shown)
    set(number "")
    if(row MATCHES "${list_start}")
      # The list's lines, joined at their continuation backslashes.
      set(list_name "${CMAKE_MATCH_1}")
      string(REGEX MATCHALL "${table_row}" list_rows "${row}")
      foreach(list_row IN LISTS list_rows)
        string(REGEX MATCH "${table_row}" list_row "${list_row}")
        if("${CMAKE_MATCH_2}" IN_LIST "numbers_${list_name}")
          list(APPEND found "${src}: status number ${CMAKE_MATCH_2} given twice in one table: ${CMAKE_MATCH_1}")
        endif()
        list(APPEND "numbers_${list_name}" "${CMAKE_MATCH_2}")
      endforeach()
    elseif(row MATCHES "${namespace_start}")
      set(space "${CMAKE_MATCH_1}")
    elseif(row MATCHES "${list_tabled}")
      list(APPEND "in_${space}" ${numbers_${CMAKE_MATCH_1}})
    elseif(row MATCHES "${table_constant}")
      set(number "${CMAKE_MATCH_2}")
      set(row_name "${CMAKE_MATCH_1}")
      set(table "in_${space}")
    elseif(row MATCHES "${table_alias}" AND NOT CMAKE_MATCH_1 STREQUAL CMAKE_MATCH_3)
      list(APPEND found "${src}: a status constant that names another status: ${shown}")
    endif()
    if(NOT number STREQUAL "")
      if("${number}" IN_LIST ${table})
        list(APPEND found "${src}: status number ${number} given twice in one table: ${row_name}")
      endif()
      list(APPEND ${table} "${number}")
    endif()
  endforeach()
  set(table_failures "${found}" PARENT_SCOPE)
endfunction()

foreach(src IN LISTS sources)
  get_filename_component(name "${src}" NAME)
  if(name STREQUAL "status.h")
    check_table("${src}")
    list(APPEND failures ${table_failures})
  endif()
  # Variables this file declares as statuses are checked as `status` is.
  file(STRINGS "${ROOT}/${src}" declarations REGEX "${status_declared}")
  set(names "status" "st" "m_status")
  foreach(declaration IN LISTS declarations)
    string(REGEX MATCHALL "${status_declared}" declared "${declaration}")
    foreach(one IN LISTS declared)
      if(one MATCHES "${status_declared}")
        list(APPEND names "${CMAKE_MATCH_1}")
      endif()
    endforeach()
  endforeach()
  list(REMOVE_DUPLICATES names)
  string(REPLACE ";" "|" status_var "(${names})")
  set(stored "\\*${status_var} *= *${digits} *;")
  set(assigned "(^|[^A-Za-z0-9_.>*])${status_var} *= *${digits} *;")
  set(compared "(^|[^A-Za-z0-9_.>])\\*?${status_var} *[!=]= *${digits}([^0-9xXuUlL.]|$)")
  file(STRINGS "${ROOT}/${src}" lines REGEX "${any}")
  set(in_status_function FALSE)
  set(member_indent "")
  foreach(line IN LISTS lines)
    string(REPLACE ";" "" shown "${line}")
    string(STRIP "${shown}" shown)
    # Status names live in the folder's table.
    if(line MATCHES "${status_name}" AND NOT name STREQUAL "status.h")
      list(APPEND failures "${src}: a status name outside status.h: ${shown}")
    endif()
    # Allocation failures are answered by the helpers.
    if(line MATCHES "${alloc_escape}" AND NOT src STREQUAL "foundation/alloc.h"
       AND NOT src MATCHES "^platform/afx/")
      list(APPEND failures "${src}: a nothrow new or a caught std::bad_alloc outside foundation/alloc.h: ${shown}")
    endif()
    # Literal statuses.
    if(NOT name STREQUAL "status.h")
      if(line MATCHES "${stored}" OR line MATCHES "${assigned}" OR line MATCHES "${compared}"
         OR line MATCHES "${made}" OR (line MATCHES "${initial}" AND NOT line MATCHES "${status_name}"))
        list(APPEND failures "${src}: a status written as a number: ${shown}")
      endif()
      if(line MATCHES "^#")
      elseif(line MATCHES "${top_end}")
        set(in_status_function FALSE)
      elseif(line MATCHES "${top_definition}")
        if(line MATCHES "${status_definition}")
          set(in_status_function TRUE)
        else()
          set(in_status_function FALSE)
        endif()
      endif()
      set(in_member FALSE)
      if(NOT member_indent STREQUAL "")
        if(line MATCHES "^${member_indent}}")
          set(member_indent "")
        else()
          set(in_member TRUE)
        endif()
      elseif(line MATCHES "${member_status}")
        set(member_indent "${CMAKE_MATCH_1}")
      endif()
      if(line MATCHES "${literal_return}" AND (in_status_function OR in_member OR line MATCHES "${inline_status}"))
        list(APPEND failures "${src}: a status returned as a number: ${shown}")
      elseif(line MATCHES "${literal_branch}" AND (in_status_function OR in_member OR line MATCHES "zbsStatus +[A-Za-z_][A-Za-z0-9_]*\\(.*\\{"))
        list(APPEND failures "${src}: a status returned as a number: ${shown}")
      endif()
    endif()
  endforeach()
endforeach()

list(LENGTH sources checked)
if(failures)
  list(LENGTH failures count)
  string(REPLACE ";" "\n  " text "${failures}")
  message(FATAL_ERROR "${count} convention failures in ${checked} files:\n  ${text}")
endif()
message(STATUS "${checked} files follow the status and allocation conventions")
