#pragma once
// An application object over a document that holds named sheets, as the shell sees it once the
// workbook is ready.

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "actions/action_constructors.h"
#include "actions/typed_dispatch.h"
#include "app/app.h"
#include "app_test_seam.h"
#include "doc/doc_cells.h"
#include "doc/doc_sheets.h"
#include "runtime/base/bound_dispatch.h"
#include "runtime/crdt/document.h"

namespace quillo::testing {

struct AppFixture {
  zarn::crdt::Document doc;
  QuilloApp app;
  // The toolkit's view of the object: the widget operations are reached only through it.
  zarn::ui::widget::Widget& widget() { return app; }
  // The grid, to stage a selection or an open editor directly.
  GridView& grid() { return QuilloAppTestSeam::grid(app); }

  explicit AppFixture(std::initializer_list<std::string_view> sheets = {"Sheet1"}) {
    for (auto name : sheets) dispatch(new_add_sheet_action(name));
    app.refresh_after_change(doc);
  }

  void dispatch(const QuilloAction& action) {
    dispatch_quillo_action(app.dispatch_state(), doc, action);
  }

  // Types each text into its cell of the active sheet as the grid would hand it back.
  void type(std::vector<GridEdit> edits) { app.write_cell_inputs(doc, std::move(edits)); }

  std::string stored_raw(std::size_t sheet, std::uint32_t col, std::uint32_t row) const {
    return doc_read_cell_input(doc, sheet, col, row);
  }

  // The stored format of a cell, General when it has none.
  NumberFormat stored_format(std::size_t sheet, std::uint32_t col, std::uint32_t row) const {
    const auto contents = doc_read_sheet(doc, sheet, Currency::USD);
    const auto found = contents.formats.find({col, row});
    return found == contents.formats.end() ? NumberFormat{} : found->second;
  }

  const CellValue* value(std::uint32_t col, std::uint32_t row) const {
    return app.projection().active_cells()->value({col, row});
  }
};

// What the projection derived for the active sheet and what the grid shows, copied into maps
// for comparing.
inline CellMapStore derived_cells_of(const QuilloApp& app) {
  return CellMapStore::copy_of(*app.projection().active_cells());
}
inline CellMapStore grid_cells_of(const QuilloApp& app) {
  return CellMapStore::copy_of(app.grid().cells().store());
}

// Counts the typed actions that reach the follower hooks.
class DispatchCounter final : public zarn::base::bound_dispatch::Follower {
 public:
  DispatchCounter() { zarn::base::bound_dispatch::set_follower(this); }
  ~DispatchCounter() override { zarn::base::bound_dispatch::set_follower(nullptr); }
  std::optional<zarn::base::bound_dispatch::Heads> before(const zarn::crdt::Document&) override {
    ++count;
    return std::nullopt;
  }
  void report(const zarn::crdt::Document&, const zarn::base::bound_dispatch::Heads&,
              const zarn::base::bound_dispatch::Heads&) override {}
  int count = 0;
};

}  // namespace quillo::testing
