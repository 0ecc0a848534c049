#pragma once
// The command palette: a filterable list of commands in the order they were pushed. A
// command may take one text argument, edited in a second step (or opened directly on it).
// Activating a command leaves a pending invocation for the owner to run.
// Entries are usually made from the flattened resource tree of the action framework.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "runtime/actions/encoded_action.h"
#include "runtime/actions/params.h"
#include "runtime/actions/resource.h"
#include "runtime/ui/event.h"
#include "runtime/ui/frame_maps.h"
#include "runtime/ui/line_edit.h"

namespace zarn::ui::widget::command_palette {

struct CommandArgument {
  std::string name;                 // the argument's name for the action
  std::string label;                // shown above the field
  std::string hint;                 // placeholder while the field is empty
  std::optional<std::string> text;  // preset value
  friend bool operator==(const CommandArgument&, const CommandArgument&) = default;
};

struct CommandEntry {
  std::string id;  // action name
  std::string title;
  std::string subtitle;  // kind or location, shown dimmed
  std::string target;    // address of the resource the action belongs to
  std::optional<CommandArgument> argument;
  bool destructive = false;
  // The ActionSpec the entry runs, as it was when the entry was made: a palette left open runs
  // what it showed, even after the resource tree has been rebuilt.
  std::optional<actions::ActionSpec> action;

  // The entry of one flattened action: its name, title, input and destructive mark, with the
  // title of the resource that offers it as the subtitle.
  static CommandEntry from_flat_action(const actions::FlatAction& flat);
};

struct Invocation {
  CommandEntry entry;
  std::optional<std::string> argument;  // the edited text for commands with an argument

  // The edited text under the argument's name; empty for commands without an argument.
  actions::ActionArgs action_args() const;
  // The entry's action invoked with those arguments; none for an entry made without one.
  std::optional<actions::EncodedAction> encoded_action() const;
};

// Keys the palette answers while open, for the host's key hints and bindings.
struct ControlActionBinding {
  std::string keys;
  std::string label;
  std::optional<std::string> action;
};

class CommandPalette {
 public:
  static constexpr double kWidth = 560.0;
  static constexpr double kHeaderHeight = 52.0;
  static constexpr double kRowHeight = 40.0;
  static constexpr double kPadding = 8.0;
  static constexpr std::size_t kMaxVisibleRows = 8;

  explicit CommandPalette(std::vector<CommandEntry> entries = {});

  void clear();
  void push(CommandEntry entry);
  const std::vector<CommandEntry>& entries() const { return entries_; }

  // Opens on the list with an empty query and the cursor on the first row.
  void open();
  void close();
  bool is_open() const { return open_; }
  // Opens straight on `entry`'s argument holding `preset`; Escape then closes the palette.
  void open_action_argument(CommandEntry entry, std::string preset);
  bool in_argument_mode() const { return argument_entry_.has_value(); }
  const std::string& argument_text() const { return argument_.text(); }

  const std::string& query() const { return query_.text(); }
  void set_query(std::string_view query);
  // Indices into entries() of the rows the query keeps, in push order.
  const std::vector<std::size_t>& rows() const { return rows_; }

  std::size_t cursor() const { return cursor_; }
  void set_cursor(std::size_t row);
  // The row under a point (logical units), from the rectangle of the last layout.
  std::optional<std::size_t> row_at(Point p) const;
  // Runs the cursor's row: a command with an argument moves to editing it, any other leaves
  // a pending invocation and closes the palette.
  void activate_selected();
  std::optional<Invocation> take_pending_invocation();

  // Keys while open: Up and Down move, Enter activates, Escape backs out, the rest edit the
  // query or the argument. Pointer motion over a row moves the cursor there.
  bool handle_event(const event::Event& ev, event::Modifiers mods, double scale = 1.0);
  std::vector<ControlActionBinding> control_action_bindings() const;

  Size desired_size() const;
  void set_rect(const Rect& rect) { rect_ = rect; }
  const Rect& rect() const { return rect_; }
  void draw(scene::Scene& scene, const Affine& transform, const text_render::TextRenderer& text,
            const tokens::Theme& theme, FrameMaps& maps);

 private:
  void refilter();
  void keep_cursor_visible();
  std::size_t visible_rows() const;
  void invoke(const CommandEntry& entry, std::optional<std::string> argument);

  std::vector<CommandEntry> entries_;
  std::vector<std::string> haystacks_;  // normalised searchable text of each entry
  std::vector<std::size_t> rows_;
  LineEdit query_;
  LineEdit argument_;
  std::optional<CommandEntry> argument_entry_;
  bool argument_from_list_ = false;
  std::optional<Invocation> pending_;
  std::size_t cursor_ = 0;
  std::size_t scroll_ = 0;
  bool open_ = false;
  Rect rect_;
};

}  // namespace zarn::ui::widget::command_palette
