/*
 * Filters a list of commands by a typed query and turns the user's choice into a pending
 * Invocation that the host collects with take_pending_invocation. Entries and their normalised
 * search texts sit in parallel vectors; rows_ holds indices of matching entries in insertion
 * order, and cursor_ and scroll_ index into rows_. An entry that takes an argument switches the
 * palette to argument mode, where keys edit argument_ and Enter invokes the remembered entry.
 * While open, handle_event consumes every key.
 */
#include "runtime/ui/command_palette.h"

#include <algorithm>
#include <cmath>

#include "runtime/ui/chrome.h"
#include "runtime/ui/search_text.h"

namespace zarn::ui::widget::command_palette {

using event::NamedKey;

namespace {

std::string haystack_of(const CommandEntry& e) {
  // Computed once per entry; a query word may match inside the title, the subtitle or the id.
  return search::normalize_search_text(e.title + " " + e.subtitle + " " + e.id);
}

}  // namespace

CommandEntry CommandEntry::from_flat_action(const actions::FlatAction& flat) {
  CommandEntry entry;
  entry.id = flat.name();
  entry.title = flat.action.title();
  entry.subtitle = flat.target.title;
  entry.target = flat.target.address;
  if (const auto& input = flat.action.input()) {
    entry.argument = CommandArgument{input->name, input->label, input->hint, std::nullopt};
  }
  entry.destructive = flat.action.is_destructive();
  entry.action = flat.action;
  return entry;
}

actions::ActionArgs Invocation::action_args() const {
  actions::ActionArgs args;
  // An argument is passed only when the entry declares one and text was supplied, under the
  // declared name.
  if (entry.argument && argument) args.set_text(entry.argument->name, *argument);
  return args;
}

std::optional<actions::EncodedAction> Invocation::encoded_action() const {
  if (!entry.action) return std::nullopt;
  return entry.action->invoke(action_args());
}

CommandPalette::CommandPalette(std::vector<CommandEntry> entries) {
  for (auto& e : entries) push(std::move(e));
}

void CommandPalette::clear() {
  entries_.clear();
  haystacks_.clear();
  refilter();
}

void CommandPalette::push(CommandEntry entry) {
  // haystacks_[i] must stay paired with entries_[i], since refilter indexes both by the same i.
  haystacks_.push_back(haystack_of(entry));
  entries_.push_back(std::move(entry));
  refilter();
}

void CommandPalette::open() {
  open_ = true;
  argument_entry_.reset();
  argument_from_list_ = false;
  query_.set_text("");
  refilter();
}

void CommandPalette::close() {
  open_ = false;
  argument_entry_.reset();
  argument_from_list_ = false;
}

void CommandPalette::open_action_argument(CommandEntry entry, std::string preset) {
  open_ = true;
  argument_.set_text(preset);
  argument_entry_ = std::move(entry);
  // Opened straight into argument mode: with argument_from_list_ false, Escape closes the palette
  // instead of returning to a list.
  argument_from_list_ = false;
}

void CommandPalette::set_query(std::string_view query) {
  query_.set_text(query);
  refilter();
}

void CommandPalette::refilter() {
  std::vector<std::string> words =
      search::index_tokens(search::normalize_search_text(query_.text()));
  rows_.clear();
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    // Every query word must occur in the haystack; an empty query has no words, so all entries
    // match.
    bool all = std::all_of(words.begin(), words.end(), [&](const std::string& w) {
      return haystacks_[i].find(w) != std::string::npos;
    });
    if (all) rows_.push_back(i);
  }
  // Any change to the match set puts the cursor back on the first row.
  cursor_ = 0;
  scroll_ = 0;
}

std::size_t CommandPalette::visible_rows() const {
  return std::min(rows_.size(), kMaxVisibleRows);
}

void CommandPalette::keep_cursor_visible() {
  if (cursor_ < scroll_) scroll_ = cursor_;
  // When the cursor passes the window's bottom, the window scrolls just far enough that the cursor
  // becomes its last row.
  if (cursor_ >= scroll_ + kMaxVisibleRows) scroll_ = cursor_ + 1 - kMaxVisibleRows;
}

void CommandPalette::set_cursor(std::size_t row) {
  if (rows_.empty()) return;
  cursor_ = std::min(row, rows_.size() - 1);
  keep_cursor_visible();
}

std::optional<std::size_t> CommandPalette::row_at(Point p) const {
  if (!open_ || in_argument_mode() || !rect_.contains(p)) return std::nullopt;
  double top = rect_.y0 + kHeaderHeight + kPadding;
  if (p.y < top) return std::nullopt;
  // Rows below the header and padding are kRowHeight tall; adding scroll_ gives an index into
  // rows_, not into entries_.
  auto index = static_cast<std::size_t>(std::floor((p.y - top) / kRowHeight));
  if (index >= visible_rows()) return std::nullopt;
  return scroll_ + index;
}

void CommandPalette::invoke(const CommandEntry& entry, std::optional<std::string> argument) {
  // A second invoke before the host takes the first replaces it.
  pending_ = Invocation{entry, std::move(argument)};
  close();
}

void CommandPalette::activate_selected() {
  if (!open_) return;
  if (argument_entry_) {
    invoke(*argument_entry_, argument_.text());
    return;
  }
  if (cursor_ >= rows_.size()) return;
  const CommandEntry& entry = entries_[rows_[cursor_]];
  if (entry.argument) {
    // Enters argument mode prefilled with the argument's preset text, or empty; argument_entry_
    // holds a copy of the entry.
    argument_.set_text(entry.argument->text.value_or(""));
    argument_entry_ = entry;
    argument_from_list_ = true;
    return;
  }
  invoke(entry, std::nullopt);
}

std::optional<Invocation> CommandPalette::take_pending_invocation() {
  std::optional<Invocation> out = std::move(pending_);
  // A moved-from optional stays engaged, so it is reset to keep the same invocation from being
  // returned twice.
  pending_.reset();
  return out;
}

bool CommandPalette::handle_event(const event::Event& ev, event::Modifiers mods, double scale) {
  if (!open_) return false;
  // A non-positive or NaN scale falls back to 1 so the division below stays finite.
  if (!(scale > 0.0)) scale = 1.0;
  if (const auto* move = ev.as_pointer_move()) {
    // Pointer positions are divided by scale before hit testing; a move is consumed only when it
    // changes the cursor.
    if (auto row = row_at({move->x / scale, move->y / scale}); row && *row != cursor_) {
      set_cursor(*row);
      return true;
    }
    return false;
  }
  const auto* key = ev.as_key();
  // Keys are left alone while an input method is composing.
  if (key == nullptr || key->composing != 0) return false;
  if (key->is(NamedKey::Escape)) {
    // Escape from an argument chosen off the list returns to the list with query and matches kept;
    // otherwise it closes.
    if (argument_entry_ && argument_from_list_) {
      argument_entry_.reset();
    } else {
      close();
    }
    return true;
  }
  if (key->is(NamedKey::Enter)) {
    activate_selected();
    return true;
  }
  if (argument_entry_) {
    // In argument mode every other key, Up and Down included, goes to the argument field and is
    // consumed.
    argument_.handle_key(*key, mods);
    return true;
  }
  if (key->is(NamedKey::Down) || key->is(NamedKey::Up)) {
    if (!rows_.empty()) {
      std::size_t last = rows_.size() - 1;
      cursor_ =
          key->is(NamedKey::Down) ? std::min(cursor_ + 1, last) : (cursor_ == 0 ? 0 : cursor_ - 1);
      keep_cursor_visible();
    }
    return true;
  }
  // Only an edit refilters, so caret moves keep the cursor; the key is consumed either way.
  if (query_.handle_key(*key, mods) == KeyOutcome::Edited) refilter();
  return true;
}

std::vector<ControlActionBinding> CommandPalette::control_action_bindings() const {
  if (!open_) return {};
  if (argument_entry_) {
    return {{"Enter", "Run", "palette.run"}, {"Esc", "Back", "palette.back"}};
  }
  return {{"Up Down", "Move", std::nullopt},
          {"Enter", "Run", "palette.run"},
          {"Esc", "Close", "palette.close"}};
}

Size CommandPalette::desired_size() const {
  // At least one row tall even with no matches, leaving room for the "No matching commands" line;
  // argument mode shows one caption row.
  std::size_t rows = in_argument_mode() ? 1 : std::max<std::size_t>(visible_rows(), 1);
  return {kWidth, kHeaderHeight + 2.0 * kPadding + static_cast<double>(rows) * kRowHeight};
}

void CommandPalette::draw(scene::Scene& scene, const Affine& transform,
                          const text_render::TextRenderer& text, const tokens::Theme& theme,
                          FrameMaps& maps) {
  if (!open_) return;
  const auto& colors = theme.colors;
  double pad = kPadding;
  chrome::shell::panel(scene, transform, RoundedRect{rect_, theme.radius.medium}, theme);
  auto body = text.style(theme.text.body);
  auto label = text.style(theme.text.label);
  auto small = text.style(theme.text.small);

  Rect header{rect_.x0 + pad, rect_.y0 + pad, rect_.x1 - pad, rect_.y0 + kHeaderHeight};
  scene.fill(transform, RoundedRect{header, theme.radius.small}, colors.surface);
  Rect field = header.inset(theme.space.m, 0.0, theme.space.m, 0.0);
  // Everything up to pop_layer is drawn in a layer bounded by rect_.
  scene.push_layer(scene::Blend::Normal, 1.0, transform, rect_);
  double list_top = rect_.y0 + kHeaderHeight + pad;
  if (argument_entry_) {
    // Null when the entry given to open_action_argument declares no argument; the field then shows
    // no hint.
    const CommandArgument* arg = argument_entry_->argument ? &*argument_entry_->argument : nullptr;
    FieldLook look{body, colors.text, true, arg ? arg->hint : std::string()};
    draw_line_edit(scene, transform, text, theme, argument_, field, look);
    Rect hint{rect_.x0 + pad, list_top, rect_.x1 - pad, list_top + kRowHeight};
    std::string caption = argument_entry_->title;
    // The caption is the title, then a middle dot and the argument's label when it has one.
    if (arg != nullptr && !arg->label.empty()) caption += " \u00b7 " + arg->label;
    caption = text.elide_to_width(caption, label, hint.width() - 2 * theme.space.m);
    text.draw(scene, caption, label, colors.text_muted,
              transform.pre_translate(hint.x0 + theme.space.m,
                                      hint.y0 + (kRowHeight - label.line_pixels()) / 2.0));
  } else {
    FieldLook look{body, colors.text, true, "Type a command\u2026"};
    draw_line_edit(scene, transform, text, theme, query_, field, look);
    if (rows_.empty()) {
      text.draw(scene, "No matching commands", label, colors.text_faint,
                transform.pre_translate(rect_.x0 + pad + theme.space.m,
                                        list_top + (kRowHeight - label.line_pixels()) / 2.0));
    }
    for (std::size_t i = 0; i < visible_rows(); ++i) {
      std::size_t row = scroll_ + i;
      const CommandEntry& entry = entries_[rows_[row]];
      Rect r{rect_.x0 + pad, list_top + static_cast<double>(i) * kRowHeight, rect_.x1 - pad,
             list_top + static_cast<double>(i + 1) * kRowHeight};
      // Hover is passed as false, so only the cursor row is highlighted.
      auto tier = chrome::shell::selection_tier(theme, row == cursor_, false);
      if (tier.fill.a > 0.0) {
        scene.fill(transform, RoundedRect{r, theme.radius.small}, tier.fill);
      }
      double x = r.x0 + theme.space.m;
      // The subtitle takes its measured width but at most a third of the row; the title gets the
      // rest less three margins: left, gap and right.
      double sub_width = entry.subtitle.empty()
                             ? 0.0
                             : std::min(text.measure(entry.subtitle, small).width, r.width() / 3);
      std::string title =
          text.elide_to_width(entry.title, label, r.width() - 3 * theme.space.m - sub_width);
      text.draw(scene, title, label, entry.destructive ? colors.error : colors.text,
                transform.pre_translate(x, r.y0 + (kRowHeight - label.line_pixels()) / 2.0));
      if (!entry.subtitle.empty()) {
        std::string sub = text.elide_to_width(entry.subtitle, small, sub_width);
        double w = text.measure(sub, small).width;
        text.draw(scene, sub, small, colors.text_muted,
                  transform.pre_translate(r.x1 - theme.space.m - w,
                                          r.y0 + (kRowHeight - small.line_pixels()) / 2.0));
      }
    }
  }
  scene.pop_layer();
  // Records the palette's area for this frame under the name "command_palette".
  maps.regions["command_palette"] = rect_;
}

}  // namespace zarn::ui::widget::command_palette
