/*
 * Keeps a flat list of peers and answers which of them are on a key by a linear scan that keeps
 * list order and copies each match; a peer's mark is recorded as two fills into a scene.
 */
#include "runtime/ui/presence.h"

namespace zarn::ui::presence {

PresenceCtx PresenceCtx::with_peers(std::vector<Peer> peers) {
  PresenceCtx ctx;
  ctx.peers_ = std::move(peers);
  return ctx;
}

std::vector<Peer> PresenceCtx::peers_at(const PresenceKey& key) const {
  std::vector<Peer> out;
  for (const auto& p : peers_) {
    if (p.key == key) out.push_back(p);
  }
  return out;
}

void PresenceCtx::draw_mist(scene::Scene& scene, const Affine& transform, const Rect& rect,
                            const Peer& peer) const {
  scene.fill(transform, rect, peer.color.multiply_alpha(0.12));
  // The strip is the bottom 2 units of the rect, in full colour, on top of the wash.
  scene.fill(transform, Rect{rect.x0, rect.y1 - 2.0, rect.x1, rect.y1}, peer.color);
}

}  // namespace zarn::ui::presence
