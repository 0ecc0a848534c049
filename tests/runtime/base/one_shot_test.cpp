/*
 * Tests a one-shot channel whose try_receive reports Waiting, the value or Disconnected, and whose
 * send consumes the sender and hands the value back when the receiver is gone. It also checks that
 * start_worker_thread cuts the thread name to fifteen bytes and runs the body on that thread.
 */
#include "runtime/base/one_shot.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "runtime/base/named_thread.h"

namespace zarn::base {
namespace {

// Polls every millisecond for up to 30 seconds. It returns the first result that is not Waiting,
// or Waiting on timeout, so the caller's index check fails instead of hanging.
template <class T>
Received<T> wait_for(OneShotReceiver<T>& receiver) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (std::chrono::steady_clock::now() < deadline) {
    auto got = receiver.try_receive();
    if (!std::holds_alternative<Waiting>(got)) return got;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return Waiting{};
}

TEST(OneShot, DeliversOneValueThenReportsDisconnected) {
  auto channel = one_shot_channel<std::unique_ptr<int>>();
  EXPECT_TRUE(std::holds_alternative<Waiting>(channel.receiver.try_receive()));
  ASSERT_TRUE(std::move(channel.sender).send(std::make_unique<int>(7)));
  auto got = channel.receiver.try_receive();
  // Index 2 is the value alternative of Received.
  ASSERT_EQ(got.index(), 2u);
  EXPECT_EQ(*std::get<2>(got), 7);
  // Once the single value is taken, a further receive reports Disconnected, not Waiting.
  EXPECT_TRUE(std::holds_alternative<Disconnected>(channel.receiver.try_receive()));
}

TEST(OneShot, EitherEndGoingAwayClosesTheChannel) {
  {
    auto channel = one_shot_channel<std::string>();
    { auto gone = std::move(channel.sender); }
    EXPECT_TRUE(std::holds_alternative<Disconnected>(channel.receiver.try_receive()));
  }
  {
    auto channel = one_shot_channel<std::string>();
    { auto gone = std::move(channel.receiver); }
    auto sent = std::move(channel.sender).send("result");
    ASSERT_FALSE(sent);
    EXPECT_EQ(sent.error(), "result");  // handed back to the sender
  }
}

TEST(NamedThread, NameIsCutToFifteenBytesAndTheBodyRunsDetached) {
  auto channel = one_shot_channel<std::string>();
  auto started = start_worker_thread("quillo-persistence-save",
                                       [sender = std::move(channel.sender)]() mutable {
                                         // The buffer is larger than the sixteen bytes, terminator
                                         // included, that a Linux thread name can hold.
                                         char name[32] = {};
                                         pthread_getname_np(pthread_self(), name, sizeof name);
                                         (void)std::move(sender).send(name);
                                       });
  ASSERT_TRUE(started);
  auto got = wait_for(channel.receiver);
  ASSERT_EQ(got.index(), 2u);
  EXPECT_EQ(std::get<2>(got), "quillo-persiste");
}

}  // namespace
}  // namespace zarn::base
