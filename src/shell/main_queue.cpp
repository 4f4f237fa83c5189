#include "shell/main_queue.hpp"

namespace shell {

bool MainQueue::post(LoopTask task) {
  bool wake = false;
  {
    std::lock_guard lock(mutex_);
    if (closed_) return false;  // the task goes with this frame, unrun
    queue_.push_back(std::move(task));
    wake = !std::exchange(wake_pending_, true);
  }
  if (wake) wake_();
  return true;
}

void MainQueue::drain() {
  std::deque<LoopTask> batch;
  {
    std::lock_guard lock(mutex_);
    wake_pending_ = false;
    if (closed_) return;
    batch.swap(queue_);
  }
  for (auto& task : batch) task();
}

void MainQueue::close() {
  std::deque<LoopTask> dropped;
  {
    std::lock_guard lock(mutex_);
    closed_ = true;
    dropped.swap(queue_);
  }
  // Destroyed here, outside the lock: a task's owned things may post again (and be refused).
}

bool MainQueue::closed() const {
  std::lock_guard lock(mutex_);
  return closed_;
}

}  // namespace shell
