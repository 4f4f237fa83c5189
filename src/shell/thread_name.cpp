/*
 * Sets the calling thread's name through pthreads, after cutting it to 15 bytes.
 */
#include "shell/thread_name.hpp"

#include <pthread.h>

#include <string>

namespace shell {

void name_this_thread(std::string_view name) {
  const std::string text(name.substr(0, 15));
  pthread_setname_np(pthread_self(), text.c_str());
}

}  // namespace shell
