#pragma once
// A two-sheet workbook for the action tests, with one comment thread on the first sheet.

#include <string>
#include <string_view>

#include "actions/action_apply.h"
#include "doc/doc_comments.h"
#include "doc/doc_sheets.h"
#include "runtime/crdt/document.h"

namespace quillo::testing {

inline const std::string kSheetA = "11111111-1111-4111-8111-111111111111";
inline const std::string kSheetB = "22222222-2222-4222-8222-222222222222";
inline const std::string kThread = "33333333-3333-4333-8333-333333333333";
inline const std::string kFresh = "44444444-4444-4444-8444-444444444444";
inline const std::string kFresh2 = "55555555-5555-4555-8555-555555555555";

inline zarn::crdt::Document two_sheet_workbook() {
  zarn::crdt::Document doc;
  doc_append_sheet(doc, "First", kSheetA);
  doc_append_sheet(doc, "Second", kSheetB);
  doc_write_comment(doc, 0, {kThread, "ann", "note", {}, 0, 0, 0, 0, false});
  doc.commit();
  return doc;
}

// Applies the action as the executor would and commits what it wrote.
inline ActionCheck apply_and_commit(zarn::crdt::Document& doc, const QuilloAction& action) {
  auto result = apply_quillo_action(action, doc);
  doc.commit();
  return result;
}

}  // namespace quillo::testing
