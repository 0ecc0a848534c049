#pragma once
// Where the executor publishes each applied action. The local transport keeps them in memory,
// for a process that shares its document with no one.

#include <vector>

#include "runtime/actions/context.h"
#include "runtime/actions/encoded_action.h"

namespace zarn::actions {

struct TransportRecord {
  EncodedAction action;
  Bytes actor;
  ActionContext context;
};

class ActionTransport {
 public:
  virtual ~ActionTransport() = default;
  virtual void deliver(TransportRecord record) = 0;
};

class LocalTransport final : public ActionTransport {
 public:
  void deliver(TransportRecord record) override { delivered_.push_back(std::move(record)); }
  const std::vector<TransportRecord>& delivered() const { return delivered_; }

 private:
  std::vector<TransportRecord> delivered_;
};

}  // namespace zarn::actions
