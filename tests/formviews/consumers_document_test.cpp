// What the printing, interview-screen, filing and import layers use of the
// return document: each name must stay declared where they look for it; a
// missing or renamed one fails to compile. Nothing runs but the check that
// the file was built.
#include <gtest/gtest.h>

#include <type_traits>

#include "formviews/ztfDocument.h"

namespace document_consumers {
static_assert(std::is_member_function_pointer_v<decltype(&ztfDocument::GetMainForm)>);
static_assert(std::is_member_function_pointer_v<decltype(&ztfDocument::ListFormSets)>);
static_assert(std::is_member_function_pointer_v<decltype(&ztfDocument::HasFormSet)>);
static_assert(std::is_member_function_pointer_v<decltype(&ztfDocument::GetFormSet)>);
static_assert(std::is_member_function_pointer_v<decltype(&ztfDocument::GetOrLoadFormSet)>);
static_assert(std::is_base_of_v<ztrEntityDocument, ztfDocument>);
}  // namespace document_consumers

TEST(DocumentConsumers, TheNamesAreDeclared) { SUCCEED(); }
