#pragma once
// The accessibility tree mirrored as proxies, one per node, kept in step with the widget's tree
// by a diff: a node keeps its proxy from one tree to the next when it is the same node (the same
// key, or for nodes without an id the same role and name among its siblings), and only the
// fields that changed are sent. So a keystroke that moves the active cell touches a few proxies;
// a new sheet or a scroll creates and drops only the rows and cells that came and went.
// No toolkit here: the proxies live behind ProxySink.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "runtime/ui/a11y.h"
#include "runtime/ui/geometry.h"

namespace zarn::ui::host {

// A proxy with a value carries it as text, the others carry none; the two are different kinds
// of proxy, so a node whose value comes or goes gets a new proxy.
enum class ProxyKind : std::uint8_t { Plain, Text };

// What a proxy shows: a node's fields as the toolkit needs them.
struct ProxyState {
  a11y::Role role = a11y::Role::Unknown;
  ProxyKind kind = ProxyKind::Plain;
  std::string name;
  std::string description;
  std::string value;  // empty for Plain
  std::string id;     // empty when the node cannot be activated
  // The node's bounds relative to its parent proxy's origin (the toolkit places children
  // relative to their parent); a node without bounds sits empty at its parent's origin.
  Rect placement;
  std::optional<std::uint32_t> position;
  std::optional<std::uint32_t> set_size;
  bool focusable = false;  // also true for the focused node, which must take the focus
  bool selected = false;
  bool busy = false;
  bool has_menu = false;  // a second action, beside activation, opens the node's menu

  friend bool operator==(const ProxyState&, const ProxyState&) = default;
};

// The fields of a ProxyState that changed, as bits.
enum ProxyField : std::uint32_t {
  kFieldName = 1u << 0,
  kFieldDescription = 1u << 1,
  kFieldValue = 1u << 2,
  kFieldId = 1u << 3,
  kFieldPlacement = 1u << 4,
  kFieldPosition = 1u << 5,  // position or set size
  kFieldFocusable = 1u << 6,
  kFieldSelected = 1u << 7,
  kFieldBusy = 1u << 8,
  kFieldMenu = 1u << 9,
  kAllFields = (1u << 10) - 1,
};

// A node's fields as its proxy shows them; texts are bounded (a11y::bounded_access_text).
ProxyState proxy_state(const a11y::AccessNode& node, Point parent_origin);
std::uint32_t changed_fields(const ProxyState& before, const ProxyState& after);

// Where the proxies live. Handles are the sink's own; 0 is never one.
class ProxySink {
 public:
  using Handle = std::uint64_t;
  virtual ~ProxySink() = default;

  // The proxy of the tree's root, which always exists (the window's own drawing surface).
  virtual Handle root() = 0;
  // A new proxy under `parent`, right after the sibling `after` (first when 0).
  virtual Handle create(Handle parent, Handle after, const ProxyState& state) = 0;
  // Brings `changed` fields of the proxy to `state`.
  virtual void update(Handle proxy, const ProxyState& state, std::uint32_t changed) = 0;
  // Puts an existing proxy right after the sibling `after` (first when 0).
  virtual void move(Handle proxy, Handle parent, Handle after) = 0;
  // Drops a proxy and everything below it.
  virtual void destroy(Handle proxy) = 0;
};

// What one sync cost, in proxies.
struct MirrorStats {
  std::size_t created = 0;
  std::size_t updated = 0;
  std::size_t moved = 0;
  std::size_t destroyed = 0;
  friend bool operator==(const MirrorStats&, const MirrorStats&) = default;
};

class AccessMirror {
 public:
  explicit AccessMirror(ProxySink& sink) : sink_(sink) {}
  AccessMirror(const AccessMirror&) = delete;
  AccessMirror& operator=(const AccessMirror&) = delete;

  // Brings the proxies in line with `tree`.
  MirrorStats sync(const a11y::AccessNode& tree);
  // Drops every proxy below the root.
  void clear();

  // The proxy that should hold the focus: the first focused node in tree order, or 0 when no
  // node is focused.
  ProxySink::Handle focus_target() const { return focus_; }
  // How many proxies there are below the root.
  std::size_t size() const { return count_; }

 private:
  struct Mirrored {
    ProxyState state;
    std::uint64_t key = 0;
    ProxySink::Handle handle = 0;
    std::vector<Mirrored> children;
  };

  void sync_children(Mirrored& mirrored, const a11y::AccessNode& node, Point origin,
                     MirrorStats& stats);
  Mirrored create(ProxySink::Handle parent, ProxySink::Handle after, const a11y::AccessNode& node,
                  Point origin, MirrorStats& stats);
  void note_focus(const a11y::AccessNode& node, ProxySink::Handle handle);
  void destroy(Mirrored& mirrored, MirrorStats& stats);

  ProxySink& sink_;
  Mirrored root_;
  bool synced_ = false;
  ProxySink::Handle focus_ = 0;
  std::size_t count_ = 0;  // proxies below the root
};

}  // namespace zarn::ui::host
