/*
 * Settles a page's script-message calls on the main thread. A plain answer goes back through the
 * reply as a script string. A shared answer first sends its sealed memory file to the view's page
 * as a user message, and only when the page's module answers "taken" does the call's reply name it
 * by number. Any other outcome (a send error, "refused", no module) returns the text read back
 * from the file. At start, web_process_module_folder finds the folder the web processes load that
 * module from.
 */
#include "shell/gtk/large_replies.hpp"

#include <gio/gunixfdlist.h>

#include <cstdio>
#include <memory>
#include <utility>

#include "shell/gtk/large_reply_message.hpp"
#include "shell/ipc.hpp"

namespace shell::gtk {

namespace {

constexpr const char* kModuleFile = "libplexadrome_web_process.so";
constexpr const char* kPageGone = "the page that made this call is gone";

void return_text(WebKitScriptMessageReply* reply, JSCContext* context, const std::string& text) {
  const auto value = adopt(jsc_value_new_string(context, text.c_str()));
  webkit_script_message_reply_return_value(reply, value.get());
}

// A shared answer between its hand-over to the page and the call's reply.
struct InFlight {
  ReplyRef reply;
  ContextRef context;
  Answer answer;
  std::uint32_t number;
};

// Takes back the InFlight that answer allocated, so it is freed on every path. A send error is
// only freed, because every outcome but "taken" ends in the text reply below.
void on_handed_over(GObject* view, GAsyncResult* result, gpointer data) {
  const std::unique_ptr<InFlight> call(static_cast<InFlight*>(data));
  GError* error = nullptr;
  const auto said = adopt(webkit_web_view_send_message_to_page_finish(WEBKIT_WEB_VIEW(view), result, &error));
  if (error) g_error_free(error);
  // For example, if answer number 3 is taken, the page's bridge already holds the text under 3,
  // and the call's reply is just {reply: 3}.
  if (said && g_strcmp0(webkit_user_message_get_name(said.get()), kLargeReplyTaken) == 0) {
    const auto value = adopt(jsc_value_new_object(call->context.get(), nullptr, nullptr));
    const auto number = adopt(jsc_value_new_number(call->context.get(), call->number));
    jsc_value_object_set_property(value.get(), "reply", number.get());
    webkit_script_message_reply_return_value(call->reply.get(), value.get());
    return;
  }
  // No module in that process, or a page without the bridge: the text the usual way.
  return_text(call->reply.get(), call->context.get(), call->answer.text());
}

}  // namespace

std::optional<std::filesystem::path> web_process_module_folder() {
  std::error_code ec;
  const auto program = std::filesystem::read_symlink("/proc/self/exe", ec);
  const auto dir = program.parent_path();
  // The build-tree folder is tried before the installed one, and the first that holds the module
  // file wins.
  const std::filesystem::path folders[] = {dir / "web-extensions",
                                           (dir / PLEXADROME_MODULE_DIR_FROM_PROGRAM).lexically_normal()};
  // If /proc/self/exe cannot be read, ec is set, no folder is checked, and the message below is
  // printed.
  if (!ec) {
    for (const auto& folder : folders) {
      if (std::filesystem::is_regular_file(folder / kModuleFile, ec)) return folder;
    }
  }
  // Every large answer then takes the slow way: say so once, or the cost goes unexplained.
  std::fprintf(stderr, "plexadrome: no web process module %s in %s or %s; large answers take the slow way\n",
               kModuleFile, folders[0].c_str(), folders[1].c_str());
  return std::nullopt;
}

void LargeReplies::answer(WebKitWebView* view, ReplyRef reply, ContextRef context, Answer answer) {
  if (!view) {
    return_text(reply.get(), context.get(), error_envelope(kPageGone));
    return;
  }
  if (!answer.shared()) {
    return_text(reply.get(), context.get(), std::move(answer).text());
    return;
  }
  const std::uint32_t number = next_++;
  const auto fds = adopt(g_unix_fd_list_new());
  // If the descriptor cannot go into the list, the answer still reaches the page, as text read
  // back from the file.
  if (g_unix_fd_list_append(fds.get(), answer.fd(), nullptr) < 0) {
    return_text(reply.get(), context.get(), answer.text());
    return;
  }
  WebKitUserMessage* message = webkit_user_message_new_with_fd_list(
      kLargeReplyMessage, g_variant_new("(ut)", number, static_cast<guint64>(answer.size())), fds.get());
  // This stays on the heap until on_handed_over runs, since the reply, context and file must
  // outlive the asynchronous send.
  auto* call = new InFlight{std::move(reply), std::move(context), std::move(answer), number};
  // The message is floating: the call takes it.
  webkit_web_view_send_message_to_page(view, message, nullptr, &on_handed_over, call);
}

}  // namespace shell::gtk
