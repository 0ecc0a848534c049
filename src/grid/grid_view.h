#pragma once
// The grid's view state between frames, made of parts that each keep their own state: the
// geometry, the selection, the projected cells of the active sheet, the in-cell editor and
// the pointer drags. GridView keeps the parts in step where one move touches several:
// selecting grows the extent, closes the editor and scrolls the active cell into view.
//
// The grid never writes the workbook; edits leave as GridEdit entries and fill drags as a
// FillRequest.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "grid/cell_editor.h"
#include "grid/column_fit_state.h"
#include "grid/grid_cells.h"
#include "grid/grid_drags.h"
#include "grid/grid_geometry.h"
#include "grid/grid_selection.h"
#include "grid/grid_types.h"

namespace quillo {

class GridView {
 public:
  const GridGeometry& geometry() const { return geometry_; }
  GridGeometry& geometry() { return geometry_; }
  const GridSelection& selection() const { return selection_; }
  GridSelection& selection() { return selection_; }
  const GridCells& cells() const { return cells_; }
  // The open in-cell editor, or null.
  const CellEditor* editor() const { return editor_ ? &*editor_ : nullptr; }
  CellEditor* editor() { return editor_ ? &*editor_ : nullptr; }
  const GridDrags& drags() const { return drags_; }
  GridDrags& drags() { return drags_; }

  // Opens the editor on the active cell with `text`, in place of any open one.
  CellEditor& open_editor(std::string text);
  // Closes the editor and hands it back; nothing when none was open.
  std::optional<CellEditor> close_editor() { return std::exchange(editor_, std::nullopt); }

  // Installs the active sheet's cells, grows the extent over their inputs and marks the
  // layout dirty.
  void set_sheet_data(CellMap<std::string> raw, FormatMap fmts, CellMap<CellValue> vals);
  // The same for the cells an edit changed; the others stay as they are, and the next fit
  // measures only the changed cells again.
  void patch_sheet_data(std::span<const CellCoord> cells, const GridCellSource& source);
  void patch_sheet_data(std::span<const GridCellPatch> cells);
  // Shows the active sheet's cells kept in `store` (by the workbook's projection), as
  // set_sheet_data does; the keeper changes them in place and then calls cells_changed.
  void show_sheet(std::shared_ptr<const SheetCellStore> store);
  void cells_changed(std::span<const CellCoord> cells);
  // What the last column fit measured, for fitting again after a patch.
  const ColumnFitState& column_fit() const { return column_fit_; }
  ColumnFitState& column_fit() { return column_fit_; }
  // Whether cells show their raw inputs instead of their values.
  bool formula_view() const { return formula_view_; }
  void set_formula_view(bool on);

  // Selection moves that keep the other parts in step: each scrolls the active cell into
  // view; all but move_active_cell, which stays inside the extent, grow the extent to the new
  // range and close the editor without writing it.
  void move_active_cell(std::int32_t dc, std::int32_t dr, bool extend);
  void select_cell(std::uint32_t col, std::uint32_t row);
  void select_cell_range(std::uint32_t ac, std::uint32_t ar, std::uint32_t bc, std::uint32_t br);
  void add_selection_range(std::uint32_t ac, std::uint32_t ar, std::uint32_t bc, std::uint32_t br);
  // From the first input's row and column (the active cell) to the last one's.
  void select_used_range();
  void scroll_active_into_view();
  // The selected cells that hold an input, in the order the selection lists them.
  std::vector<CellCoord> selected_input_cells() const;
  // The square on the current range's corner; none while editing, with several ranges, or
  // when the corner is out of view.
  std::optional<Rect> fill_handle_rect() const;

  // A finished fill drag, waiting for the application to carry it out.
  const std::optional<FillRequest>& fill_request() const { return fill_request_; }
  void set_fill_request(const FillRequest& request) { fill_request_ = request; }
  std::optional<FillRequest> take_fill_request() {
    return std::exchange(fill_request_, std::nullopt);
  }

  bool needs_redraw() const { return needs_redraw_ || geometry_.needs_redraw(); }
  void request_redraw() { needs_redraw_ = true; }
  void clear_redraw();

 private:
  // Grows the extent over the inputs of a newly shown sheet and fits its columns anew.
  void sheet_shown();
  // Makes anchor-active the current range and closes the editor.
  void place_range(CellCoord anchor, CellCoord active);

  GridGeometry geometry_;
  GridSelection selection_;
  GridCells cells_;
  ColumnFitState column_fit_;
  std::optional<CellEditor> editor_;
  GridDrags drags_;
  std::optional<FillRequest> fill_request_;
  bool formula_view_ = false;
  bool needs_redraw_ = true;
};

GridView init_grid();

}  // namespace quillo
