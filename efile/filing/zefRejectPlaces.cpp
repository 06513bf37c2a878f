#include "efile/filing/zefRejectPlaces.h"

#include <algorithm>
#include <cctype>
#include <set>
#include <vector>

#include "efile/filing/status.h"
#include "efile/filing/zefEntityStatus.h"
#include "efile/formats/zefReply.h"
#include "formlib/zfdFormDef.h"
#include "foundation/zbsId8.h"
#include "returnmodel/model/ztfForm.h"
#include "returnmodel/model/ztfFormSet.h"
#include "returnmodel/model/ztfTaxReturn.h"

namespace {

std::string Trim(std::string_view text) {
  std::size_t begin = 0;
  std::size_t end = text.size();
  while (begin < end && std::isspace(static_cast<unsigned char>(text[begin])) != 0) ++begin;
  while (end > begin && std::isspace(static_cast<unsigned char>(text[end - 1])) != 0) --end;
  return std::string(text.substr(begin, end - begin));
}

bool AllDigits(const std::string& text) {
  if (text.empty() || text.size() > 5) return false;
  for (const char c : text)
    if (std::isdigit(static_cast<unsigned char>(c)) == 0) return false;
  return true;
}

// "What is wrong. How to put it right" on one line, without the final full
// stop.
std::string Message(const zefReplyReject& reject) {
  std::string text = Trim(reject.texts[zefReplyReject::kDescription].view());
  const std::string solution = Trim(reject.texts[zefReplyReject::kSolution].view());
  if (!solution.empty()) text += (text.empty() ? "" : " ") + solution;
  for (char& c : text)
    if (c == '\n' || c == '\r') c = ' ';
  while (!text.empty() && (text.back() == '.' || text.back() == ' ')) text.pop_back();
  return text;
}

// The copy of a form a reject names. The filing center counts a form's
// copies from 1, in the order of their copy numbers, whatever the numbers:
// the return numbers the copies of a form of several copies from 1 and
// gives a form of one copy the number 0. A blank copy or copy 0 is the
// first; a copy the form set does not have, or a text that is not a
// number, names none.
ztfForm* FindCopy(ztfFormSetBase* formSet, const zbsId8& key, const std::string& copyText) {
  std::uint32_t ordinal = 1;
  if (!copyText.empty()) {
    if (!AllDigits(copyText)) return nullptr;
    ordinal = static_cast<std::uint32_t>(std::stoul(copyText));
    if (ordinal == 0) ordinal = 1;
  }
  std::vector<ztfFormSetMember*> copies;
  for (std::uint16_t i = 0; i < formSet->GetFormCount(); ++i) {
    ztfFormSetMember* form = formSet->GetFormAt(i);
    if (form != nullptr && form->GetNameKey() == key)
      copies.push_back(form);
  }
  if (ordinal > copies.size()) return nullptr;
  std::stable_sort(copies.begin(), copies.end(), [](ztfFormSetMember* a, ztfFormSetMember* b) {
    return a->GetCopyNumber() < b->GetCopyNumber();
  });
  return ztfForm::AsForm(copies[ordinal - 1]);
}

// The reply's rejects, its nested replies' after them.
void AddRejects(const zefReply& reply, std::vector<const zefReplyReject*>* out) {
  for (const zefReplyReject& reject : reply.rejects) out->push_back(&reject);
  for (const auto& nested : reply.nested)
    if (nested != nullptr) AddRejects(*nested, out);
}

}  // namespace

zefRejectPlace zefPlaceOfReject(ztfFormSetBase* formSetBase, const zefReplyReject& reject) {
  zefRejectPlace place;
  place.text = Message(reject);
  auto* formSet = dynamic_cast<ztfFormSet*>(formSetBase);
  const std::string formName = Trim(reject.texts[zefReplyReject::kFormId].view());
  const std::string copyText = Trim(reject.texts[zefReplyReject::kCopyNumber].view());
  const std::string fieldId = Trim(reject.texts[zefReplyReject::kFieldId].view());
  ztfForm* form = nullptr;
  if (formSet != nullptr && !formName.empty() && formName.size() <= 8)
    form = FindCopy(formSet, zbsId8(formName.c_str()), copyText);
  std::uint16_t field = 0;
  if (form != nullptr && AllDigits(fieldId)) {
    const unsigned long number = std::stoul(fieldId);
    std::uint16_t count = 0;
    if (zfdFormDef* definition = form->GetDefinition(); definition != nullptr && definition->Lock() == 0) {
      count = definition->GetFieldCount();
      (void)definition->Unlock();  // only counted
    }
    if (number > 0 && number <= count) field = static_cast<std::uint16_t>(number);
  } else if (form != nullptr && !fieldId.empty() && fieldId.size() <= 8) {
    zbsStatus status = 0;
    field = form->FindFieldNumber(zbsId8(fieldId.c_str()), &status);
    if (status != 0) field = 0;
  }
  if (form != nullptr && field != 0) {
    place.form = form;
    place.field = field;
    return place;
  }
  // Nowhere in the return: the filing center's words say where.
  std::string where = Trim(reject.texts[zefReplyReject::kForm].view());
  const std::string line = Trim(reject.texts[zefReplyReject::kField].view());
  if (!line.empty()) where += (where.empty() ? "" : ", ") + line;
  if (!where.empty()) place.text = where + ": " + place.text;
  return place;
}

zbsStatus zefListRejects(ztfTaxReturnBase* ret, std::vector<zefRejectPlace>* out) {
  out->clear();
  const zefEntityStatus* entity = FindEFileStatus(ret);
  if (entity == nullptr) return zef::kNoFilingStatus;
  std::vector<const zefReply*> newestFirst;
  for (const auto& reply : entity->GetReplies()) newestFirst.push_back(reply.get());
  for (auto it = entity->GetKept().rbegin(); it != entity->GetKept().rend(); ++it) newestFirst.push_back(it->get());
  std::set<std::string> answered;
  for (const zefReply* reply : newestFirst) {
    if (reply == nullptr) continue;
    std::vector<const zefReplyReject*> rejects;
    AddRejects(*reply, &rejects);
    if (rejects.empty()) continue;
    const std::string name = reply->formSetName.str();
    if (!answered.insert(name).second) continue;
    zbsStatus status = 0;
    // Filed again since: its rejects are answered.
    if (entity->GetFormSetState(&status, name) != 0) continue;
    ztfFormSetBase* formSet = ret != nullptr ? ret->FindFormSet(name.c_str()) : nullptr;
    for (const zefReplyReject* reject : rejects) {
      zefRejectPlace place = zefPlaceOfReject(formSet, *reject);
      place.formSetName = name;
      out->push_back(std::move(place));
    }
  }
  return 0;
}

bool zefHasRejects(ztfTaxReturnBase* ret) {
  std::vector<zefRejectPlace> places;
  return zefListRejects(ret, &places) == 0 && !places.empty();
}
