/*
 * Builds a benchmark library as source text from two counts. The item loops lay one long chain:
 * inside a form each item after the first adds IN to the item before it, and a form's first item
 * picks up the last item of the preceding form, so each form but the first depends on its
 * predecessor.
 */
#include "tools/formlib/generate.h"

#include <cstdio>

namespace formlibtool {

namespace {

std::string FormName(int n) {
  char name[16];
  std::snprintf(name, sizeof name, "B%04d", n);
  return name;
}

// Decides both a form's copy flag and how the next form reads it, and the two uses must agree.
// With 3 items, form 5 starts with `IN + sum(B0004[*]:V3)`, while form 4 starts with `IN +
// B0003:V3`.
bool MultiCopy(int n) { return n % 4 == 0; }

}  // namespace

std::string GenerateBenchSource(int forms, int items) {
  if (forms < 1 || forms > kMaxGeneratedForms || items < 1 || items > kMaxGeneratedItems) return {};
  std::string s;
  s += "# Generated: " + std::to_string(forms) + " forms of " + std::to_string(items) +
       " chained items; every fourth form allows copies.\n";
  s += "file \"BENCH.FL1\"\n  group\n    formset BENCH\n      number 1\n    end\n  end\n";
  for (int f = 1; f <= forms; ++f) {
    const std::string name = FormName(f);
    s += "  group\n    form " + name + "\n      set BENCH 1\n      number " + std::to_string(f) + "\n";
    if (MultiCopy(f)) s += "      flags 8\n";
    s += "    end\n    block 1900 fields\n      field IN type 10\n";
    for (int i = 1; i <= items; ++i) s += "      field V" + std::to_string(i) + " type 10\n";
    s += "    end\n    calc\n";
    for (int i = 1; i <= items; ++i) {
      s += "      item I" + std::to_string(i) + "\n        V" + std::to_string(i) + " = ";
      if (i > 1) {
        s += "V" + std::to_string(i - 1) + " + IN";
      } else if (f == 1) {
        s += "IN";
      } else {
        const std::string previous = FormName(f - 1);
        const std::string last = "V" + std::to_string(items);
        s += MultiCopy(f - 1) ? "IN + sum(" + previous + "[*]:" + last + ")" : "IN + " + previous + ":" + last;
      }
      s += "\n      end\n";
    }
    s += "    end\n  end\n";
  }
  s += "end\n";
  return s;
}

}  // namespace formlibtool
