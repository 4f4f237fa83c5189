// The image commands' own work on a 5 MB picture (decode + write on save, read + encode on read)
// against a plain write and read of the same bytes in the same folder. Prints medians and ratios.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "app/base64.hpp"
#include "app/commands/image_files.hpp"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Milliseconds from t until now, as a fraction.
double ms_since(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

// Takes the upper middle of an even count: the ten rounds give index 5, the sixth smallest.
double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// The baseline to compare with save, fsync included. A failed open, a short write or a failed
// fsync prints the error and exits with 1.
void plain_write(const fs::path& p, const std::string& bytes) {
  const int fd = ::open(p.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()) || ::fsync(fd) != 0) {
    std::perror("plain write");
    std::exit(1);
  }
  ::close(fd);
}

// The buffer is sized from file_size before the open is checked. One read must return the whole
// file or the program exits with 1.
std::string plain_read(const fs::path& p) {
  const int fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC);
  std::string bytes(fs::file_size(p), '\0');
  if (fd < 0 || ::read(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
    std::perror("plain read");
    std::exit(1);
  }
  ::close(fd);
  return bytes;
}

}  // namespace

int main(int argc, char** argv) {
  // Size in bytes from the first argument, else 5 MiB (5242880). A value that is not a number
  // makes stoul throw.
  const std::size_t size = argc > 1 ? std::stoul(argv[1]) : std::size_t{5} * 1024 * 1024;
  const int rounds = 10;
  char tmpl[] = "/tmp/image-bench-XXXXXX";
  if (!mkdtemp(tmpl)) return 1;
  const fs::path data = fs::path(tmpl) / "kordo";
  fs::create_directories(data / "images");

  // Seed 1 gives the same bytes on every run, the low eight bits of each draw.
  std::string bytes(size, '\0');
  std::mt19937 rng(1);
  for (auto& b : bytes) b = static_cast<char>(rng());
  const std::string b64 = app::base64_encode(bytes);

  // Log lines go to stdout; keep them out of the figures' way.
  std::fflush(stdout);
  // The saved copy of stdout lets the figures below be printed once it is restored.
  const int saved_stdout = ::dup(1);
  const int devnull = ::open("/dev/null", O_WRONLY);
  ::dup2(devnull, 1);

  std::vector<double> save, read, pw, pr, enc, dec;
  for (int i = 0; i < rounds; ++i) {
    auto t = Clock::now();
    app::images::save(data, "bench.png", b64);
    save.push_back(ms_since(t));
    t = Clock::now();
    const std::string url = app::images::data_url(data, "bench.png");
    read.push_back(ms_since(t));
    // The data URL must be a 22-byte prefix plus the Base64 text, or the run ends with code 2.
    // Codes 3 and 4 mark the other size checks.
    if (url.size() != 22 + b64.size()) return 2;

    t = Clock::now();
    plain_write(data / "images" / "plain.png", bytes);
    pw.push_back(ms_since(t));
    t = Clock::now();
    if (plain_read(data / "images" / "plain.png").size() != size) return 3;
    pr.push_back(ms_since(t));

    // The Base64 codec is timed alone to show its share of save and read.
    t = Clock::now();
    const std::string e = app::base64_encode(bytes);
    enc.push_back(ms_since(t));
    t = Clock::now();
    const std::string d = app::base64_decode(e);
    dec.push_back(ms_since(t));
    if (d.size() != size) return 4;
  }
  // Flushed before stdout is put back, so log lines buffered during the rounds still go to
  // /dev/null.
  std::fflush(stdout);
  ::dup2(saved_stdout, 1);
  fs::remove_all(tmpl);

  std::printf("image commands, %zu bytes, median of %d\n", size, rounds);
  // A ratio above 1 means the command took longer than the plain file operation.
  std::printf("  save (decode + write + fsync + rename)  %8.2f ms   plain write + fsync %8.2f ms   ratio %.2f\n",
              median(save), median(pw), median(save) / median(pw));
  std::printf("  read (read + encode + data URL)         %8.2f ms   plain read          %8.2f ms   ratio %.2f\n",
              median(read), median(pr), median(read) / median(pr));
  std::printf("  base64 encode %8.2f ms, decode %8.2f ms\n", median(enc), median(dec));
  return 0;
}
