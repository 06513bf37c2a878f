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
