// A window whose widget builds a small accessibility tree and follows activations and the arrow
// keys, so the host's proxies can be read from outside whatever the program's own tree holds.
#include <algorithm>
#include <memory>
#include <string>

#include "runtime/crdt/document.h"
#include "runtime/gtk/gtk_window.h"
#include "runtime/ui/launch.h"
#include "runtime/ui/widget.h"

namespace {

using namespace zarn::ui;
using a11y::AccessNode;
using a11y::Role;

// The grid is 4 columns by 3 rows; arrow keys keep column_ within these bounds.
constexpr int kColumns = 4;
constexpr int kRows = 3;

// Letter from 'A' plus the column and a 1-based row, for example (2, 0) gives "C1".
std::string cell_name(int column, int row) {
  return std::string(1, static_cast<char>('A' + column)) + std::to_string(row + 1);
}

// The tree is rebuilt on each call from sheet_, last_activation_ and column_. Activations and
// arrow keys change only these fields, so the next tree read shows the change.
class ProbeWidget final : public widget::Widget {
 public:
  AccessNode build_access_tree() const override {
    AccessNode file(Role::Button, "File menu");
    file.set_id("probe.file");
    // Echoes the last activation so an outside reader can tell which kind arrived.
    file.description = "last activation: " + last_activation_;
    file.bounds = Rect{4, 4, 60, 28};
    file.focusable = true;
    AccessNode toolbar(Role::Toolbar, "Spreadsheet actions");
    toolbar.children.push_back(std::move(file));

    AccessNode tabs(Role::TabList, "Sheets");
    for (int i = 0; i < 2; ++i) {
      const std::string name = "Sheet" + std::to_string(i + 1);
      AccessNode tab(Role::Tab, name);
      tab.set_id("probe.tab:" + name);
      // Tabs are 78 wide at an 80 step: tab 0 spans x 0 to 78 and tab 1 spans x 80 to 158.
      tab.bounds = Rect{80.0 * i, 300, 80.0 * i + 78, 320};
      tab.selected = name == sheet_;
      tab.position = static_cast<std::uint32_t>(i + 1);
      tab.set_size = 2;
      tab.focusable = true;
      tabs.children.push_back(std::move(tab));
    }

    AccessNode grid(Role::Grid, sheet_);
    // The active cell is always on row index 1, so it starts as "Active cell B2" because column_
    // starts at 1.
    grid.value = "Active cell " + cell_name(column_, 1);
    grid.bounds = Rect{0, 40, 400, 200};
    for (int r = 0; r < kRows; ++r) {
      const double y = 60.0 + 20.0 * r;
      AccessNode row(Role::Row, "Row " + std::to_string(r + 1));
      row.bounds = Rect{0, y, 400, y + 20};
      row.selected = r == 1;
      for (int c = 0; c < kColumns; ++c) {
        AccessNode cell(Role::Cell, cell_name(c, r));
        cell.description = "Column " + cell_name(c, r).substr(0, 1);
        // Column c spans x 10+80c to 90+80c, for example c = 3 gives 250 to 330.
        cell.bounds = Rect{10.0 + 80.0 * c, y, 90.0 + 80.0 * c, y + 20};
        cell.focused = c == column_ && r == 1;
        cell.selected = cell.focused;
        // Only B2 on Sheet1 carries a value, so switching tabs removes it from the tree.
        if (c == 1 && r == 1 && sheet_ == "Sheet1") cell.value = "2 (input: =1+2)";
        row.children.push_back(std::move(cell));
      }
      grid.children.push_back(std::move(row));
    }

    AccessNode root(Role::Application, "Spreadsheet");
    root.description = "Probe";
    root.focusable = true;
    root.children.push_back(std::move(toolbar));
    root.children.push_back(std::move(tabs));
    root.children.push_back(std::move(grid));
    return root;
  }

  bool activate_access_id(std::string_view id, a11y::ActivationKind kind, state::State&) override {
    if (id == "probe.file") {
      // Press is recorded as "press" and any other kind as "default".
      last_activation_ = kind == a11y::ActivationKind::Press ? "press" : "default";
      return true;
    }
    if (id.starts_with("probe.tab:")) {
      // Drops the 10-character prefix "probe.tab:", so "probe.tab:Sheet2" selects "Sheet2". Any
      // name after the prefix is accepted.
      sheet_ = std::string(id.substr(10));
      return true;
    }
    return false;
  }

  void handle_event(const event::Event& ev, event::Modifiers, state::State&, double,
                    bool& handled) override {
    const auto* key = ev.as_key();
    // Events other than keys, and character keys, are left unhandled and change nothing.
    if (key == nullptr || key->named() == nullptr) return;
    // Clamped to the range 0 to kColumns-1, so pressing at the edge leaves the column in place.
    if (*key->named() == event::NamedKey::Right) column_ = std::min(column_ + 1, kColumns - 1);
    if (*key->named() == event::NamedKey::Left) column_ = std::max(column_ - 1, 0);
    handled = true;
  }

 private:
  std::string sheet_ = "Sheet1";
  std::string last_activation_ = "none";
  int column_ = 1;
};

}  // namespace

// Opens a 480x360 window over a new empty document and returns run_window's result as the exit
// code.
int main() {
  launch::LaunchConfig config;
  config.application_id = "org.example.AccessProbe";
  config.program_name = "access-probe";
  config.display_name = "Quillo";
  config.factory = [] { return std::make_unique<ProbeWidget>(); };
  config.open_document = []() -> std::expected<state::DocumentPtr, std::string> {
    return state::own_document(std::make_unique<zarn::crdt::Document>());
  };
  config.window_size = [] { return launch::WindowSize{480, 360}; };
  app::App app(config.application_id);
  return host::run_window(config, app);
}
