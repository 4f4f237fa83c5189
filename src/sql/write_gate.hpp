#pragma once
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>

namespace sql {

// The writers of one database file in this process, taking turns first come, first served.
//
// SQLite lets writers race for its lock: each loser polls in its busy handler, and on a loaded
// machine one can lose every poll until its timeout, failing while another page merely writes.
// Writers that queue here never meet each other at SQLite's lock; only writers of other
// processes do, within the busy timeout.
class WriteGate {
 public:
  using Clock = std::chrono::steady_clock;

  // Waits for this caller's turn. False when `deadline` passed first, or when `stop` was set
  // (looked at whenever wake() is called); the caller then holds nothing.
  bool enter(Clock::time_point deadline, const std::atomic<bool>& stop);
  // Ends the turn of the caller that entered.
  void leave();
  // Has every waiter look at its stop flag again.
  void wake();
  std::size_t waiting() const;

 private:
  mutable std::mutex mutex_;
  std::condition_variable turn_;
  std::deque<std::uint64_t> waiting_;  // tickets in arrival order
  std::uint64_t next_ticket_ = 0;
  bool held_ = false;
};

}  // namespace sql
