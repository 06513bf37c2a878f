// Help topics on screen: showing a topic through the title runtime's display
// (the place set, the topic read and laid out, drawn at 640 x 480) against
// the rich text's own layout and drawing of the same HTML; a new zoom
// against the re-layout alone; and a search filled into 50 locators against
// the title query alone (and with its names listed).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "scratch.h"
#include "help/titles/zhpTitleFile.h"
#include "help/titles/zhpTitleQuery.h"
#include "help/titles/zhpTitleWriter.h"
#include "help/view/zmvLibraryView.h"
#include "help/content/zmvRtDisplay.h"
#include "help/content/zmvRuntime.h"
#include "help/view/zmvSearch.h"
#include "help/content/zmvTitle.h"
#include "help/content/zmvTopicLocator.h"
#include "help/view/zmvDefaultViewerKit.h"
#include "platform/afx/afxFrame.h"
#include "platform/afx/afxWinApp.h"
#include "platform/winctl/winctl.h"
#include "platform/winres/winres.h"
#include "platform/wingdi/wgrichtext.h"
#include "platform/wingdi/wingdi.h"
#include "toolkit/zwdListBox.h"

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;

// A topic's body of about 4 KB: headings, paragraphs, a list, links.
std::string Body(int n, bool refund) {
  std::string html = "<h2>Part " + std::to_string(n) + "</h2>";
  for (int p = 0; p < 8; ++p) {
    html += "<p>Report your <b>wages</b>, salaries and tips on line 7; see <a href=\"#t" + std::to_string((n + 1) % 60) +
            "\">the next topic</a> for the withholding on line 57. Keep the records of every employer";
    if (refund && p == 3) html += " and of the refund";
    html += " for three years after the return was filed.</p>";
  }
  html += "<ul><li>Form W-2, box 1</li><li>Form 1099-MISC</li><li>tips you did not report</li></ul>";
  return html;
}

// A title of 60 such topics; 50 of them say "refund".
const std::string& Title() {
  static const std::string path = [] {
    std::string file = bench::ScratchFolder() + "/helpview.m13";
    zhpTitleWriter writer;
    (void)writer.SetCaption("Benchmark Title");  // a short caption: always within the limit
    (void)writer.SetContents("t0");              // the first topic's plain name
    for (int i = 0; i < 60; ++i) {
      zhpTopicSource topic;
      topic.name = "Topic " + std::to_string(i);
      topic.contexts = {"t" + std::to_string(i)};
      topic.upper = "<p><b>Topic " + std::to_string(i) + "</b>: line 7 of Form 1040.</p>";
      topic.body = Body(i, i < 50);
      topic.plain = topic.body;
      if (writer.AddTopic(topic, nullptr) != 0) std::abort();
    }
    if (writer.Write(file) != 0) std::abort();
    return file;
  }();
  return path;
}

// A 640 x 480 canvas.
struct Canvas {
  Canvas() : dc(CreateCompatibleDC(nullptr)), bitmap(CreateBitmap(kWidth, kHeight, 1, 32, nullptr)) {
    old = SelectObject(dc, bitmap);
  }
  ~Canvas() {
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
  }
  HDC dc;
  HBITMAP bitmap;
  HGDIOBJ old;
};

const RECT kPane{0, 0, kWidth, kHeight};

// The rich text alone: the same topics' HTML made, laid out and drawn.
void RichTextShow(benchmark::State& state) {
  zhpTitleFile file;
  if (file.Open(Title()) != 0) std::abort();
  std::vector<std::string> bodies;
  for (int i = 1; i <= 2; ++i) {
    zhpTopic topic;
    if (file.ReadTopic(i, &topic) != 0) std::abort();
    bodies.push_back(topic.body);
  }
  Canvas canvas;
  int n = 0;
  for (auto _ : state) {
    HRICHTEXT text = wgCreateRichText(bodies[static_cast<std::size_t>(n++ % 2)], {});
    RECT area{0, 0, kWidth - 2 * zmvRtDisplay::kMargin, kHeight};
    if (!wgRichTextLayout(text, kWidth - 2 * zmvRtDisplay::kMargin, 100) ||
        !wgRichTextDraw(text, canvas.dc, zmvRtDisplay::kMargin, zmvRtDisplay::kMargin, &area))
      state.SkipWithError("draw failed");
    wgDestroyRichText(text);
  }
}
BENCHMARK(RichTextShow)->Unit(benchmark::kMicrosecond);

// The display: the place set (topic read, laid out), realised and drawn.
void DisplayShow(benchmark::State& state) {
  zbsStatus st = 0;
  std::uint32_t title = zmvRt::OpenTitle(Title(), nullptr, &st);
  if (title == 0) std::abort();
  const std::uint32_t addresses[] = {zmvRt::TopicNumberAddress(title, 1), zmvRt::TopicNumberAddress(title, 2)};
  zmvRtDisplay display(title);
  Canvas canvas;
  int n = 0;
  for (auto _ : state) {
    if (!display.SetAddress(addresses[n++ % 2], true, 0) || !display.Realize(&kPane) ||
        !display.ApplyToDC(canvas.dc, &kPane))
      state.SkipWithError("show failed");
  }
  zmvRt::CloseTitle(title);
}
BENCHMARK(DisplayShow)->Unit(benchmark::kMicrosecond);

// A new zoom: the rich text laid out again at 128 and 100 percent in turn.
void RichTextZoom(benchmark::State& state) {
  zhpTitleFile file;
  zhpTopic topic;
  if (file.Open(Title()) != 0 || file.ReadTopic(1, &topic) != 0) std::abort();
  HRICHTEXT text = wgCreateRichText(topic.body, {});
  const int width = kWidth - 2 * zmvRtDisplay::kMargin;
  int n = 0;
  for (auto _ : state) {
    if (!wgRichTextLayout(text, width, n++ % 2 ? 100 : 128)) state.SkipWithError("layout failed");
    SIZE size;
    benchmark::DoNotOptimize(wgRichTextSize(text, &size));
  }
  wgDestroyRichText(text);
}
BENCHMARK(RichTextZoom)->Unit(benchmark::kMicrosecond);

// The display's magnifier: the place kept over the new layout.
void DisplayZoom(benchmark::State& state) {
  zbsStatus st = 0;
  std::uint32_t title = zmvRt::OpenTitle(Title(), nullptr, &st);
  if (title == 0) std::abort();
  zmvRtDisplay display(title);
  if (!display.SetAddress(zmvRt::TopicNumberAddress(title, 1), true, 0) || !display.Realize(&kPane)) std::abort();
  int n = 0;
  for (auto _ : state) {
    if (!display.SetMagnifier(n++ % 2 ? 100 : 128)) state.SkipWithError("zoom failed");
    benchmark::DoNotOptimize(display.GetScrollSizes());
  }
  zmvRt::CloseTitle(title);
}
BENCHMARK(DisplayZoom)->Unit(benchmark::kMicrosecond);

// The title query alone: 50 topics found.
void TitleQueryAlone(benchmark::State& state) {
  zhpTitleFile file;
  if (file.Open(Title()) != 0) std::abort();
  for (auto _ : state) {
    zhpTitleQuery query(file);
    if (query.Run("refund", false, 0) != 0 || query.Topics().size() != 50) state.SkipWithError("expected 50 topics");
    benchmark::DoNotOptimize(query.Topics().data());
  }
}
BENCHMARK(TitleQueryAlone)->Unit(benchmark::kMicrosecond);

// The title query with its list of names (one read a topic).
void TitleQueryList(benchmark::State& state) {
  zhpTitleFile file;
  if (file.Open(Title()) != 0) std::abort();
  for (auto _ : state) {
    zhpTitleQuery query(file);
    std::vector<std::pair<std::int32_t, std::string>> list;
    if (query.Run("refund", false, 0) != 0 || query.ListTopics(&list) != 0 || list.size() != 50)
      state.SkipWithError("expected 50 topics");
    benchmark::DoNotOptimize(list.data());
  }
}
BENCHMARK(TitleQueryList)->Unit(benchmark::kMicrosecond);

// The title's search filled into 50 locators.
void TitleSearchFill(benchmark::State& state) {
  zbsStatus st = 0;
  zmvTitle title(&st, Title().c_str());
  if (st != 0) std::abort();
  for (auto _ : state) {
    zbsString message;
    zmvLocatorArray found;
    if (title.BuildTopicList(&message, "refund", true, false, nullptr) != 0 || title.FillTopicArray(&found) != 25080 ||
        found.size() != 50)
      state.SkipWithError("expected 50 locators");
    benchmark::DoNotOptimize(found.data());
  }
}
BENCHMARK(TitleSearchFill)->Unit(benchmark::kMicrosecond);

// IRS Publications' search for one word: every topic that names it, fewer
// than 50, so that no question is asked.
constexpr const char* kWord = "deduction";

// How many topics the book's query lists for the word: both sides below
// must list exactly these.
std::size_t BookTopicCount() {
  static const std::size_t count = [] {
    zbsStatus st = 0;
    zmvTitle title(&st, IRSPUBS_TITLE);
    zbsString message;
    zmvLocatorArray found;
    if (st != 0 || title.BuildTopicList(&message, kWord, true, false, nullptr) != 0 ||
        title.FillTopicArray(&found) != 0 || found.empty() || found.size() > 50)
      std::abort();
    return found.size();
  }();
  return count;
}

// The title's query and its fill alone.
void BookQueryAndFill(benchmark::State& state) {
  zbsStatus st = 0;
  zmvTitle title(&st, IRSPUBS_TITLE);
  if (st != 0) std::abort();
  const std::size_t expected = BookTopicCount();
  for (auto _ : state) {
    zbsString message;
    zmvLocatorArray found;
    if (title.BuildTopicList(&message, kWord, true, false, nullptr) != 0 || title.FillTopicArray(&found) != 0 ||
        found.size() != expected)
      state.SkipWithError("expected the book's topics");
    benchmark::DoNotOptimize(found.data());
  }
  state.counters["topics"] = static_cast<double>(expected);
}
BENCHMARK(BookQueryAndFill)->Unit(benchmark::kMicrosecond);

// Find Topics in the book's search window: its progress dialog started and
// put away again (a search this quick is done before it would show), the
// query with the window's messages let through, the fill, and the
// numbered list with its label.
void BookFindTopics(benchmark::State& state) {
  wgInstallWindowDCs();
  wxRegisterControls();
  HINSTANCE resources = LoadResourceModule(PROGRAM_RES);
  if (resources == nullptr) std::abort();
  afxSetResourceHandle(resources);
  {
    afxWinApp app;
    auto* main = new afxFrameWnd;  // deletes itself when its window goes
    if (!main->Create(nullptr, "Main", WS_POPUP | WS_VISIBLE, RECT{0, 0, 800, 600})) std::abort();
    app.m_pMainWnd = main;
    zmvDefaultViewerKit kit;
    zbsStatus st = 0;
    auto ref = std::make_unique<zmvViewerTitleRef>(&st, &kit, IRSPUBS_TITLE, 25750);
    if (st != 0) std::abort();
    zmvLibraryView* view = static_cast<zmvLibraryView*>(kit.CreateLibraryView(&st, nullptr, nullptr, ref.get(), 25800, nullptr));
    if (st != 0 || !view->Create(main->m_hWnd, RECT{0, 0, 600, 420}, 1) || zmvOpenSearch(view) != 0) std::abort();
    zmvSearchView* search = static_cast<zmvSearch*>(view->GetTargets().FindTarget(zmvSearch::kName))->GetSearchView();
    ::SetWindowText(::GetDlgItem(search->m_hWnd, zmvSearchId::kQuery), kWord);
    const std::size_t expected = BookTopicCount();
    for (auto _ : state) {
      if (search->Search() != 0 || search->GetResults().size() != expected ||
          static_cast<std::size_t>(search->GetList()->GetCount()) != expected)
        state.SkipWithError("expected the book's topics");
      benchmark::DoNotOptimize(search->GetResults().data());
    }
    state.counters["topics"] = static_cast<double>(expected);
    view->DestroyWindow();
    ref.reset();
    app.m_pMainWnd = nullptr;
    main->DestroyWindow();
  }
  afxSetResourceHandle(nullptr);
  FreeResourceModule(resources);
}
BENCHMARK(BookFindTopics)->Unit(benchmark::kMicrosecond);

}  // namespace
