#pragma once
#include <webkit2/webkit2.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "shell/gtk/gobject.hpp"
#include "shell/gtk/main_thread.hpp"
#include "shell/gtk/shared_answer.hpp"

namespace shell::gtk {

using ReplyRef = MainOwned<WebKitScriptMessageReply, webkit_script_message_reply_unref>;
using ContextRef = MainOwned<JSCContext, g_object_unref>;

// The folder of the web process module that takes shared answers: beside the program in the
// build tree, or where it is installed. Nothing when neither holds it, which it says on
// standard error; called once, at start.
std::optional<std::filesystem::path> web_process_module_folder();

// Hands answers to pages. Main thread only, apart from may_share.
class LargeReplies {
 public:
  // Set once at start, before the first web process: its module is there to take shared answers.
  void set_module_loaded(bool loaded) { module_ = loaded; }
  bool may_share() const { return module_; }

  // Settles the call: the text through the reply; or, for a shared answer, the file to the
  // view's page first and then a reply {reply: n} that names it. An answer the page could not
  // take goes through the reply as text after all. No view: the page that called is gone, and
  // the reply carries a short error instead of an answer nobody will read (the whole text as a
  // script string in this process's heap, or a file sent to the page that came after it).
  void answer(WebKitWebView* view, ReplyRef reply, ContextRef context, Answer answer);

 private:
  bool module_ = false;
  std::uint32_t next_ = 1;
};

}  // namespace shell::gtk
