// The import from GnuCash books over a book of 20,000 transactions in 20
// tax-linked categories: the first read of the book (open, categories,
// transactions filed in the item tree) against the read that follows a
// change of a category's line in the link sheet (the line written into the
// book, the book read again, the tree refiled). The second must stay
// within twice the first.
//
// The link sheet's tree list: expanding a category of 5,000 transactions
// (each row composed, measured into the columns and inserted below the
// category) against adding the same 5,000 rows to a plain owner-drawn list
// box. The first must stay within three times the second.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "scratch.h"
#include "import/engine/zimItemTree.h"
#include "import/zimBridgeDll.h"
#include "import/zimSornellSession.h"
#include "import/zimTreeList.h"
#include "platform/afx/afxWinApp.h"
#include "platform/winctl/winctl.h"
#include "platform/wingdi/wingdi.h"
#include "platform/winres/winres.h"
#include "platform/winsvc/winsvc.h"

namespace {

constexpr int kTransactions = 20000;
constexpr int kCategories = 20;
// Lines of the personal schedule file the categories go to.
constexpr const char* kCodes[] = {"N460", "N287", "N286", "N521", "N276", "N283", "N280", "N273"};

std::string Account(const std::string& id, const std::string& name, const char* type, const char* code) {
  std::string text = "<gnc:account version=\"2.0.0\"><act:name>" + name + "</act:name><act:id type=\"guid\">" + id +
                     "</act:id><act:type>" + type +
                     "</act:type><act:commodity><cmdty:space>CURRENCY</cmdty:space><cmdty:id>USD</cmdty:id>"
                     "</act:commodity>";
  if (code != nullptr)
    text += std::string("<act:slots><slot><slot:key>tax-related</slot:key><slot:value type=\"integer\">1</slot:value>"
                        "</slot><slot><slot:key>tax-US</slot:key><slot:value type=\"frame\"><slot><slot:key>code"
                        "</slot:key><slot:value type=\"string\">") +
            code + "</slot:value></slot></slot:value></slot></act:slots>";
  return text + "<act:parent type=\"guid\">r</act:parent></gnc:account>\n";
}

// The book, written once into the scratch folder.
const std::string& Book() {
  static const std::string path = [] {
    std::string text =
        "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n<gnc-v2 xmlns:gnc=\"http://www.gnucash.org/XML/gnc\" "
        "xmlns:act=\"http://www.gnucash.org/XML/act\" xmlns:book=\"http://www.gnucash.org/XML/book\" "
        "xmlns:cmdty=\"http://www.gnucash.org/XML/cmdty\" xmlns:slot=\"http://www.gnucash.org/XML/slot\" "
        "xmlns:split=\"http://www.gnucash.org/XML/split\" xmlns:trn=\"http://www.gnucash.org/XML/trn\" "
        "xmlns:ts=\"http://www.gnucash.org/XML/ts\">\n<gnc:book version=\"2.0.0\">\n"
        "<gnc:account version=\"2.0.0\"><act:name>Root Account</act:name><act:id type=\"guid\">r</act:id>"
        "<act:type>ROOT</act:type></gnc:account>\n";
    text += Account("chk", "Checking", "BANK", nullptr);
    for (int c = 0; c < kCategories; ++c)
      text += Account("c" + std::to_string(c), "Category " + std::to_string(c), c % 2 == 0 ? "INCOME" : "EXPENSE",
                      kCodes[c % (sizeof kCodes / sizeof kCodes[0])]);
    for (int t = 0; t < kTransactions; ++t) {
      const std::string cents = std::to_string(100 + t % 9000);
      const std::string account = "c" + std::to_string(t % kCategories);
      text += "<gnc:transaction version=\"2.0.0\"><trn:num>" + std::to_string(t) +
              "</trn:num><trn:date-posted><ts:date>1998-" + std::to_string(1 + t % 12) + "-" +
              std::to_string(1 + t % 28) + " 10:59:00 +0000</ts:date></trn:date-posted><trn:description>Payee " +
              std::to_string(t % 500) + "</trn:description><trn:splits><trn:split><split:value>" + cents +
              "/100</split:value><split:quantity>" + cents + "/100</split:quantity><split:account type=\"guid\">chk" +
              "</split:account></trn:split><trn:split><split:value>-" + cents + "/100</split:value><split:quantity>-" +
              cents + "/100</split:quantity><split:account type=\"guid\">" + account +
              "</split:account></trn:split></trn:splits></gnc:transaction>\n";
    }
    text += "</gnc:book>\n</gnc-v2>\n";
    const std::string file = bench::ScratchFolder() + "/large.gnucash";
    std::ofstream(file, std::ios::binary) << text;
    return file;
  }();
  return path;
}

// The program's texts, the bridge beside the program and a finance.ini of
// the run's own.
void Environment() {
  static const bool ready = [] {
    afxSetResourceHandle(LoadResourceModule(PROGRAM_RES));
    wsSetLibraryDirectory(BRIDGE_DIR);
    setenv("CALVARIN_FINANCE_INI", (bench::ScratchFolder() + "/finance.ini").c_str(), 1);
    setenv("XDG_CONFIG_HOME", bench::ScratchFolder().c_str(), 1);
    return true;
  }();
  (void)ready;
}

std::unique_ptr<zimSornellSession> Open() {
  auto session = std::make_unique<zimSornellSession>(std::make_unique<zimBridgeDll>("OTTRAN98.DLL"),
                                                     zimSornellSession::kPersonal, "1040", 7);
  session->SetScheduleFolder(IMPORT_DATA_DIR);
  return session;
}

void BM_FirstRead(benchmark::State& state) {
  Environment();
  const std::string& book = Book();
  for (auto _ : state) {
    std::unique_ptr<zimSornellSession> session = Open();
    if (session->OpenDataFile(book) != 0 || !session->LoadAll()) state.SkipWithError("the book was not read");
    benchmark::DoNotOptimize(session->GetTree().GetTopLevel().size());
    session->End();
  }
}
BENCHMARK(BM_FirstRead)->Unit(benchmark::kMillisecond);

void BM_ReadAfterRelink(benchmark::State& state) {
  Environment();
  const std::string& book = Book();
  std::unique_ptr<zimSornellSession> session = Open();
  if (session->OpenDataFile(book) != 0 || !session->LoadAll()) state.SkipWithError("the book was not read");
  std::uint16_t category = 0;
  for (const zimImportCategory& found : session->GetCategories())
    if (found.name == "Category 3") category = found.number;
  bool other = false;
  for (auto _ : state) {
    other = !other;
    (void)session->SetCategoryTaxLine(category, other ? 280 : 521);  // the refresh shows what the book took
    if (!session->Refresh()) state.SkipWithError("the book was not read again");
    benchmark::DoNotOptimize(session->GetTree().GetTopLevel().size());
  }
  session->End();
}
BENCHMARK(BM_ReadAfterRelink)->Unit(benchmark::kMillisecond);

constexpr int kExpandedRows = 5000;

// A category of 5,000 transactions, and a window for the lists.
struct ListSetup {
  ListSetup() {
    Environment();
    wgInstallWindowDCs();
    wxRegisterControls();
    zbsStatus status = 0;
    for (int i = 0; i < kExpandedRows; ++i) {
      zimImportItem item;
      item.name = "Payee " + std::to_string(i);
      item.amount = 100 + i % 9000;
      item.category = 5000;
      item.line = 280;
      item.lineText = "Cash charity contributions";
      item.formText = "Schedule A";
      (void)tree.AddItem(&status, item);  // every item has an amount
    }
    (void)parent.CreateEx(0, nullptr, "", WS_POPUP | WS_VISIBLE, RECT{0, 0, 700, 300}, nullptr, 0);
  }
  zimItemTree tree{0};
  afxWnd parent;
};
ListSetup& Lists() {
  static ListSetup setup;
  return setup;
}

constexpr DWORD kListStyle = WS_CHILD | WS_VISIBLE | WS_VSCROLL | LBS_OWNERDRAWFIXED | LBS_EXTENDEDSEL | LBS_NOTIFY;

void BM_ExpandCategory(benchmark::State& state) {
  ListSetup& setup = Lists();
  const zimTreeNode* category = *setup.tree.GetTopLevel().begin();
  for (auto _ : state) {
    state.PauseTiming();
    zimTreeListBox list(nullptr);
    (void)list.CreateEx(0, "LISTBOX", "", kListStyle, RECT{0, 0, 680, 280}, setup.parent.m_hWnd, 1000);
    (void)list.AddRow("Gifts", kZimCategoryImage + 1, 0, category);
    state.ResumeTiming();
    const int added = list.ExpandRow(0, [](const zimTreeNode&) { return true; },
                                     [](const zimTreeNode& node) { return zimComposeRow(node, "Gifts", false, nullptr); });
    if (added != kExpandedRows) state.SkipWithError("the category did not expand");
    state.PauseTiming();
    list.DestroyWindow();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_ExpandCategory)->Unit(benchmark::kMillisecond);

// The same rows' texts in a plain owner-drawn list: each row's item its
// text, added at the end with redrawing off.
void BM_PlainOwnerDrawnList(benchmark::State& state) {
  ListSetup& setup = Lists();
  const zimTreeNode* category = *setup.tree.GetTopLevel().begin();
  for (auto _ : state) {
    state.PauseTiming();
    afxListBox list;
    (void)list.CreateEx(0, "LISTBOX", "", kListStyle, RECT{0, 0, 680, 280}, setup.parent.m_hWnd, 1000);
    std::vector<std::string> texts;
    texts.reserve(kExpandedRows);
    state.ResumeTiming();
    list.SendMessage(WM_SETREDRAW, 0);
    for (const zimTreeNode* node : *category->GetChildren()) {
      texts.push_back(zimComposeRow(*node, "Gifts", false, nullptr).text);
      list.SendMessage(LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(texts.back().c_str()));
    }
    list.SendMessage(WM_SETREDRAW, 1);
    ::InvalidateRect(list.GetSafeHwnd(), nullptr, TRUE);
    if (list.GetCount() != kExpandedRows) state.SkipWithError("the rows were not added");
    state.PauseTiming();
    list.DestroyWindow();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_PlainOwnerDrawnList)->Unit(benchmark::kMillisecond);

}  // namespace
