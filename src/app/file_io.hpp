#pragma once
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

// The file mechanics of the image commands: a write that only ever leaves a whole file under
// the name, and a read that takes no more than one regular file.
namespace app::file_io {

// Writes the bytes to a fresh temporary file in dir, flushes it to the disk and renames it over
// target. Answers 0, or the errno of the step that failed (the temporary file is removed then).
// The first write into a folder in a process removes the temporary files that writes of ended
// processes left there.
int write_replacing(const std::filesystem::path& dir, const std::filesystem::path& target, std::string_view bytes);

// A read refused; what() is the cause, e.g. "Permission denied (os error 13)".
class ReadError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The bytes of a regular file, read whole. Opened without blocking (a FIFO would wait for a
// writer) and without following a final link (which could lead out of the folder); at most the
// size the file has when opened is read (a device such as /dev/zero never ends).
std::string read_regular_file(const std::filesystem::path& file);

}  // namespace app::file_io
