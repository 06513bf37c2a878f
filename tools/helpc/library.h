// helpc's form help: the help of the default library's fields, written in
// Markdown (library/help/<FORM>.md), compiled into a `short` form-library
// source of form set FED that the library's build compiles with the forms.
//
// A help file holds one topic per field, its heading's context the field key
// (`# Wages, salaries, tips {#L7}`), and the form's own topic under the
// context `about`. Each form gets a text container of its own (block 8001)
// whose keyed text sets (block 8010) give the form's text and one text per
// field: the question pages show them beside the questions.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "tools/helpc/title.h"

namespace helpc {

// A form of the library as its source declares it: its fields in field
// order and the numbers of those with a label.
struct LibraryForm {
  std::string name;
  std::vector<std::string> fields;
  std::vector<int> labelled;  // field numbers from 1
  std::string set;            // the form set of its first `set` line
  std::string setNumber;
  std::string number;
  std::map<int, std::string> labels;  // the label of each labelled field, by number
};

// The forms of form-library sources (their `form NAME`, `block 1900
// fields` and `block 2100 labels`).
std::map<std::string, LibraryForm> ReadLibraryForms(const std::vector<std::string>& sources,
                                                    std::vector<Problem>* problems);

// The labelled fields ("FORM.KEY") that the help folder has no topic for.
std::vector<std::string> MissingHelp(const std::string& folder, const std::map<std::string, LibraryForm>& forms);

// Compiles the help folder into the form-library source out: the forms'
// help, the named topics (Program Help screens in program/*.md, FAQ entries
// in faq.md) and, from the title sources under `titles` (none: empty), the
// topics each title gives for a field (its `fields:` lines). Without forms
// every form and field key is taken as written.
std::vector<Problem> CompileLibrary(const std::string& folder, const std::map<std::string, LibraryForm>& forms,
                                    const std::string& out, const std::string& titles = "");

}  // namespace helpc
