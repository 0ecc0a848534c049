#pragma once
// Hooks around a typed action: before it, a follower may answer the heads it records as those
// before the action (when it follows the action); after it, it is told the heads that follow.
// Nothing follows actions by default. UI thread only.

#include <optional>
#include <vector>

#include "runtime/crdt/value.h"

namespace zarn::crdt {
class Document;
}

namespace zarn::base::bound_dispatch {

using Heads = std::vector<crdt::ChangeHash>;

// What follows typed actions (a history or presence layer, or a test).
class Follower {
 public:
  virtual ~Follower() = default;
  virtual std::optional<Heads> before(const crdt::Document& document) = 0;
  virtual void report(const crdt::Document& document, const Heads& before, const Heads& after) = 0;
};

namespace detail {
inline Follower*& current_follower() {
  static Follower* follower = nullptr;
  return follower;
}
}  // namespace detail

// Installs a follower (not owned), or none with nullptr.
inline void set_follower(Follower* follower) {
  detail::current_follower() = follower;
}

inline std::optional<Heads> typed_action_before(const crdt::Document& document) {
  Follower* follower = detail::current_follower();
  if (follower == nullptr) return std::nullopt;
  return follower->before(document);
}

inline void report_typed_action(const crdt::Document& document, const Heads& before,
                                const Heads& after) {
  if (Follower* follower = detail::current_follower()) follower->report(document, before, after);
}

}  // namespace zarn::base::bound_dispatch
