#include "camera/cameras.hpp"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string_view>
#include <utility>

#include "camera/fake/fake_camera.hpp"

namespace camera {

// One device's stream. Turns are given in the order they were asked for, so a stop that
// follows a frame request closes the stream after that request, not before it reopens it.
// Everything but the turn belongs to whoever holds the turn.
struct Cameras::Slot {
  std::mutex mutex;
  std::condition_variable turn_ended;
  std::uint64_t next_ticket = 0;  // guarded by mutex
  std::uint64_t serving = 0;      // guarded by mutex: the ticket whose turn it is

  std::unique_ptr<Device> device;
  std::uint32_t index = 0;
  FormatRequest request;
  bool streaming = false;
  Clock::time_point settled;    // frames taken before this are dropped
  Clock::time_point last_used;  // the end of the last turn

  void close() {
    // Closing stops a running stream first; the result of stopping is never reported.
    device.reset();
    streaming = false;
  }

  void wait_turn() {
    std::unique_lock lock(mutex);
    const std::uint64_t ticket = next_ticket++;
    turn_ended.wait(lock, [&] { return serving == ticket; });
  }
  // The turn at once when nobody holds or awaits one.
  bool try_turn() {
    std::lock_guard lock(mutex);
    if (serving != next_ticket) return false;
    ++next_ticket;
    return true;
  }
  void end_turn() {
    {
      std::lock_guard lock(mutex);
      ++serving;
    }
    turn_ended.notify_all();
  }
};

Cameras::Cameras(std::unique_ptr<Backend> backend, StreamTimes times) : backend_(std::move(backend)), times_(times) {
  for (auto& slot : slots_) slot = std::make_unique<Slot>();
}

Cameras::~Cameras() {
  {
    std::lock_guard lock(closer_mutex_);
    stopping_ = true;
  }
  closer_wake_.notify_all();
  if (closer_.joinable()) closer_.join();
  close_all();
}

Cameras::Turn Cameras::take(std::uint32_t index, const FormatRequest& request) {
  Slot& slot = *slots_[index % slots_.size()];
  slot.wait_turn();
  Turn turn(*this, slot);
  if (slot.device && (slot.index != index || slot.request != request)) slot.close();
  if (!slot.device) {
    slot.device = backend_->open(index, request);
    slot.index = index;
    slot.request = request;
    std::lock_guard closer(closer_mutex_);
    if (!closer_.joinable() && !stopping_) closer_ = std::thread([this] { close_idle_streams(); });
  }
  return turn;
}

Cameras::Turn::Turn(Turn&& other) noexcept
    : owner_(other.owner_), slot_(std::exchange(other.slot_, nullptr)), discard_(other.discard_) {}

Cameras::Turn::~Turn() {
  if (!slot_) return;
  slot_->last_used = Clock::now();
  if (discard_) slot_->close();
  const bool kept = slot_->device != nullptr;
  slot_->end_turn();
  if (kept) owner_->wake_closer();
}

void Cameras::Turn::start() {
  if (slot_->streaming) return;
  try {
    slot_->device->start();
  } catch (...) {
    discard_ = true;
    throw;
  }
  slot_->streaming = true;
  const auto settle = owner_->times_.settle;
  slot_->settled = settle.count() > 0 ? Clock::now() + settle : Clock::time_point::min();
}

Frame Cameras::Turn::read(Clock::time_point deadline) {
  try {
    for (;;) {
      Frame frame = slot_->device->read_frame(deadline);
      // When it was taken, not when it came: a frame read late may still be a dark one.
      if (frame.taken == Clock::time_point{}) frame.taken = Clock::now();
      if (frame.taken >= slot_->settled) return frame;
    }
  } catch (...) {
    discard_ = true;
    throw;
  }
}

void Cameras::close(std::uint32_t index) {
  Slot& slot = *slots_[index % slots_.size()];
  slot.wait_turn();
  if (slot.device && slot.index == index) slot.close();
  slot.end_turn();
}

void Cameras::close_all() {
  for (auto& slot : slots_) {
    slot->wait_turn();
    slot->close();
    slot->end_turn();
  }
}

void Cameras::wake_closer() {
  {
    std::lock_guard lock(closer_mutex_);
    closer_woken_ = true;
  }
  closer_wake_.notify_one();
}

void Cameras::close_idle_streams() {
  std::unique_lock lock(closer_mutex_);
  while (!stopping_) {
    closer_woken_ = false;
    lock.unlock();
    std::optional<Clock::time_point> next;
    for (auto& slot : slots_) {
      // A slot in use is not idle; the end of its turn wakes the closer again.
      if (!slot->try_turn()) continue;
      if (slot->device) {
        const Clock::time_point due = slot->last_used + times_.idle;
        if (Clock::now() >= due) {
          slot->close();
        } else {
          next = next ? std::min(*next, due) : due;
        }
      }
      slot->end_turn();
    }
    lock.lock();
    const auto wake = [this] { return stopping_ || closer_woken_; };
    if (next) {
      closer_wake_.wait_until(lock, *next, wake);
    } else {
      closer_wake_.wait(lock, wake);
    }
  }
}

std::unique_ptr<Backend> backend_for(const char* automation, const char* fake_script) {
  if (automation && std::string_view(automation) == "1" && fake_script && *fake_script) {
    return std::make_unique<fake::FakeBackend>(fake_script);
  }
  return make_platform_backend();
}

Cameras& process_cameras() {
  static Cameras cameras(backend_for(std::getenv("PLEXADROME_AUTOMATION"), std::getenv("PLEXADROME_FAKE_CAMERA")));
  return cameras;
}

}  // namespace camera
