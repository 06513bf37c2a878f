// The library source the engine benchmarks compile: `forms` forms F001..,
// each with an input X and `formulas` items, Y1 = X (+ the previous form's
// X) + 1 and Yi = Y(i-1) + 1, so a change to one X runs a chain across the
// form and into the next.
#pragma once

#include <cstdio>
#include <string>

namespace bench {

inline std::string ChainFormName(int k) {
  char name[16];
  std::snprintf(name, sizeof name, "F%03d", k);
  return name;
}

inline std::string ChainLibrarySource(const char* fileName, int forms, int formulas) {
  std::string s = std::string("file \"") + fileName + "\"\n  group\n    formset FED\n      number 1\n    end\n  end\n";
  for (int k = 1; k <= forms; ++k) {
    s += "  group\n    form " + ChainFormName(k) + "\n      set FED 1\n      number " + std::to_string(k) +
         "\n      kind 1\n    end\n";
    s += "    block 1900 fields\n      field X type 10\n";
    for (int i = 1; i <= formulas; ++i) s += "      field Y" + std::to_string(i) + " type 10\n";
    s += "    end\n    calc\n      item I1\n        Y1 = X + ";
    if (k > 1) s += ChainFormName(k - 1) + ":X + ";
    s += "1\n      end\n";
    for (int i = 2; i <= formulas; ++i) {
      s += "      item I" + std::to_string(i) + "\n        Y" + std::to_string(i) + " = Y" + std::to_string(i - 1) +
           " + 1\n      end\n";
    }
    s += "    end\n  end\n";
  }
  s += "end\n";
  return s;
}

}  // namespace bench
