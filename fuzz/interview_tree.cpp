// Interview trees over arbitrary interview sets. The first byte picks how
// the rest becomes the form set's compiled interview: even, as raw bytes of
// the set block 3302 and its six part blocks (split at each 0xFF 0xFE pair);
// odd, as formlib source lines inside the form set's group (item sets of
// 3302 and 3300 written in the source language). Then the item reader walks
// the sets and an outline is built over trees of both kinds, searched,
// followed through new and removed form copies and rows, its state saved
// and restored, and topic data deleted. Any status is fine; nothing may
// crash, leak or read outside what was read.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "formlib/zfdInterviewItemRecord.h"
#include "interview/zinInterviewNode.h"
#include "interview/zinInterviewTree.h"
#include "interview/zinItemReader.h"
#include "interview/zouOutline.h"
#include "tests/support/compiled_library.h"

namespace {

const char* kForms = R"(
  group
    form MAIN
      set FED 1
      number 1
      kind 1
      title "Main"
    end
    block 1900 fields
      field NAME type 7
      field D1 type 7 attr 0x40
      field D2 type 10 attr 0x40
    end
    block 2000 tables
      table DEPS first 2 last 3 word12 5 word14 '1'
    end
    block 1510 words 2
  end
  group
    form W2
      set FED 1
      number 2
      kind 2
      title "W-2"
      copykey EMP
    end
    block 1900 fields
      field EMP type 7
      field AMT type 10
    end
  end
end
)";

class Outline : public zouNavigationOutline {
 public:
  Outline(zbsStatus* status, ztfTaxReturn* ret) : zouNavigationOutline(status, ret, true) {}
  void OnRowsChanged(zbsStatus*, std::uint16_t, std::uint16_t, std::uint16_t, std::uint16_t) override {}
};

std::string HexLine(const std::uint8_t* data, std::size_t size) {
  static const char* digits = "0123456789ABCDEF";
  std::string out;
  for (std::size_t i = 0; i < size; ++i) {
    out += ' ';
    out += digits[data[i] >> 4];
    out += digits[data[i] & 15];
  }
  return out;
}

std::string RawSets(const std::uint8_t* data, std::size_t size) {
  static const int kIds[] = {3302, 4600, 4610, 4620, 4630, 4640, 4650};
  std::string lines;
  std::size_t start = 0;
  int part = 0;
  for (std::size_t i = 0; i <= size && part < 7; ++i) {
    const bool split = i == size || (i + 1 < size && data[i] == 0xFF && data[i + 1] == 0xFE);
    if (!split) continue;
    if (i > start) lines += "    block " + std::to_string(kIds[part]) + " hex" + HexLine(data + start, i - start) + "\n";
    ++part;
    start = i + 2;
    ++i;
  }
  return lines;
}

// Any status of a store is fine here.
void Store(ztfForm* form, std::uint16_t field, std::uint16_t row, std::int32_t value) {
  if (form != nullptr) (void)testsupport::StoreNumber(form, field, row, value);
}

void StoreText(ztfForm* form, std::uint16_t field, std::uint16_t row, const char* text) {
  if (form != nullptr) (void)testsupport::StoreText(form, field, row, text);
}

void Exercise(ztfTaxReturn* ret, ztfFormSet* set) {
  zbsStatus st = 0;
  // The reader alone: every set, its header and children by name.
  {
    zinItemReader reader(&st, set->GetFormDefinition(), zin::kAllSets);
    for (std::uint16_t b = 0; b < reader.GetBlockCount() && b < 8; ++b) {
      st = 0;
      zfdInterviewItemRecord header;
      reader.SelectBlock(&st, header, b);
      if (st != 0) continue;
      for (std::uint16_t c = 0; c < zin::ChildNameCount(header) && c < 16; ++c) {
        zfdInterviewItemRecord child;
        const std::string name = zin::ChildName(&st, header, c);
        if (reader.BindByName(&st, name.c_str(), child) != 0) reader.Release(&st, child);
      }
      reader.Release(&st, header);
    }
  }
  for (std::uint32_t kind : {0u, 1u}) {
    // The forms are found again each time: deleting topic data may have
    // removed a copy.
    st = 0;
    ztfForm* main = ztfForm::AsForm(set->FindForm(zbsId8("MAIN"), 0));
    if (main == nullptr) main = ztfForm::AsForm(set->CreateFormCopy(&st, zbsId8("MAIN"), 0, 0));
    st = 0;
    ztfForm* w2 = ztfForm::AsForm(set->FindForm(zbsId8("W2"), 1));
    if (w2 == nullptr) w2 = ztfForm::AsForm(set->CreateFormCopy(&st, zbsId8("W2"), 1, 0));
    st = 0;
    StoreText(main, 2, 1, "Ann");
    Store(w2, 2, 0, 5);
    Outline outline(&st, ret);
    if (st != 0) return;
    outline.SetStateId(static_cast<std::uint16_t>(kind + 1));
    st = 0;
    zinInterviewTree tree(&st, set, kind, &outline, nullptr, -1);
    st = 0;
    (void)outline.CountOutlineNodes();
    if (ztfTreeNode* node = outline.GetOutlineNodeAt(1)) outline.SetCurrentNode(&st, node);
    st = 0;
    zbsPtrArray hits(true);
    outline.Search(&st, "a \"b c\"", &hits);
    hits.DeleteAll();
    st = 0;
    outline.SaveState(&st);
    st = 0;
    ztfForm* extra = ztfForm::AsForm(set->CreateFormCopy(&st, zbsId8("W2"), 2, 0));
    st = 0;
    Store(extra, 2, 0, 9);
    StoreText(main, 2, 2, "Bob");
    Store(main, 2, 2, 0);
    if (main != nullptr) (void)main->StoreValue(2, 2, nullptr, 0, nullptr, 0, 0xFFFF, 0xFF);
    if (extra != nullptr) extra->Delete(&st);
    st = 0;
    outline.RestoreState(&st);
    st = 0;
    if (zinInterviewNode* first = tree.GetRootChild(0)) {
      int found = 0;
      (void)tree.FindNodeForField(&st, w2, 2, 0, &found);
      st = 0;
      tree.DeleteTopicData(&st, first);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1 || size > 4096) return 0;
  namespace fs = std::filesystem;
  std::string sets;
  if ((data[0] & 1) == 0) {
    sets = RawSets(data + 1, size - 1);
  } else {
    sets.assign(reinterpret_cast<const char*>(data + 1), size - 1);
    if (sets.find('\0') != std::string::npos) return 0;
  }
  const std::string source = "file \"FUZZ.FL1\"\n  group\n    formset FED\n      number 1\n    end\n" + sets +
                             "\n  end\n" + kForms;
  static const fs::path folder =
      fs::temp_directory_path() / ("calvarin-fuzz-interview-" + std::to_string(::getpid()));
  if (!testsupport::CompileLibrary(source, folder, "fuzz").empty()) return 0;
  static const bool heap = RegisterDefaultTextHeap() == 0;
  (void)heap;
  testsupport::LibraryReturn opened;
  if (testsupport::OpenLibraryReturn(folder, &opened) == 0) Exercise(opened.ret, opened.set);
  return 0;
}
