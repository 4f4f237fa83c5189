#pragma once
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <type_traits>
#include <utility>

namespace shell {

// One piece of work for the loop's thread. Move-only, so it may own references that must be
// released there.
class LoopTask {
 public:
  LoopTask() = default;
  template <class F, class = std::enable_if_t<!std::is_same_v<std::decay_t<F>, LoopTask>>>
  explicit LoopTask(F&& fn) : body_(std::make_unique<Body<std::decay_t<F>>>(std::forward<F>(fn))) {}
  void operator()() {
    if (body_) body_->run();
  }

 private:
  struct Base {
    virtual ~Base() = default;
    virtual void run() = 0;
  };
  template <class F>
  struct Body final : Base {
    explicit Body(F&& f) : fn(std::move(f)) {}
    explicit Body(const F& f) : fn(f) {}
    void run() override { fn(); }
    F fn;
  };
  std::unique_ptr<Base> body_;
};

// Work handed from any thread to the thread that runs the event loop. It runs only from the
// loop (never on the posting thread, never before the loop runs), in the order posted. Once the
// loop has ended the queue is closed: what was queued and what comes later is destroyed unrun,
// so a thread waiting on a result learns it will not come (a broken promise) instead of
// waiting forever.
class MainQueue {
 public:
  // `wake` asks the loop to call drain() soon; called from any thread, once per batch.
  explicit MainQueue(std::function<void()> wake) : wake_(std::move(wake)) {}

  // False once closed; the task is then destroyed here, unrun.
  bool post(LoopTask task);
  // The loop's thread: runs what is queued.
  void drain();
  // The loop's thread, once the loop has ended.
  void close();
  bool closed() const;

 private:
  std::function<void()> wake_;
  mutable std::mutex mutex_;
  std::deque<LoopTask> queue_;
  bool wake_pending_ = false;
  bool closed_ = false;
};

}  // namespace shell
