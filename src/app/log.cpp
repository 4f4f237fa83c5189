/*
 * Writes lines to stdout or stderr under one process-wide mutex, so lines from concurrent callers
 * never interleave.
 */
#include "app/log.hpp"

#include <cstdio>
#include <mutex>
#include <string>

namespace app {

namespace {

void write_line(std::FILE* stream, std::string_view line) {
  static std::mutex mutex;
  // The newline is added before locking, so one fwrite carries the whole line.
  std::string text(line);
  text += '\n';
  std::lock_guard lock(mutex);
  std::fwrite(text.data(), 1, text.size(), stream);
  std::fflush(stream);
}

}  // namespace

void out_line(std::string_view line) { write_line(stdout, line); }

void err_line(std::string_view line) { write_line(stderr, line); }

}  // namespace app
