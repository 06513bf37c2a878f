// The entry table: the errors and missing entries that calculation finds in
// fields, in the order they were found, with their texts. One object is
// both the return model's error counter and the calculation queue's
// diagnostics sink; the operations map onto those interfaces as follows:
//
//   ztfErrorCounter::GetErrorCount       GetCount (within the filter)
//   ztfErrorCounter::RemoveFieldRecords  RemoveForField
//   ztfErrorCounter::CheckField          AddEntry (text kind of the check's status)
//   ztfErrorCounter::SetCurrentFormSet   SetFilter
//   zCalcDiagnosticsSink::Add            AddByCode
//   zCalcDiagnosticsSink::DropEntries    RemoveByCode (the item's number is the code)
//   zCalcDiagnosticsSink::DropForm       RemoveAllForForm
//   zCalcDiagnosticsSink::RunEnded       NotifyEntriesChanged
//   zCalcDiagnosticsSink::EntriesChanged NotifyEntriesChanged
//   zCalcEntryTable::SetOwnerFilter      SetFilter
//   zCalcEntryTable::GetEntryCount       GetCount
//   zCalcEntryTable::GetEntryPlace       GetEntryInfo
//   zCalcEntryTable::GetEntryText        GetText (flag set: with form and field)
#pragma once

#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "calc/zCalcQueue.h"
#include "calc/zCalcReview.h"
#include "foundation/status.h"
#include "foundation/zbsId8.h"
#include "returnmodel/base/ztfErrorCounter.h"

// One entry: who recorded it (the calculation item's number, 0 for a
// field's own check), where, and what text it shows.
struct zweErrorRecord {
  std::uint16_t code = 0;
  ztfFormBase* form = nullptr;
  // The form's node key in its form set (its serial), by which a record read
  // back from the return finds its form again.
  std::uint32_t formKey = 0;
  std::uint16_t field = 0;
  std::uint16_t row = 0;
  // The product string 1950 + kind is its message; 0: the record's own text.
  std::uint16_t textKind = 0;
  std::string text;
  std::int32_t formNumber = 0;
};

// Where an entry sits, for the commands that go to its field.
struct zweEntryLocation {
  ztfFormBase* form = nullptr;
  std::uint16_t field = 0;
  std::uint16_t row = 0;
  std::string text;  // the record's own text (text kind 0)
};

class zbsEntryTable : public ztfErrorCounter, public zCalcDiagnosticsSink, public zCalcEntryTable {
 public:
  // Product strings: the message of text kind k is kFirstMessage + k.
  static constexpr std::uint16_t kFirstMessage = 1950;
  static constexpr std::uint16_t kExtensionMessage = 1100;
  // The text kind shown as kExtensionMessage on extension fields.
  static constexpr std::uint16_t kOverflowKind = 34;
  // The text kind of an entry on a form not finalized before release.
  static constexpr std::uint16_t kNotFinalizedKind = 35;

  zbsEntryTable() = default;
  ~zbsEntryTable() override;

  // With the text mode set (the program's), texts name their form and field.
  void SetTextMode(bool full) { m_fullText = full; }

  // --- the table's operations
  // The entries, within the filter's form set when one is set.
  virtual std::uint16_t GetCount() const;
  // Removes every entry of the field and row; the field's error mark stays.
  virtual void RemoveForField(ztfFormBase* form, std::uint16_t field, std::uint16_t row);
  // The calculation engine's report: an entry of its message, or of its own
  // text when it has one (the message kind then goes to the alert).
  ZBS_NODISCARD virtual zbsStatus AddByCode(const zCalcDiagnostic& diagnostic);
  // Sees only the form set's entries from now on (null: all); answers the
  // previous filter.
  virtual ztfFormSetBase* SetFilter(ztfFormSetBase* formSet);
  // Removes the entries of that code on the form, clearing each one's error
  // mark first.
  virtual void RemoveByCode(std::uint16_t code, ztfFormBase* form, void* flagArgument);
  // Removes every entry of the form, clearing their error marks; answers the
  // number of entries left.
  virtual std::uint16_t RemoveAllForForm(ztfFormBase* form);
  // Nothing is pending any more: this table sorts its entries by form number.
  ZBS_NODISCARD virtual zbsStatus NotifyEntriesChanged();
  // The text of the entry at the index; full: with its form and field.
  ZBS_NODISCARD virtual zbsStatus GetText(std::string* text, std::uint16_t index, bool full) const;
  // Told after every add, with the text kind or alert value; TextOf gives
  // the entry's text (built only when a listener wants it).
  ZBS_NODISCARD virtual zbsStatus OnEntryAdded(const zweErrorRecord& record, std::uint16_t kind);
  ZBS_NODISCARD zbsStatus TextOf(const zweErrorRecord& record, std::string* text) const {
    return BuildText(record, m_fullText, text);
  }
  // The entry's place; zta::kNoEntry past the end.
  ZBS_NODISCARD virtual zbsStatus GetEntryInfo(std::uint16_t index, zweEntryLocation* location) const;
  virtual bool Contains(ztfFormBase* form, std::uint16_t field, std::uint16_t row) const;

  // An entry of the text kind's message.
  ZBS_NODISCARD zbsStatus AddEntry(std::uint16_t code, ztfFormBase* form, std::uint16_t field, std::uint16_t row,
                                   std::uint16_t textKind);
  // An entry of its own text; the alert hears the alert value.
  ZBS_NODISCARD zbsStatus AddEntry(std::uint16_t code, ztfFormBase* form, std::uint16_t field, std::uint16_t row,
                                   std::uint16_t alertValue, const std::string& text);
  const zweErrorRecord* GetRecord(std::uint16_t index) const;
  // Each record within the filter in order with its text (full: with its
  // form and field) in one walk; the first failing status ends it.
  ZBS_NODISCARD zbsStatus VisitEntries(bool full,
                                       const std::function<zbsStatus(const zweErrorRecord&, std::string&)>& visit) const;
  // The form set's entries, the filter left as it was.
  std::uint16_t CountWithin(ztfFormSetBase* formSet);
  // Whether an entry on a form of the form set has the text kind, whatever
  // the filter.
  bool HasKindWithin(const ztfFormSetBase* formSet, std::uint16_t textKind) const;
  // Every record, whatever the filter, in list order.
  const std::list<std::unique_ptr<zweErrorRecord>>& GetAllRecords() const { return m_records; }
  // Puts back a record read with the return: it keeps its form number
  // unless that is 0 (then the definition's), and no alert hears of it.
  ZBS_NODISCARD zbsStatus Restore(std::unique_ptr<zweErrorRecord> record);

  // --- ztfErrorCounter
  std::uint16_t GetErrorCount() override { return GetCount(); }
  ZBS_NODISCARD zbsStatus RemoveFieldRecords(ztfFormBase* form, std::uint16_t field, std::uint16_t row) override;
  ZBS_NODISCARD zbsStatus CheckField(ztfFormBase* form, std::uint16_t field, std::uint16_t row, ztfField* entry,
                                     std::uint16_t code) override;
  ztfFormSetBase* SetCurrentFormSet(ztfFormSetBase* formSet) override { return SetFilter(formSet); }

  // --- zCalcDiagnosticsSink
  void DropEntries(std::uint16_t item, ztfFormBase* form, void* originator) override {
    RemoveByCode(item, form, originator);
  }
  void RunEnded() override { (void)NotifyEntriesChanged(); }  // the sort's status has no caller to go to
  ZBS_NODISCARD zbsStatus Add(const zCalcDiagnostic& diagnostic) override { return AddByCode(diagnostic); }
  void DropForm(ztfFormBase* form) override { (void)RemoveAllForForm(form); }
  void EntriesChanged() override { (void)NotifyEntriesChanged(); }  // as above

  // --- zCalcEntryTable (the review's view)
  ztfFormSetBase* SetOwnerFilter(ztfFormSetBase* formSet) override { return SetFilter(formSet); }
  std::uint16_t GetEntryCount() override { return GetCount(); }
  ZBS_NODISCARD zbsStatus GetEntryPlace(std::uint16_t i, ztfFormBase** form, std::uint16_t* field,
                                        std::uint16_t* row) override;
  ZBS_NODISCARD zbsStatus GetEntryText(std::uint16_t i, std::uint16_t flag, zbsString& text) override;

 protected:
  ZBS_NODISCARD zbsStatus Append(std::unique_ptr<zweErrorRecord> record, std::uint16_t alertValue);
  // Puts the record at the end of the lists; the alert hears of it with tell.
  ZBS_NODISCARD zbsStatus Link(std::unique_ptr<zweErrorRecord> record, std::uint16_t alertValue, bool tell);
  ZBS_NODISCARD zbsStatus BuildText(const zweErrorRecord& record, bool full, std::string* text) const;
  // The records within the filter, in list order.
  std::vector<const zweErrorRecord*> Visible() const;
  const zweErrorRecord* VisibleAt(std::uint16_t index) const;
  // Removes the records the test picks; clears their marks when asked.
  template <typename Pick>
  void RemoveIf(ztfFormBase* form, bool clearMarks, Pick pick);

  // The entries in list order, and each form's entries in the same order:
  // removals walk only the form's entries.
  using Records = std::list<std::unique_ptr<zweErrorRecord>>;
  Records m_records;
  std::unordered_map<ztfFormBase*, std::vector<Records::iterator>> m_byForm;
  // How many entries each code has on a form: the removals the queue asks
  // for before every item mostly find none.
  struct CodeKey {
    ztfFormBase* form;
    std::uint16_t code;
    bool operator==(const CodeKey&) const = default;
  };
  struct CodeKeyHash {
    std::size_t operator()(const CodeKey& key) const {
      return std::hash<const void*>()(key.form) ^ (static_cast<std::size_t>(key.code) * 0x9E3779B97F4A7C15ull);
    }
  };
  void Uncount(ztfFormBase* form, std::uint16_t code);
  std::unordered_map<CodeKey, std::uint32_t, CodeKeyHash> m_perCode;
  bool m_sorted = false;
  bool m_fullText = false;
  ztfFormSetBase* m_filter = nullptr;
};

// The program's table: the error alert and the error summary of the current
// return document, reached through its named targets.
class ztpEntryTable : public zbsEntryTable {
 public:
  // The current document's "znvErrorAlert" target shows an alert;
  // "znvErrorSummary" rebuilds the summary's list.
  class AlertTarget {
   public:
    virtual ~AlertTarget() = default;
    ZBS_NODISCARD virtual zbsStatus ShowAlert(const std::string& text, ztfFormBase* form, std::uint16_t kind) = 0;
  };
  class SummaryTarget {
   public:
    virtual ~SummaryTarget() = default;
    ZBS_NODISCARD virtual zbsStatus RefreshList() = 0;
  };

  ztpEntryTable() { SetTextMode(true); }

  bool AreAlertsOn() const { return m_alerts != 0 && m_suspended == 0; }
  void SetAlertsOn(std::uint16_t on) { m_alerts = on; }
  void SetAlertSuspension(std::uint16_t value) { m_suspended = value; }

  ZBS_NODISCARD zbsStatus NotifyEntriesChanged() override;
  ZBS_NODISCARD zbsStatus OnEntryAdded(const zweErrorRecord& record, std::uint16_t kind) override;

 private:
  std::uint16_t m_alerts = 1;
  std::uint16_t m_suspended = 0;
};
