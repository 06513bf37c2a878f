# Runs CheckConventions.cmake on small trees and expects it to pass the sound
# one and to fail each broken one with its own message.
# Run as: cmake -DCHECK=<CheckConventions.cmake> -DWORK=<scratch folder> -P CheckConventionsFixtures.cmake

cmake_minimum_required(VERSION 3.20)

include(${CMAKE_CURRENT_LIST_DIR}/FixtureRunner.cmake)

# Writes the sound tree into `dir`: named statuses in a status.h, a status
# function that answers names and success, numbers that are not statuses,
# and the allocation helper with the framework's dispatch.
function(write_sound_tree dir)
  file(REMOVE_RECURSE "${dir}")
  file(WRITE "${dir}/base/status.h" "#pragma once
using zbsStatus = unsigned short;
inline constexpr zbsStatus kOk = 0;
inline constexpr zbsStatus kNoMemory = 3;
")
  file(WRITE "${dir}/base/alloc.h" "#pragma once\n")
  file(WRITE "${dir}/foundation/alloc.h" "#pragma once
template <class T> T* Make() {
  try { return new (std::nothrow) T(); } catch (const std::bad_alloc&) { return nullptr; }
}
")
  file(WRITE "${dir}/platform/afx/dispatch.cpp" "void Dispatch() {
  try { Run(); } catch (const std::bad_alloc&) { Throw(); }
}
")
  file(WRITE "${dir}/app/a.cpp" "#include \"base/status.h\"
zbsStatus Open(zbsStatus* status, int kind) {
  zbsStatus st = 0;
  if (kind == 3) *status = kNoMemory;
  if (*status == kNoMemory) st = kNoMemory;
  if (kind == 4) return zbsStatus{0};
  return st != 0 ? st : zbsStatus(kNoMemory);
}
int Count(int n) {
  int status = 0;
  if (n > 3) return 3;
  return status;
}
// The pane's list (an id, not a status).
inline constexpr int kList = 1003;
struct Pane {
  zbsStatus Close() { return kOk; }
  int Rows() { return 7; }
};
zbsStatus* Slot(int n);
int Width(int n) {
  if (n == 2) return 4;
  return 0;
}
")
  file(WRITE "${dir}/tests/app/a_test.cpp" "zbsStatus Fake() { return 3; }\n")
endfunction()

set(tree "${WORK}/tree")

write_sound_tree("${tree}")
expect_check("sound tree" "${tree}" PASS)

# A number stored through the status pointer.
write_sound_tree("${tree}")
file(WRITE "${tree}/app/b.cpp" "void Fail(zbsStatus* status) {\n  if (*status == 0) *status = 4;\n}\n")
expect_check("stored number" "${tree}" "app/b.cpp: a status written as a number: if (*status == 0) *status = 4")

# A status compared with a number.
write_sound_tree("${tree}")
file(WRITE "${tree}/app/b.cpp" "bool Quiet(zbsStatus status) {\n  return status != 0 && status != 3;\n}\n")
expect_check("compared number" "${tree}" "app/b.cpp: a status written as a number: return status != 0 && status != 3")

# A status variable that starts as a number.
write_sound_tree("${tree}")
file(WRITE "${tree}/app/b.cpp" "void Run() {\n  zbsStatus failed = 25001;\n}\n")
expect_check("initial number" "${tree}" "app/b.cpp: a status written as a number: zbsStatus failed = 25001")

# A number made into a status, with braces and with parentheses.
write_sound_tree("${tree}")
file(WRITE "${tree}/app/b.cpp" "int Fit(bool squeezed, int measured) {\n  return squeezed ? zbsStatus{1} : measured;\n}\n")
expect_check("number made a status" "${tree}" "app/b.cpp: a status written as a number: return squeezed ? zbsStatus{1} : measured")
write_sound_tree("${tree}")
file(WRITE "${tree}/app/b.cpp" "void Report(Log* log) {\n  log->Add(zbsStatus( 25001 ));\n}\n")
expect_check("number made a status in parentheses" "${tree}" "app/b.cpp: a status written as a number: log->Add(zbsStatus( 25001 ))")

# A number returned from a status function, at the top and inline.
write_sound_tree("${tree}")
file(WRITE "${tree}/app/b.cpp" "ZBS_NODISCARD zbsStatus Find(const Node* node,\n                             int key) {\n  if (node == nullptr) return 10250;\n  return 0;\n}\n")
expect_check("returned number" "${tree}" "app/b.cpp: a status returned as a number: if (node == nullptr) return 10250")
write_sound_tree("${tree}")
file(WRITE "${tree}/app/b.h" "struct View {\n  virtual zbsStatus Detach() { return 6; }\n};\n")
expect_check("returned number inline" "${tree}" "app/b.h: a status returned as a number: virtual zbsStatus Detach() { return 6 }")

# A status name outside the folder's table.
write_sound_tree("${tree}")
file(WRITE "${tree}/app/b.h" "#pragma once\ninline constexpr zbsStatus kCancelled = kNoMemory;\n")
expect_check("status name outside status.h" "${tree}" "app/b.h: a status name outside status.h: inline constexpr zbsStatus kCancelled")

# A nothrow new and a caught std::bad_alloc outside the helpers.
write_sound_tree("${tree}")
file(WRITE "${tree}/app/b.cpp" "Pane* Make() {\n  return new (std::nothrow) Pane;\n}\n")
expect_check("nothrow new" "${tree}" "app/b.cpp: a nothrow new or a caught std::bad_alloc outside foundation/alloc.h: return new (std::nothrow) Pane")
write_sound_tree("${tree}")
file(WRITE "${tree}/platform/winctl/list.cpp" "bool Grow() {\n  try { Add(); } catch (const std::bad_alloc&) { return false; }\n  return true;\n}\n")
expect_check("caught bad_alloc" "${tree}" "platform/winctl/list.cpp: a nothrow new or a caught std::bad_alloc outside foundation/alloc.h")

finish_fixtures("convention check")
