/*
 * Lends SQLite connections on one file. open_ counts every connection the pool holds, under
 * mutex_. acquire reuses the most recently returned idle connection, opens a new one while open_
 * is below max_connections, or waits on available_ until a fixed deadline. lend lists the
 * connection in lent_, and dropping the Lease sends it to release, which returns it to idle_ or
 * closes it. A reaper thread closes expired idle connections and sleeps until the earliest next
 * expiry. close and interrupt set closed_ and wake both condition variables; close also joins the
 * reaper and waits until open_ reaches zero.
 */
#include "sql/pool.hpp"

#include <algorithm>

#include "shell/thread_name.hpp"
#include "sql/errors.hpp"

namespace sql {

namespace {
constexpr const char* kPoolClosed = "the database pool is closed";
constexpr const char* kAcquireTimeout = "timed out waiting for a free database connection";
}  // namespace

Lease::~Lease() {
  // A moved-from Lease holds no connection, so only the live one releases.
  if (conn_) pool_->release(std::move(conn_));
}

std::shared_ptr<Pool> Pool::create(std::filesystem::path file, PoolSettings settings) {
  std::shared_ptr<Pool> pool(new Pool(std::move(file), std::move(settings)));
  // The thread holds a raw pointer, so it does not keep the pool alive; ~Pool calls close, which
  // joins it.
  pool->reaper_ = std::thread([p = pool.get()] {
    shell::name_this_thread("plx-sql-reaper");
    p->reap();
  });
  return pool;
}

Pool::Pool(std::filesystem::path file, PoolSettings settings)
    : file_(std::move(file)), settings_(std::move(settings)) {}

Pool::~Pool() { close(); }

bool Pool::expired(const Connection& c, Clock::time_point now) const {
  return now - c.last_used() >= settings_.idle_timeout || now - c.created() >= settings_.max_lifetime;
}

Lease Pool::acquire() {
  // The deadline is fixed once, so retries after a wake do not extend the total wait.
  const auto deadline = Clock::now() + settings_.acquire_timeout;
  std::unique_lock lock(mutex_);
  for (;;) {
    if (closed_) throw SqlError(kPoolClosed);
    if (!idle_.empty()) {
      std::unique_ptr<Connection> conn = std::move(idle_.back());
      idle_.pop_back();
      // The lock is dropped while testing or closing, because these are SQLite calls.
      lock.unlock();
      // A connection that is too old or fails its test is closed and its slot reused.
      if (!expired(*conn, Clock::now()) && conn->ping()) return lend(std::move(conn));
      conn.reset();
      lock.lock();
      --open_;
      continue;
    }
    if (open_ < settings_.max_connections) {
      // The slot is reserved before opening without the lock, so concurrent acquirers cannot
      // exceed max_connections.
      ++open_;
      lock.unlock();
      try {
        return lend(Connection::open(file_, settings_.connection));
      } catch (...) {
        lock.lock();
        --open_;
        lock.unlock();
        available_.notify_all();
        throw;
      }
    }
    // After a timeout the state is checked again: a connection or slot that appeared at the same
    // moment is taken on the next pass, and closed_ throws kPoolClosed there.
    if (available_.wait_until(lock, deadline) == std::cv_status::timeout && !closed_ && idle_.empty() &&
        open_ >= settings_.max_connections) {
      throw SqlError(kAcquireTimeout);
    }
  }
}

Lease Pool::lend(std::unique_ptr<Connection> conn) {
  std::unique_lock lock(mutex_);
  if (closed_) {
    // Closed while this connection was being opened or tested.
    lock.unlock();
    conn.reset();
    lock.lock();
    --open_;
    lock.unlock();
    available_.notify_all();
    throw SqlError(kPoolClosed);
  }
  lent_.push_back(conn.get());
  return Lease(shared_from_this(), std::move(conn));
}

void Pool::release(std::unique_ptr<Connection> conn) {
  // This is done before taking the lock, since these calls may reach SQLite.
  conn->rollback_if_in_transaction();
  conn->end_write_turn();
  conn->touch();
  const auto now = Clock::now();
  std::unique_lock lock(mutex_);
  std::erase(lent_, conn.get());
  // A connection whose state a call changed (a pragma, a temporary table) is not lent again.
  if (closed_ || expired(*conn, now) || conn->changed()) {
    lock.unlock();
    conn.reset();  // closed before the count drops, so close() returns only after it
    lock.lock();
    --open_;
    lock.unlock();
    available_.notify_all();
    return;
  }
  // The reaper only needs waking when this connection expires before its current deadline.
  const bool wake_reaper =
      std::min(conn->last_used() + settings_.idle_timeout, conn->created() + settings_.max_lifetime) < reaper_deadline_;
  idle_.push_back(std::move(conn));
  lock.unlock();
  // One returned connection can serve only one waiter.
  available_.notify_one();
  if (wake_reaper) reaper_wake_.notify_one();
}

void Pool::reap() {
  std::unique_lock lock(mutex_);
  while (!closed_) {
    const auto now = Clock::now();
    std::vector<std::unique_ptr<Connection>> dead;
    auto next = Clock::time_point::max();
    for (auto it = idle_.begin(); it != idle_.end();) {
      if (expired(**it, now)) {
        // Connections are moved out under the lock and closed after unlocking.
        dead.push_back(std::move(*it));
        it = idle_.erase(it);
      } else {
        next = std::min({next, (*it)->last_used() + settings_.idle_timeout, (*it)->created() + settings_.max_lifetime});
        ++it;
      }
    }
    if (!dead.empty()) {
      lock.unlock();
      const std::size_t n = dead.size();
      dead.clear();
      lock.lock();
      // The count drops only after closing, matching release.
      open_ -= n;
      available_.notify_all();
      // The list is scanned again, because idle_ may have changed while unlocked.
      continue;
    }
    reaper_deadline_ = next;
    if (next == Clock::time_point::max()) {
      // No idle connections: sleep until release or close wakes the reaper.
      reaper_wake_.wait(lock);
    } else {
      reaper_wake_.wait_until(lock, next);
    }
  }
}

void Pool::interrupt() {
  {
    std::lock_guard lock(mutex_);
    closed_ = true;
    // Listed connections are open: release() takes them off under this lock before closing.
    for (Connection* c : lent_) c->interrupt();
  }
  available_.notify_all();
  reaper_wake_.notify_all();
}

void Pool::close() {
  std::vector<std::unique_ptr<Connection>> idle;
  {
    std::lock_guard lock(mutex_);
    closed_ = true;
    idle.swap(idle_);
  }
  available_.notify_all();
  reaper_wake_.notify_all();
  {
    // Two closers must not join the reaper at once.
    static std::mutex join_mutex;
    std::lock_guard join_lock(join_mutex);
    // A thread cannot join itself.
    if (reaper_.joinable() && reaper_.get_id() != std::this_thread::get_id()) reaper_.join();
  }
  const std::size_t n = idle.size();
  idle.clear();
  std::unique_lock lock(mutex_);
  open_ -= n;
  available_.notify_all();
  // Lent connections come back through release, which decrements open_ and notifies.
  available_.wait(lock, [&] { return open_ == 0; });
}

std::size_t Pool::open_connections() const {
  std::lock_guard lock(mutex_);
  return open_;
}

std::size_t Pool::idle_connections() const {
  std::lock_guard lock(mutex_);
  return idle_.size();
}

}  // namespace sql
