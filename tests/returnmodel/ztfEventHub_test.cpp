/*
 * Exercises how change events travel through the hubs of a form, form set, return and engine, and
 * how a listener list behaves while it delivers. Chain supplies the linked owners, and recorders
 * write to one shared log, so comparing that log checks both who heard an event and in what order.
 * An event posted at one level is delivered there first and moves up only while no listener fails.
 * The later tests change lists from inside a delivery, where removals count at once but additions
 * wait.
 */
#include "returnmodel/base/ztfEventHub.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "model_fakes.h"

namespace {

using fakes::Chain;

// Records every event it hears as "name:kind" in a shared log; an optional
// action runs inside OnEvent.
class Recorder : public ztfEventListener {
 public:
  // Needed for std::array<Recorder, N>. Such a recorder has no log and OnEvent dereferences log_
  // unchecked, so Bind must come before the first event reaches it; adding and removing an unbound
  // one is fine.
  Recorder() = default;
  Recorder(std::vector<std::string>* log, std::string name) : log_(log), name_(std::move(name)) {}
  void Bind(std::vector<std::string>* log, std::string name) {
    log_ = log;
    name_ = std::move(name);
  }
  // The entry is logged before the action runs, so events posted by the action appear after the
  // one that caused them. The answer is read last.
  zbsStatus OnEvent(ztfChangeEvent* event) override {
    log_->push_back(name_ + ":" + std::to_string(event->GetKind()));
    last = event->GetLocation();
    if (action) action(event);
    return answer;
  }

  std::function<void(ztfChangeEvent*)> action;
  zbsStatus answer = 0;
  ztfEventLocation last;

 private:
  std::vector<std::string>* log_ = nullptr;
  std::string name_;
};

using Log = std::vector<std::string>;

TEST(ztfEventHub, EventTravelsFromFormToEngineInHubOrder) {
  Chain c;
  Log log;
  Recorder atForm(&log, "form"), atSet(&log, "set"), atReturn(&log, "return"), atEngine(&log, "engine");
  ASSERT_EQ(c.form.AddListener(ztfEventKind::kAll, &atForm), 0);
  ASSERT_EQ(c.formSet.AddListener(ztfEventKind::kFieldStored, &atSet), 0);
  ASSERT_EQ(c.ret.AddListener(ztfEventKind::kAll, &atReturn), 0);
  ASSERT_EQ(c.engine.AddListener(ztfEventKind::kAll, &atEngine), 0);

  // The first argument is the source of the change; null means that no listener is left out. The
  // values 3, 120 and 7 come back as first, second and third of the location, and the final 1 as
  // GetPresenceChanged.
  ztfFieldStoredEvent e(nullptr, &c.form, 3, 120, 7, nullptr, 1);
  EXPECT_EQ(c.form.PostEvent(&e), 0);
  EXPECT_EQ(log, (Log{"form:24", "set:24", "return:24", "engine:24"}));

  const ztfEventLocation& loc = atEngine.last;
  EXPECT_EQ(loc.engine, &c.engine);
  EXPECT_EQ(loc.ret, &c.ret);
  EXPECT_EQ(loc.formSet, &c.formSet);
  EXPECT_EQ(loc.form, &c.form);
  EXPECT_EQ(loc.first, 3);
  EXPECT_EQ(loc.second, 120);
  EXPECT_EQ(loc.third, 7);
  EXPECT_EQ(e.GetPresenceChanged(), 1);

  // Events built at the wider levels leave the narrower members empty.
  ztfFormSetCreatedEvent fs(nullptr, &c.formSet);
  EXPECT_EQ(fs.GetReturn(), &c.ret);
  EXPECT_EQ(fs.GetEngine(), &c.engine);
  EXPECT_EQ(fs.GetForm(), nullptr);
  // A row event carries a table and a row but no field: 2 and 9 come back as given, and the field
  // number reads 0.
  ztfRowUsedEvent row(nullptr, &c.form, 2, 9);
  EXPECT_EQ(row.GetTableIndex(), 2);
  EXPECT_EQ(row.GetFieldNumber(), 0);
  EXPECT_EQ(row.GetRow(), 9);
}

// One registration at the engine covers events posted at the return, the form set and two
// different forms, none of which has a listener of its own.
TEST(ztfEventHub, KindTenAtTheEngineHearsEveryEventOnce) {
  Chain c;
  fakes::Form second(&c.formSet);
  Log log;
  Recorder all(&log, "all");
  ASSERT_EQ(c.engine.AddListener(ztfEventKind::kAll, &all), 0);

  ztfReturnCreatedEvent e11(nullptr, &c.ret);
  ztfReturnDestroyedEvent e12(nullptr, &c.ret);
  ztfFormSetDestroyedEvent e14(nullptr, &c.formSet);
  ztfFormRemovingEvent e16(nullptr, &c.form);
  ztfRowUsedEvent e19(nullptr, &second, 1, 2);
  ztfFormsLoadingEvent e30(nullptr, &c.formSet, 4);
  EXPECT_EQ(c.ret.PostEvent(&e11), 0);
  EXPECT_EQ(c.ret.PostEvent(&e12), 0);
  EXPECT_EQ(c.formSet.PostEvent(&e14), 0);
  EXPECT_EQ(c.form.PostEvent(&e16), 0);
  EXPECT_EQ(second.PostEvent(&e19), 0);
  EXPECT_EQ(c.formSet.PostEvent(&e30), 0);
  EXPECT_EQ(log, (Log{"all:11", "all:12", "all:14", "all:16", "all:19", "all:30"}));
  EXPECT_EQ(e30.GetFormCount(), 4);
}

TEST(ztfEventHub, FormWideListenersHearTheWiderEventsAbove) {
  Chain c;
  fakes::Form other(&c.formSet);
  Log log;
  Recorder stored(&log, "24"), rows(&log, "19");
  ASSERT_EQ(c.form.AddListener(ztfEventKind::kFieldStored, &stored), 0);
  ASSERT_EQ(c.form.AddListener(ztfEventKind::kRowUsed, &rows), 0);
  // Kind 24 at the form is repeated as 14 at the form set and 12 at the return.
  EXPECT_EQ(c.formSet.hub.GetList(ztfEventKind::kFormSetDestroyed)->GetUseCount(&stored), 1);
  EXPECT_EQ(c.ret.hub.GetList(ztfEventKind::kReturnDestroyed)->GetUseCount(&stored), 1);
  // Listening to kind 19 at the form attaches nothing higher up, so the form set has no list of
  // that kind.
  EXPECT_EQ(c.formSet.hub.GetList(ztfEventKind::kRowUsed), nullptr);

  ztfFormSetDestroyedEvent e14(nullptr, &c.formSet);
  ztfReturnDestroyedEvent e12(nullptr, &c.ret);
  ztfFormRemovingEvent e16(nullptr, &c.form);
  ztfFieldStoredEvent e24other(nullptr, &other, 0, 5, 0, nullptr, 0);
  ztfRowUsedEvent e19(nullptr, &c.form, 0, 1);
  ztfRowUsedEvent e19other(nullptr, &other, 0, 1);
  ztfCopyNumberSetEvent e17(nullptr, &c.form);
  for (ztfChangeEvent* e : std::initializer_list<ztfChangeEvent*>{&e14, &e12, &e16, &e24other, &e19,
                                                                  &e19other, &e17}) {
    // Each event is posted at the narrowest owner it names: the form if there is one, else the
    // form set, else the return. Starting e24other at its own form proves that the listener on
    // c.form stays out of its path.
    ztfHubOwner* at = e->GetForm() ? static_cast<ztfHubOwner*>(e->GetForm())
                      : e->GetFormSet() ? static_cast<ztfHubOwner*>(e->GetFormSet())
                                        : static_cast<ztfHubOwner*>(e->GetReturn());
    EXPECT_EQ(at->PostEvent(e), 0);
  }
  // 24 hears 14, 12 and 16 once each but neither another form's 24 nor 17;
  // 19 is not forwarded and hears its own form only.
  EXPECT_EQ(log, (Log{"24:14", "24:12", "24:16", "19:19"}));

  // Removing undoes the forwarded attachments as well.
  EXPECT_EQ(c.form.RemoveListener(ztfEventKind::kFieldStored, &stored), 0);
  // The lists stay in place once emptied, which is why they can be asked for a count of zero here.
  EXPECT_EQ(c.formSet.hub.GetList(ztfEventKind::kFormSetDestroyed)->GetListenerCount(), 0u);
  EXPECT_EQ(c.ret.hub.GetList(ztfEventKind::kReturnDestroyed)->GetListenerCount(), 0u);
}

TEST(ztfEventHub, KindsAHubCannotTakeAreRefused) {
  Chain c;
  Recorder r;
  struct Case {
    ztfEventHub* hub;
    std::uint16_t kind;
    zbsStatus add;
  };
  // The form takes 10 and 15 but refuses 11 and 14 as belonging to wider levels. Kinds 9 and 36
  // give status 5, at the form as well as at the engine, so the range counts before the level.
  const Case cases[] = {
      {&c.form.hub, 11, ztf::kKindNotAtLevel},   {&c.form.hub, 14, ztf::kKindNotAtLevel},    {&c.form.hub, 15, 0},
      {&c.form.hub, 10, 0},     {&c.formSet.hub, 12, ztf::kKindNotAtLevel}, {&c.formSet.hub, 13, 0},
      {&c.ret.hub, 11, 0},      {&c.engine.hub, 35, 0},    {&c.engine.hub, 36, 5},
      {&c.engine.hub, 9, 5},    {&c.form.hub, 36, 5},
  };
  for (const Case& k : cases) {
    EXPECT_EQ(k.hub->AddListener(&r, k.kind), k.add) << k.hub->GetLevel() << " " << k.kind;
    if (k.add == 0) {
      // Undone at once so that no case leaves r attached for the checks below.
      EXPECT_EQ(k.hub->RemoveListener(&r, k.kind), 0);
    }
  }
  // Removing what is not attached.
  EXPECT_EQ(c.engine.hub.RemoveListener(&r, 20), ztf::kNotListening);  // no list of the kind
  // Depends on the table above: adding and removing kind 35 at the engine left an empty list
  // behind, while kind 20 was never added there.
  EXPECT_EQ(c.engine.hub.RemoveListener(&r, 35), ztf::kNotListening);  // list, no entry
  // The level is judged before the attachment, so the answer is not kNotListening.
  EXPECT_EQ(c.form.hub.RemoveListener(&r, 12), ztf::kKindNotAtLevel);

  // Two additions need two removals.
  ASSERT_EQ(c.ret.AddListener(28, &r), 0);
  ASSERT_EQ(c.ret.AddListener(28, &r), 0);
  EXPECT_EQ(c.ret.RemoveListener(28, &r), 0);
  Log log;
  r.Bind(&log, "r");
  ztfReturnSavingEvent e(nullptr, &c.ret);
  EXPECT_EQ(c.ret.PostEvent(&e), 0);
  // One of the two additions is still in force, and it brings a single call.
  EXPECT_EQ(log.size(), 1u);
  EXPECT_EQ(c.ret.RemoveListener(28, &r), 0);
  EXPECT_EQ(c.ret.RemoveListener(28, &r), ztf::kNotListening);
}

TEST(ztfEventHub, AFailingListenerStopsTheTravelButNotItsOwnList) {
  Chain c;
  Log log;
  std::array<Recorder, 3> rs;
  for (int i = 0; i < 3; ++i) {
    rs[i].Bind(&log, "r" + std::to_string(i));
    ASSERT_EQ(c.form.AddListener(ztfEventKind::kRowUnused, &rs[i]), 0);
  }
  Recorder wide(&log, "wide"), top(&log, "top");
  ASSERT_EQ(c.form.AddListener(ztfEventKind::kAll, &wide), 0);
  ASSERT_EQ(c.engine.AddListener(ztfEventKind::kAll, &top), 0);
  rs[0].answer = 700;
  rs[1].answer = 701;

  ztfRowUnusedEvent e(nullptr, &c.form, 0, 4);
  EXPECT_EQ(c.form.PostEvent(&e), 701);  // the last failure of the list
  // r2 is still called after two failures, and its 0 does not wipe out 701. Neither "wide", on the
  // same form, nor "top" at the engine is reached.
  EXPECT_EQ(log, (Log{"r0:20", "r1:20", "r2:20"}));

  // The source of a change does not hear it.
  log.clear();
  rs[0].answer = rs[1].answer = 0;
  // Naming r1 as the source leaves it out of the delivery. With no failure left, the event goes on
  // to the kind 10 listener of the form and then to the engine.
  ztfRowUnusedEvent fromR1(&rs[1], &c.form, 0, 4);
  EXPECT_EQ(c.form.PostEvent(&fromR1), 0);
  EXPECT_EQ(log, (Log{"r0:20", "r2:20", "wide:20", "top:20"}));

  // A hub without lists passes the event up.
  log.clear();
  fakes::Form bare(&c.formSet);
  ztfFormAddedEvent added(nullptr, &bare);
  EXPECT_EQ(bare.PostEvent(&added), 0);
  EXPECT_EQ(log, (Log{"top:15"}));
}

TEST(ztfEventHub, ChangesDuringADeliveryTakeEffectAfterIt) {
  Chain c;
  Log log;
  std::array<Recorder, 4> rs;  // ascending addresses: heard in this order
  for (int i = 0; i < 4; ++i) rs[i].Bind(&log, "r" + std::to_string(i));
  ztfListenerList list;
  ASSERT_EQ(list.Add(&rs[0]), 0);
  ASSERT_EQ(list.Add(&rs[1]), 0);
  ASSERT_EQ(list.Add(&rs[3]), 0);
  // These edits run while the list is delivering to r0. Each call returns the status it would give
  // outside a delivery, even though the additions only take effect later.
  rs[0].action = [&](ztfChangeEvent*) {
    EXPECT_EQ(list.Add(&rs[2]), 0);     // new: waits
    EXPECT_EQ(list.Remove(&rs[1]), 0);  // later in the list: not heard
    EXPECT_EQ(list.Remove(&rs[0]), 0);  // itself
    EXPECT_EQ(list.Add(&rs[0]), 0);     // back again, but only after this delivery
    EXPECT_EQ(list.Remove(&rs[2]), 0);  // the waiting one, count 1 -> 0
    EXPECT_EQ(list.Add(&rs[2]), 0);
    // A removed listener counts as gone immediately, so a second removal fails although the
    // delivery is still running.
    EXPECT_EQ(list.Remove(&rs[1]), ztf::kNotListening);
  };
  ztfCopyNumberSetEvent e(nullptr, &c.form);
  EXPECT_EQ(list.Dispatch(&e), 0);
  EXPECT_EQ(log, (Log{"r0:17", "r3:17"}));
  EXPECT_FALSE(list.IsDispatching());

  log.clear();
  // The edits must not run twice: r1 is already gone, so its removal would no longer return 0.
  rs[0].action = nullptr;
  EXPECT_EQ(list.Dispatch(&e), 0);
  // r2 was added last but is heard between r0 and r3, since address decides the order and not the
  // time of adding.
  EXPECT_EQ(log, (Log{"r0:17", "r2:17", "r3:17"}));
  EXPECT_EQ(list.GetListenerCount(), 3u);
}

TEST(ztfEventHub, NestedDeliveryKeepsChangesUntilTheOutermostEnds) {
  Chain c;
  Log log;
  std::array<Recorder, 3> rs;
  for (int i = 0; i < 3; ++i) rs[i].Bind(&log, "r" + std::to_string(i));
  ASSERT_EQ(c.form.AddListener(ztfEventKind::kCopyNameChanged, &rs[0]), 0);
  ASSERT_EQ(c.form.AddListener(ztfEventKind::kCopyNameChanged, &rs[1]), 0);
  int depth = 0;
  rs[0].action = [&](ztfChangeEvent* ev) {
    // The nested post calls r0 again. Without this guard the action would post without end; with
    // it, the edits run once and the second call only logs.
    if (depth++ > 0) return;
    EXPECT_EQ(c.form.AddListener(ztfEventKind::kCopyNameChanged, &rs[2]), 0);
    EXPECT_EQ(c.form.RemoveListener(ztfEventKind::kCopyNameChanged, &rs[1]), 0);
    // Posting again reaches this same list while it is delivering.
    EXPECT_EQ(c.form.PostEvent(ev), 0);
    // The inner delivery ended, but the outer one has not: the additions wait.
    EXPECT_TRUE(c.form.hub.GetList(ztfEventKind::kCopyNameChanged)->IsDispatching());
  };
  ztfCopyNameChangedEvent e(nullptr, &c.form);
  EXPECT_EQ(c.form.PostEvent(&e), 0);
  // r0 hears the outer and the inner delivery. r1 was removed before the nested post and hears
  // neither, and r2 is still waiting in both.
  EXPECT_EQ(log, (Log{"r0:18", "r0:18"}));

  log.clear();
  // depth is 2 by now, so r0 only logs, and r2 has joined the list.
  EXPECT_EQ(c.form.PostEvent(&e), 0);
  EXPECT_EQ(log, (Log{"r0:18", "r2:18"}));
  for (Recorder* r : {&rs[0], &rs[2]}) {
    EXPECT_EQ(c.form.RemoveListener(ztfEventKind::kCopyNameChanged, r), 0);
  }
}

}  // namespace
