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
  # A layer's table: its own rows, a lower status repeated under its own
  # name, and a number of the rows given again in another namespace.
  file(WRITE "${dir}/app/status.h" "#pragma once
#define ZAP_STATUS_LIST(X) \\
  X(kNoPane, 10250, \"no pane\") \\
  X(kPaneBusy, 10251, \"the pane is busy\")
namespace zap {
ZBS_STATUS_TABLE(ZAP_STATUS_LIST, \"zap::\");
inline constexpr zbsStatus kNoMemory = zbs::kNoMemory;
}
namespace zdoc {
inline constexpr zbsStatus kNoDocument = 10250;
}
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
  zbsStatus Show(bool ready) {
    zbsStatus shown = ready ? kOk : kNoMemory;
    if (shown != 0) return shown;
    return ready ? 0 : kNoMemory;
  }
  int Width(bool wide) {
    return wide ? 6 : 1;
  }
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

# A number returned from a member defined inside its class, and as a branch
# of a conditional.
write_sound_tree("${tree}")
file(WRITE "${tree}/app/b.cpp" "class Actions {\n public:\n  zbsStatus Go(Node* node) override {\n    if (node == nullptr) return 6;\n    return 0;\n  }\n};\n")
expect_check("returned number in a class member" "${tree}" "app/b.cpp: a status returned as a number: if (node == nullptr) return 6")
write_sound_tree("${tree}")
file(WRITE "${tree}/app/b.cpp" "zbsStatus Make(bool made) {\n  return made ? 0 : 3;\n}\n")
expect_check("number as a branch" "${tree}" "app/b.cpp: a status returned as a number: return made ? 0 : 3")

# A number compared with a variable declared as a status.
write_sound_tree("${tree}")
file(WRITE "${tree}/app/b.cpp" "void End(Links& links) {\n  const zbsStatus ended = links.End();\n  if (ended == 1) Refuse();\n}\n")
expect_check("number compared with a status variable" "${tree}" "app/b.cpp: a status written as a number: if (ended == 1) Refuse()")

# One number twice in a table: two rows, or a row and a constant.
write_sound_tree("${tree}")
file(APPEND "${tree}/app/status.h" "#define ZAQ_STATUS_LIST(X) \\\\\n  X(kOne, 25001, \"one\") \\\\\n  X(kTwo, 25001, \"two\")\n")
expect_check("two rows of one number" "${tree}" "app/status.h: status number 25001 given twice in one table: kTwo")
write_sound_tree("${tree}")
file(APPEND "${tree}/app/status.h" "namespace zap {\ninline constexpr zbsStatus kNoView = 10251;\n}\n")
expect_check("a constant repeating a row" "${tree}" "app/status.h: status number 10251 given twice in one table: kNoView")

# A constant that gives a status of another name a second meaning.
write_sound_tree("${tree}")
file(APPEND "${tree}/app/status.h" "namespace zap {\ninline constexpr zbsStatus kNoReplies = zbs::kNoMemory;\n}\n")
expect_check("a constant naming another status" "${tree}" "app/status.h: a status constant that names another status: inline constexpr zbsStatus kNoReplies = zbs::kNoMemory")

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
