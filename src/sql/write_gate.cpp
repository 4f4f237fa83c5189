#include "sql/write_gate.hpp"

#include <algorithm>

namespace sql {

bool WriteGate::enter(Clock::time_point deadline, const std::atomic<bool>& stop) {
  std::unique_lock lock(mutex_);
  const std::uint64_t ticket = next_ticket_++;
  waiting_.push_back(ticket);
  const auto my_turn = [&] { return !held_ && waiting_.front() == ticket; };
  const bool got = turn_.wait_until(lock, deadline, [&] { return my_turn() || stop.load(); }) && my_turn();
  waiting_.erase(std::find(waiting_.begin(), waiting_.end(), ticket));
  if (got) {
    held_ = true;
    return true;
  }
  // Whoever was queued behind this caller may be first now.
  lock.unlock();
  turn_.notify_all();
  return false;
}

void WriteGate::leave() {
  {
    std::lock_guard lock(mutex_);
    held_ = false;
  }
  turn_.notify_all();
}

void WriteGate::wake() {
  // Taken so that a waiter between its look at the flag and its wait does not miss this.
  { std::lock_guard lock(mutex_); }
  turn_.notify_all();
}

std::size_t WriteGate::waiting() const {
  std::lock_guard lock(mutex_);
  return waiting_.size();
}

}  // namespace sql
