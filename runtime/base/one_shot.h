#pragma once
// A bounded channel of capacity one that carries exactly one value from a worker thread to
// the UI thread. The receiver polls without blocking; either end may go away first.

#include <expected>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <variant>

namespace zarn::base {

struct Waiting {};
struct Disconnected {};

// Waiting until the value arrives, then the value once, then Disconnected. A sender that goes
// away without sending also reads as Disconnected.
template <class T>
using Received = std::variant<Waiting, Disconnected, T>;

namespace detail {

template <class T>
struct OneShotState {
  std::mutex mutex;
  std::optional<T> value;
  bool sender_gone = false;
  bool receiver_gone = false;
  bool delivered = false;
};

}  // namespace detail

template <class T>
class OneShotSender {
 public:
  explicit OneShotSender(std::shared_ptr<detail::OneShotState<T>> state)
      : state_(std::move(state)) {}
  OneShotSender(OneShotSender&&) noexcept = default;
  OneShotSender& operator=(OneShotSender&& other) noexcept {
    if (this != &other) {
      close();
      state_ = std::move(other.state_);
    }
    return *this;
  }
  ~OneShotSender() { close(); }

  // Delivers the one value. When the receiver is gone the value is handed back, so the sender
  // can undo what it stood for (a temporary file, say).
  std::expected<void, T> send(T value) && {
    auto state = std::move(state_);
    if (!state) return std::unexpected(std::move(value));
    std::lock_guard lock(state->mutex);
    state->sender_gone = true;
    if (state->receiver_gone) return std::unexpected(std::move(value));
    state->value.emplace(std::move(value));
    return {};
  }

 private:
  void close() {
    if (!state_) return;
    std::lock_guard lock(state_->mutex);
    state_->sender_gone = true;
    state_.reset();
  }

  std::shared_ptr<detail::OneShotState<T>> state_;
};

template <class T>
class OneShotReceiver {
 public:
  explicit OneShotReceiver(std::shared_ptr<detail::OneShotState<T>> state)
      : state_(std::move(state)) {}
  OneShotReceiver(OneShotReceiver&&) noexcept = default;
  OneShotReceiver& operator=(OneShotReceiver&& other) noexcept {
    if (this != &other) {
      close();
      state_ = std::move(other.state_);
    }
    return *this;
  }
  ~OneShotReceiver() { close(); }

  // Never blocks.
  Received<T> try_receive() {
    if (!state_) return Disconnected{};
    std::lock_guard lock(state_->mutex);
    if (state_->value) {
      T value = std::move(*state_->value);
      state_->value.reset();
      state_->delivered = true;
      return Received<T>(std::in_place_index<2>, std::move(value));
    }
    if (state_->sender_gone || state_->delivered) return Disconnected{};
    return Waiting{};
  }

 private:
  void close() {
    if (!state_) return;
    std::optional<T> dropped;  // destroyed outside the lock
    {
      std::lock_guard lock(state_->mutex);
      state_->receiver_gone = true;
      dropped = std::move(state_->value);
      state_->value.reset();
    }
    state_.reset();
  }

  std::shared_ptr<detail::OneShotState<T>> state_;
};

template <class T>
struct OneShotChannel {
  OneShotSender<T> sender;
  OneShotReceiver<T> receiver;
};

template <class T>
OneShotChannel<T> one_shot_channel() {
  auto state = std::make_shared<detail::OneShotState<T>>();
  return {OneShotSender<T>(state), OneShotReceiver<T>(state)};
}

}  // namespace zarn::base
