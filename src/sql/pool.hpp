#pragma once
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <filesystem>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "sql/connection.hpp"

namespace sql {

inline constexpr std::size_t kDefaultMaxConnections = 10;

struct PoolSettings {
  std::size_t max_connections = kDefaultMaxConnections;
  std::chrono::milliseconds idle_timeout{600'000};
  std::chrono::milliseconds max_lifetime{1'800'000};
  std::chrono::milliseconds acquire_timeout{30'000};
  ConnectionSettings connection;
};

class Pool;

// A borrowed connection; goes back to its pool when dropped.
class Lease {
 public:
  Lease(std::shared_ptr<Pool> pool, std::unique_ptr<Connection> conn)
      : pool_(std::move(pool)), conn_(std::move(conn)) {}
  Lease(Lease&&) = default;
  Lease& operator=(Lease&&) = delete;
  ~Lease();
  Connection& operator*() const { return *conn_; }
  Connection* operator->() const { return conn_.get(); }

 private:
  std::shared_ptr<Pool> pool_;
  std::unique_ptr<Connection> conn_;
};

// Connections on one database file, opened on demand (none kept at a minimum), tested before
// they are handed out and closed when idle or old for too long.
class Pool : public std::enable_shared_from_this<Pool> {
 public:
  static std::shared_ptr<Pool> create(std::filesystem::path file, PoolSettings settings = {});
  ~Pool();
  Pool(const Pool&) = delete;
  Pool& operator=(const Pool&) = delete;

  // Waits up to the acquire timeout for a free connection. Throws SqlError on timeout or when
  // the pool is closed, DatabaseError when a new connection cannot be opened.
  Lease acquire();

  // Refuses further acquires and returns when every connection (lent ones included) is closed.
  // Must not be called while holding one of its leases.
  void close();
  // Refuses further acquires and interrupts the statements of the lent connections (a wait on
  // another writer's lock included), so that a close that follows does not wait for them.
  void interrupt();

  std::size_t open_connections() const;
  std::size_t idle_connections() const;
  const std::filesystem::path& file() const { return file_; }

 private:
  friend class Lease;
  using Clock = Connection::Clock;
  Pool(std::filesystem::path file, PoolSettings settings);
  Lease lend(std::unique_ptr<Connection> conn);
  void release(std::unique_ptr<Connection> conn);
  bool expired(const Connection& c, Clock::time_point now) const;
  void reap();

  std::filesystem::path file_;
  PoolSettings settings_;
  mutable std::mutex mutex_;
  std::condition_variable available_;  // a connection came back, a slot freed, or closing
  std::condition_variable reaper_wake_;
  std::vector<std::unique_ptr<Connection>> idle_;  // most recently used last
  std::vector<Connection*> lent_;                  // open while listed here
  std::size_t open_ = 0;                           // idle + lent + being opened
  bool closed_ = false;
  Clock::time_point reaper_deadline_ = Clock::time_point::min();  // min until the reaper has looked
  std::thread reaper_;
};

}  // namespace sql
