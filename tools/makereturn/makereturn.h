// makereturn: writes a return file of a library folder's federal form set
// from a values file, through the program's own return model: the forms
// are made and their values stored as a user would enter them, the
// pending calculations run to the end and the return is saved with the
// return model's binary save. The 1997 returns the conversion reads are
// made this way.
//
// A values file holds one value a line (`#` starts a comment):
//
//   FORM[copy].FIELD[row] = value
//   FORM[copy].FIELD[row] = details "text" amount; "text" amount; ...
//
// `[copy]` and `[row]` may be left out (copy 0, row 0). A value is a text
// in quotes or the rest of the line, parsed by the field's value type. A
// `details` value makes the field's supporting-details form and fills its
// rows with the descriptions and amounts; an amount may itself be a list
// of details in parentheses, `"text" ("text" amount; "text" amount)`,
// which itemizes that row in turn.
//
// A new return can also be made from last year's return file through the
// library's transfer package (the conversion engine's new-return
// conversion): the federal form set is filled, calculated and saved. And a
// value of a return file can be printed as the program shows it, so that a
// transfer can be checked from the shell.
//
// For the tests of damaged returns, a text written from the values file can
// be damaged before the save: its last character becomes a zero byte
// ("Thrift" is stored as "Thrif" and a zero), the stored length and the
// other entries as they were, which no user can type.
#pragma once

#include <string>
#include <vector>

namespace makereturn {

struct Request {
  std::string library;  // the library folder
  std::string values;   // the values file's path (for messages)
  std::string text;     // the values file's text
  std::string output;   // the return file to write
  std::string damage;   // FORM[copy].FIELD[row] of a text to damage, or ""
};

// Writes the return; "" on success, else the message, `file:line: ...` for
// a fault of the values file. Nothing is written when there is a fault.
std::string MakeReturn(const Request& request);

struct TransferRequest {
  std::string library;  // the library folder
  std::string last;     // last year's return file
  std::string output;   // the new return file, which must not exist
};

// Makes the new return; "" on success, else the message. Nothing is written
// when the transfer fails.
std::string TransferReturn(const TransferRequest& request);

// The value at `place` (FORM[copy].FIELD[row], copy and row 0 when left
// out) of the federal form set of the return file, formatted as shown;
// empty when the form or the value is not there. "" on success, else the
// message.
std::string ShowValue(const std::string& library, const std::string& path, const std::string& place,
                      std::string* value);

}  // namespace makereturn
