#pragma once
// Where other peers of a shared document are, for the small marks drawn over what they are
// looking at. Without collaboration the context is empty and draws nothing.

#include <string>
#include <vector>

#include "runtime/ui/color.h"
#include "runtime/ui/geometry.h"
#include "runtime/ui/scene.h"

namespace zarn::ui::presence {

// What a peer is on, named by the application (for example a sheet's name).
struct PresenceKey {
  std::string value;
  friend bool operator==(const PresenceKey&, const PresenceKey&) = default;
};

struct Peer {
  std::string id;
  std::string name;
  Color color;
  PresenceKey key;
};

class PresenceCtx {
 public:
  static PresenceCtx empty() { return PresenceCtx(); }
  static PresenceCtx with_peers(std::vector<Peer> peers);

  std::vector<Peer> peers_at(const PresenceKey& key) const;
  // A translucent wash of the peer's colour over `rect`, with a strip along its bottom.
  void draw_mist(scene::Scene& scene, const Affine& transform, const Rect& rect,
                 const Peer& peer) const;

 private:
  std::vector<Peer> peers_;
};

}  // namespace zarn::ui::presence
