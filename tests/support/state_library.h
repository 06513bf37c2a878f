// A form library with state returns for the tests of state print lists: a
// federal form set whose table names the states to print, and two states
// with their forms; and a state print list that takes each form set's
// forms in the form set's own order.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "printing/jobs/zrnStatePrintList.h"
#include "returnmodel/model/ztfFormSet.h"

namespace testsupport {

inline std::string StateForm(const char* name, const char* set, int number) {
  return std::string("  group\n    form ") + name + "\n      set " + set + " 1\n      number " +
         std::to_string(number) + "\n    end\n    block 1900 fields\n      field AMT type 10\n    end\n  end\n";
}

// FED names its state table in block 4110: form STLIST (text 21), table
// STATES (text 22). CA has CA540, CASCHA with its itemized child ITEMD,
// and CAWKS; NY has IT201 and IT196.
inline std::string StateLibrary() {
  std::string texts;
  for (int i = 0; i < 21; ++i) texts += "\"\" ";
  std::string s = "file \"FED/STATES.FL1\"\n";
  s += "  group\n    formset FED\n      number 1\n      flags 0x10000\n    end\n    block 4110 texts\n      " + texts +
       "\"STLIST\" \"STATES\"\n    end\n  end\n";
  s += "  group\n    formset CA\n      number 2\n      flags 0x20000\n    end\n  end\n";
  s += "  group\n    formset NY\n      number 3\n      flags 0x20000\n    end\n  end\n";
  s += "  group\n    form STLIST\n      set FED 1\n      number 1\n    end\n"
       "    block 1900 fields\n      field STATES type 7\n      field ENTRY type 7 attr 0x40\n    end\n"
       "    block 2000 tables\n      table STATES first 2 last 2 word12 20 word14 '1'\n    end\n  end\n";
  s += StateForm("CA540", "CA", 1) + StateForm("CASCHA", "CA", 2) + StateForm("ITEMD", "CA", 3) +
       StateForm("CAWKS", "CA", 4);
  s += StateForm("IT201", "NY", 1) + StateForm("IT196", "NY", 2);
  return s + "end\n";
}

// A library for the filing decisions. FED (flag 0x10000) passes its
// filing check (block 4180) when `federalCheck`, names its stop field
// MAIN.STOP (block 4184) and designates its state through MAIN.STCODE
// (block 4189) and the entry table of block 4252: "A" SA, "B" SB, "F" SF,
// "M" SM (which the library lacks). With `states`, each of SA (flags
// 0x24000: filed only with the federal return), SB (0x20000) and SF
// (0x20000, no filing check) names FED by a field-search entry of kind 1;
// SA and SB pass their checks, SA has its own stop field SAMAIN.STOP.
inline std::string EFileStateLibrary(bool federalCheck, bool states) {
  std::string s = "file \"FED/EFILE.FL1\"\n";
  s += "  group\n    formset FED\n      number 1\n      flags 0x10000\n      text 6 \"Federal return\"\n    end\n";
  if (federalCheck) s += "    block 4180 keys MAIN FILE1\n";
  s += "    block 4184 keys MAIN STOP\n    block 4189 keys MAIN STCODE\n"
       "    block 4252 table kind 0\n"
       "      record text \"Alpha\" text \"A\" text \"SA\" word 0\n"
       "      record text \"Beta\" text \"B\" text \"SB\" word 0\n"
       "      record text \"Failing\" text \"F\" text \"SF\" word 0\n"
       "      record text \"Missing\" text \"M\" text \"SM\" word 0\n"
       "    end\n  end\n";
  s += "  group\n    form MAIN\n      set FED 1\n      number 1\n    end\n"
       "    block 1900 fields\n      field FILE1 type 3\n      field STOP type 10\n      field STCODE type 7\n"
       "    end\n  end\n";
  if (states) {
    const struct {
      const char* name;
      const char* flags;
      bool check;
      int number;
    } sets[] = {{"SA", "0x24000", true, 2}, {"SB", "0x20000", true, 3}, {"SF", "0x20000", false, 4}};
    for (const auto& set : sets) {
      const std::string name = set.name;
      s += "  group\n    formset " + name + "\n      number " + std::to_string(set.number) + "\n      flags " +
           set.flags + "\n      text 6 \"" + name + " return\"\n    end\n"
           "    block 3200 data word 7 byte 1 text \"FED\" text \"State\" byte 0 byte 0\n";
      if (set.check) s += "    block 4180 keys " + name + "MAIN STOP\n";
      if (name == "SA") s += "    block 4184 keys SAMAIN STOP\n";
      s += "  end\n  group\n    form " + name + "MAIN\n      set " + name + " 1\n      number 1\n    end\n"
           "    block 1900 fields\n      field STOP type 10\n    end\n  end\n";
    }
  }
  return s + "end\n";
}

// The forms of a form set in the form set's own order (the print order is
// the library's; these tests look at the choice only).
class MadeOrderList : public zrnStatePrintList {
 public:
  using zrnStatePrintList::zrnStatePrintList;

 protected:
  zbsStatus CollectOrderedForms(ztfFormSetBase* formSet, std::uint32_t, std::vector<ztfFormBase*>* forms) override {
    for (ztfFormSetMember* member : static_cast<ztfFormSet*>(formSet)->GetFormList())
      if (auto* form = dynamic_cast<ztfFormBase*>(member)) forms->push_back(form);
    return 0;
  }
};

}  // namespace testsupport
