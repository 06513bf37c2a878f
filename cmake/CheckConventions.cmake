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
#       a lambda inside it counts as the function), or from an inline
#       zbsStatus member whose body is on its signature's line:
#                                        zbsStatus F() { return 3; }
#     A variable of those names that holds something else than a status
#     is named for what it holds.
#   - `constexpr zbsStatus` (a status name) is defined only in a status.h,
#     the folder's one table.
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
set(alloc_escape "new +\\(std::nothrow\\)|catch *\\( *const +std::bad_alloc *&")

set(top_end "^(}|class |struct |namespace )")
set(any "${stored}|${compared}|zbsStatus|${literal_return}|${top_definition}|${top_end}|${alloc_escape}|${assigned}")

foreach(src IN LISTS sources)
  file(STRINGS "${ROOT}/${src}" lines REGEX "${any}")
  get_filename_component(name "${src}" NAME)
  set(in_status_function FALSE)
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
      if(line MATCHES "${literal_return}" AND (in_status_function OR line MATCHES "${inline_status}"))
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
