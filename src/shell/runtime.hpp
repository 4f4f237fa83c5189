#pragma once
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace shell {

// A fixed set of named threads draining one queue.
class ThreadPool {
 public:
  ThreadPool(std::string name, std::size_t threads);
  ~ThreadPool();
  ThreadPool(const ThreadPool&) = delete;
  ThreadPool& operator=(const ThreadPool&) = delete;

  void post(std::function<void()> job);
  // Finishes the queued jobs, then joins the threads. Later posts are dropped.
  void shutdown();

 private:
  void run();
  std::string name_;
  std::mutex mutex_;
  std::condition_variable cv_;
  std::deque<std::function<void()>> queue_;
  std::vector<std::thread> threads_;
  bool stopping_ = false;
};

// The async runtime: a multi-thread pool for command tasks, a separate pool for blocking work
// (file reads and writes), so slow I/O never starves the task workers, a small pool for device
// work (cameras), so requests waiting for a slow device never hold the threads the file
// commands share, and a small pool that reads large messages off the main thread. The SQL
// plugin keeps threads of its own.
class Runtime {
 public:
  Runtime(std::size_t workers, std::size_t blocking, std::size_t readers = 2, std::size_t devices = 4);
  // Default sizes: one worker per core (at least 2), 16 blocking threads, 2 readers, 4 device
  // threads.
  Runtime();

  void spawn(std::function<void()> task) { workers_.post(std::move(task)); }
  void spawn_blocking(std::function<void()> job) { blocking_.post(std::move(job)); }
  void spawn_reader(std::function<void()> job) { readers_.post(std::move(job)); }
  void spawn_device(std::function<void()> job) { devices_.post(std::move(job)); }

  // Runs f in shutdown(), once the pools have finished: what holds a device releases it before
  // the process ends.
  void at_shutdown(std::function<void()> f);

  void shutdown();

 private:
  ThreadPool workers_;
  ThreadPool blocking_;
  ThreadPool readers_;
  ThreadPool devices_;
  std::mutex hooks_mutex_;
  std::vector<std::function<void()>> shutdown_hooks_;
};

}  // namespace shell
