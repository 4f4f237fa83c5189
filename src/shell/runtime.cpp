/*
 * Runs jobs on fixed pools of named threads and tears them down in order. Each ThreadPool's
 * threads share one mutex-guarded queue: post enqueues a job and wakes one thread, and shutdown
 * sets the stop flag, wakes all threads and joins them. Runtime owns four pools and, after
 * shutting them all down, runs the hooks registered with at_shutdown.
 */
#include "shell/runtime.hpp"

#include <algorithm>

#include "shell/thread_name.hpp"

namespace shell {

ThreadPool::ThreadPool(std::string name, std::size_t threads) : name_(std::move(name)) {
  threads_.reserve(threads);
  for (std::size_t i = 0; i < threads; ++i) {
    // Threads capture this, so the pool must stay where it was built; each one names itself, e.g.
    // "plx-worker-0".
    threads_.emplace_back([this, i] {
      name_this_thread(name_ + "-" + std::to_string(i));
      run();
    });
  }
}

ThreadPool::~ThreadPool() { shutdown(); }

void ThreadPool::post(std::function<void()> job) {
  {
    std::lock_guard lock(mutex_);
    if (stopping_) return;
    queue_.push_back(std::move(job));
  }
  cv_.notify_one();
}

void ThreadPool::run() {
  for (;;) {
    std::function<void()> job;
    {
      std::unique_lock lock(mutex_);
      cv_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
      // Stopping with an empty queue ends the thread; jobs still queued are run first, so shutdown
      // drains the queue.
      if (queue_.empty()) return;
      job = std::move(queue_.front());
      queue_.pop_front();
    }
    job();
  }
}

void ThreadPool::shutdown() {
  {
    std::lock_guard lock(mutex_);
    if (stopping_ && threads_.empty()) return;
    stopping_ = true;
  }
  cv_.notify_all();
  for (auto& t : threads_) {
    // A pool shut down from one of its own jobs cannot join that thread, so it is detached
    // instead.
    if (t.joinable() && t.get_id() != std::this_thread::get_id())
      t.join();
    else if (t.joinable())
      t.detach();
  }
  threads_.clear();
}

Runtime::Runtime(std::size_t workers, std::size_t blocking, std::size_t readers, std::size_t devices)
    : workers_("plx-worker", workers),
      blocking_("plx-blocking", blocking),
      readers_("plx-reader", readers),
      devices_("plx-device", devices) {}

// hardware_concurrency may report 0, so at least 2 workers are made.
Runtime::Runtime() : Runtime(std::max<std::size_t>(2, std::thread::hardware_concurrency()), 16) {}

void Runtime::at_shutdown(std::function<void()> f) {
  std::lock_guard lock(hooks_mutex_);
  shutdown_hooks_.push_back(std::move(f));
}

void Runtime::shutdown() {
  readers_.shutdown();
  workers_.shutdown();
  blocking_.shutdown();
  devices_.shutdown();
  std::vector<std::function<void()>> hooks;
  {
    std::lock_guard lock(hooks_mutex_);
    // Hooks are swapped out under the lock and run outside it, so each runs at most once and a
    // hook may call at_shutdown without deadlock.
    hooks.swap(shutdown_hooks_);
  }
  for (auto& hook : hooks) hook();
}

}  // namespace shell
