#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "camera/camera.hpp"
#include "camera/fake/counts_file.hpp"

// A scripted camera for tests, reachable in the real program only when automation is on and
// PLEXADROME_FAKE_CAMERA names its script (script.hpp). The script is read afresh at every
// enumeration and open, so a test can change the cameras while the program runs.
//
// A started stream makes a frame every 1/fps seconds, as a camera does; a read answers the
// newest one not read yet, or waits for the next, and takes delayMs.read at least. The frames
// show the test pattern (pattern.hpp) encoded in the stream's format (encoders.hpp). A missing
// or unreadable script fails the enumeration and every open with a text naming it.
namespace camera::fake {

class FakeBackend final : public Backend {
 public:
  explicit FakeBackend(std::filesystem::path script);
  ~FakeBackend() override;

  std::string name() const override { return "scripted fake"; }
  Enumeration enumerate() override;
  std::unique_ptr<Device> open(std::uint32_t index, const FormatRequest& request) override;

  Counts counts() const;

  struct State;

 private:
  std::shared_ptr<State> state_;
};

}  // namespace camera::fake
