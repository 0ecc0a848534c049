#include "runtime/host/access_mirror.h"

#include <algorithm>
#include <map>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace zarn::ui::host {
namespace {

// Which node a child is from one tree to the next: its key when it has an id; otherwise its
// role and name, with the number of like siblings before it, so two cards of one author or two
// unnamed groups stay apart.
struct Identity {
  std::uint64_t key = 0;
  a11y::Role role = a11y::Role::Unknown;
  std::string_view name;
  std::uint32_t occurrence = 0;
  friend bool operator==(const Identity&, const Identity&) = default;
};

struct IdentityHash {
  std::size_t operator()(const Identity& identity) const {
    std::size_t hash = std::hash<std::string_view>{}(identity.name);
    hash ^= identity.key + 0x9e3779b97f4a7c15ull + (hash << 6) + (hash >> 2);
    hash ^= (static_cast<std::size_t>(identity.role) << 32) ^ identity.occurrence;
    return hash;
  }
};

// Identities of a list of siblings, given each sibling's key, role and name.
template <typename Sibling, typename Fields>
std::vector<Identity> identities(const std::vector<Sibling>& siblings, Fields fields) {
  std::vector<Identity> out;
  out.reserve(siblings.size());
  std::unordered_map<Identity, std::uint32_t, IdentityHash> seen;
  for (const Sibling& sibling : siblings) {
    Identity identity = fields(sibling);
    if (identity.key == 0) identity.occurrence = seen[identity]++;
    out.push_back(identity);
  }
  return out;
}

Point child_origin(const a11y::AccessNode& node, Point origin) {
  return node.bounds ? node.bounds->origin() : origin;
}

constexpr std::size_t kNone = static_cast<std::size_t>(-1);

// Which kept children can stay where they are when the others move around them: a longest run
// of kept children whose old places rise in the new order. Only the rest are moved.
std::vector<bool> in_place(const std::vector<std::size_t>& match) {
  std::vector<std::size_t> tails;  // positions in `match` ending the best runs of each length
  std::vector<std::size_t> previous(match.size(), kNone);
  for (std::size_t i = 0; i < match.size(); ++i) {
    if (match[i] == kNone) continue;
    auto at = std::lower_bound(tails.begin(), tails.end(), match[i],
                               [&match](std::size_t t, std::size_t v) { return match[t] < v; });
    if (at != tails.begin()) previous[i] = *(at - 1);
    if (at == tails.end()) {
      tails.push_back(i);
    } else {
      *at = i;
    }
  }
  std::vector<bool> stays(match.size(), false);
  for (std::size_t i = tails.empty() ? kNone : tails.back(); i != kNone; i = previous[i]) {
    stays[i] = true;
  }
  return stays;
}

}  // namespace

ProxyState proxy_state(const a11y::AccessNode& node, Point parent_origin) {
  ProxyState state;
  state.role = node.role;
  state.kind = node.value ? ProxyKind::Text : ProxyKind::Plain;
  state.name = a11y::bounded_access_text(node.name);
  state.description = a11y::bounded_access_text(node.description);
  if (node.value) state.value = a11y::bounded_access_text(*node.value);
  state.id = node.id;
  if (node.bounds) state.placement = node.bounds->translated(-parent_origin.x, -parent_origin.y);
  state.position = node.position;
  state.set_size = node.set_size;
  state.focusable = node.focusable || node.focused;
  state.selected = node.selected;
  state.busy = node.busy;
  state.has_menu = node.has_menu;
  return state;
}

std::uint32_t changed_fields(const ProxyState& before, const ProxyState& after) {
  std::uint32_t changed = 0;
  if (before.name != after.name) changed |= kFieldName;
  if (before.description != after.description) changed |= kFieldDescription;
  if (before.value != after.value) changed |= kFieldValue;
  if (before.id != after.id) changed |= kFieldId;
  if (before.placement != after.placement) changed |= kFieldPlacement;
  if (before.position != after.position || before.set_size != after.set_size) {
    changed |= kFieldPosition;
  }
  if (before.focusable != after.focusable) changed |= kFieldFocusable;
  if (before.selected != after.selected) changed |= kFieldSelected;
  if (before.busy != after.busy) changed |= kFieldBusy;
  if (before.has_menu != after.has_menu) changed |= kFieldMenu;
  return changed;
}

MirrorStats AccessMirror::sync(const a11y::AccessNode& tree) {
  MirrorStats stats;
  focus_ = 0;
  // The root is the window's own surface: it cannot change kind or show a value.
  ProxyState state = proxy_state(tree, Point{});
  state.kind = ProxyKind::Plain;
  state.value.clear();
  if (!synced_) {
    root_.handle = sink_.root();
    root_.state = state;
    sink_.update(root_.handle, state, kAllFields);
    ++stats.updated;
    synced_ = true;
  } else if (const std::uint32_t changed = changed_fields(root_.state, state); changed != 0) {
    sink_.update(root_.handle, state, changed);
    root_.state = state;
    ++stats.updated;
  }
  note_focus(tree, root_.handle);
  sync_children(root_, tree, child_origin(tree, Point{}), stats);
  return stats;
}

void AccessMirror::clear() {
  MirrorStats ignored;
  for (Mirrored& child : root_.children) destroy(child, ignored);
  root_.children.clear();
  focus_ = 0;
}

void AccessMirror::note_focus(const a11y::AccessNode& node, ProxySink::Handle handle) {
  if (focus_ == 0 && node.focused) focus_ = handle;
}

void AccessMirror::sync_children(Mirrored& mirrored, const a11y::AccessNode& node, Point origin,
                                 MirrorStats& stats) {
  std::vector<Mirrored>& old = mirrored.children;
  const std::vector<a11y::AccessNode>& wanted = node.children;
  const auto old_ids = identities(old, [](const Mirrored& m) {
    return Identity{m.key, m.state.role, a11y::access_text_head(m.state.name), 0};
  });
  // Proxies hold bounded names, so names are compared by the part that a proxy keeps.
  const auto new_ids = identities(wanted, [](const a11y::AccessNode& n) {
    return Identity{n.key, n.role, a11y::access_text_head(n.name), 0};
  });

  // Match each wanted child to the old one it continues; most rows keep their cells in the
  // same places, so try the same index before asking the map.
  std::vector<std::size_t> match(wanted.size(), kNone);
  std::vector<bool> kept(old.size(), false);
  std::unordered_map<Identity, std::size_t, IdentityHash> by_identity;
  bool indexed = false;
  for (std::size_t i = 0; i < wanted.size(); ++i) {
    std::size_t j = kNone;
    if (i < old.size() && old_ids[i] == new_ids[i]) {
      j = i;
    } else {
      if (!indexed) {
        by_identity.reserve(old.size());
        for (std::size_t k = 0; k < old.size(); ++k) by_identity.emplace(old_ids[k], k);
        indexed = true;
      }
      if (auto hit = by_identity.find(new_ids[i]); hit != by_identity.end()) j = hit->second;
    }
    if (j == kNone || kept[j]) continue;
    // A proxy's role and kind are fixed when it is made.
    const bool text = wanted[i].value.has_value();
    if (old[j].state.role != wanted[i].role || (old[j].state.kind == ProxyKind::Text) != text) {
      continue;
    }
    match[i] = j;
    kept[j] = true;
  }
  // What is left pairs up in order among nodes without ids of the same role and kind: the
  // worksheet renamed by a sheet switch, or the rows that scrolled in taking the places of those
  // that scrolled out, are updated in place instead of being made again.
  std::map<std::pair<a11y::Role, bool>, std::vector<std::size_t>> spare;
  for (std::size_t j = old.size(); j-- > 0;) {
    if (!kept[j] && old[j].key == 0) {
      spare[{old[j].state.role, old[j].state.kind == ProxyKind::Text}].push_back(j);
    }
  }
  if (!spare.empty()) {
    for (std::size_t i = 0; i < wanted.size(); ++i) {
      if (match[i] != kNone || wanted[i].key != 0) continue;
      auto hit = spare.find({wanted[i].role, wanted[i].value.has_value()});
      if (hit == spare.end() || hit->second.empty()) continue;
      match[i] = hit->second.back();
      kept[match[i]] = true;
      hit->second.pop_back();
    }
  }

  for (std::size_t j = 0; j < old.size(); ++j) {
    if (!kept[j]) destroy(old[j], stats);
  }
  const std::vector<bool> stays = in_place(match);
  std::vector<Mirrored> next;
  next.reserve(wanted.size());
  ProxySink::Handle after = 0;
  for (std::size_t i = 0; i < wanted.size(); ++i) {
    const a11y::AccessNode& child = wanted[i];
    if (match[i] == kNone) {
      next.push_back(create(mirrored.handle, after, child, origin, stats));
    } else {
      Mirrored kept_child = std::move(old[match[i]]);
      if (!stays[i]) {
        sink_.move(kept_child.handle, mirrored.handle, after);
        ++stats.moved;
      }
      ProxyState state = proxy_state(child, origin);
      if (const std::uint32_t changed = changed_fields(kept_child.state, state); changed != 0) {
        sink_.update(kept_child.handle, state, changed);
        kept_child.state = std::move(state);
        ++stats.updated;
      }
      note_focus(child, kept_child.handle);
      sync_children(kept_child, child, child_origin(child, origin), stats);
      next.push_back(std::move(kept_child));
    }
    after = next.back().handle;
  }
  old = std::move(next);
}

AccessMirror::Mirrored AccessMirror::create(ProxySink::Handle parent, ProxySink::Handle after,
                                            const a11y::AccessNode& node, Point origin,
                                            MirrorStats& stats) {
  Mirrored mirrored;
  mirrored.state = proxy_state(node, origin);
  mirrored.key = node.key;
  mirrored.handle = sink_.create(parent, after, mirrored.state);
  ++stats.created;
  ++count_;
  note_focus(node, mirrored.handle);
  mirrored.children.reserve(node.children.size());
  ProxySink::Handle previous = 0;
  const Point inner = child_origin(node, origin);
  for (const a11y::AccessNode& child : node.children) {
    mirrored.children.push_back(create(mirrored.handle, previous, child, inner, stats));
    previous = mirrored.children.back().handle;
  }
  return mirrored;
}

void AccessMirror::destroy(Mirrored& mirrored, MirrorStats& stats) {
  // The sink drops the whole subtree at once; the count follows it.
  std::size_t dropped = 0;
  std::vector<const Mirrored*> stack{&mirrored};
  while (!stack.empty()) {
    const Mirrored* top = stack.back();
    stack.pop_back();
    ++dropped;
    for (const Mirrored& child : top->children) stack.push_back(&child);
  }
  sink_.destroy(mirrored.handle);
  stats.destroyed += dropped;
  count_ -= dropped;
  mirrored.children.clear();
}

}  // namespace zarn::ui::host
