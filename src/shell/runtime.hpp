#pragma once
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <type_traits>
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
// (file reads and writes), so slow I/O never starves the task workers, and a small pool that
// reads large messages off the main thread. The SQL plugin keeps threads of its own.
class Runtime {
 public:
  Runtime(std::size_t workers, std::size_t blocking, std::size_t readers = 2);
  // Default sizes: one worker per core (at least 2), 16 blocking threads, 2 readers.
  Runtime();

  void spawn(std::function<void()> task) { workers_.post(std::move(task)); }
  void spawn_blocking(std::function<void()> job) { blocking_.post(std::move(job)); }
  void spawn_reader(std::function<void()> job) { readers_.post(std::move(job)); }

  // Runs f on the blocking pool and waits for its result on the calling thread.
  // Must not be called from the main thread.
  template <class F>
  auto run_blocking(F&& f) -> std::invoke_result_t<F> {
    using R = std::invoke_result_t<F>;
    auto task = std::make_shared<std::packaged_task<R()>>(std::forward<F>(f));
    auto fut = task->get_future();
    // The job owns the task alone: a job the stopped pool drops breaks the promise, so the
    // caller gets an error instead of waiting forever.
    spawn_blocking([task = std::move(task)] { (*task)(); });
    return fut.get();
  }

  void shutdown();

 private:
  ThreadPool workers_;
  ThreadPool blocking_;
  ThreadPool readers_;
};

}  // namespace shell
