// Runs in each web process. A large answer comes from the host as a sealed memory file; the
// page's bridge gets its text as a string read straight from the file's pages, before the
// call's own reply names it.
#include <gio/gunixfdlist.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <webkit2/webkit-web-extension.h>

#include <cstdint>

#include "os/fd.hpp"
#include "shell/gtk/gobject.hpp"
#include "shell/gtk/large_reply_message.hpp"

namespace {

using shell::gtk::adopt;
using shell::gtk::GObjectPtr;

struct Mapping {
  void* data;
  std::size_t size;
};

void unmap(gpointer p) {
  auto* m = static_cast<Mapping*>(p);
  munmap(m->data, m->size);
  delete m;
}

// The file's pages, read-only; nothing when the file is not the size announced.
Mapping* map_answer(WebKitUserMessage* message, std::uint64_t size) {
  GUnixFDList* fds = webkit_user_message_get_fd_list(message);
  if (!fds || g_unix_fd_list_get_length(fds) != 1 || size == 0) return nullptr;
  // The list keeps its own descriptor; this copy is closed once mapped (a mapping outlives it).
  const os::Fd fd(g_unix_fd_list_get(fds, 0, nullptr));
  if (!fd.valid()) return nullptr;
  struct stat st {};
  if (fstat(fd.get(), &st) != 0 || static_cast<std::uint64_t>(st.st_size) != size) return nullptr;
  void* data = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd.get(), 0);
  return data == MAP_FAILED ? nullptr : new Mapping{data, size};
}

// Hands the answer to the bridge of the page's main frame, in the world its scripts run in.
bool hand_over(WebKitWebPage* page, guint32 number, Mapping* mapping) {
  // Deprecated without a successor in this API: the frame is the page's main frame at this moment.
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  WebKitFrame* frame = webkit_web_page_get_main_frame(page);
  G_GNUC_END_IGNORE_DEPRECATIONS
  const auto context = adopt(webkit_frame_get_js_context_for_script_world(frame, webkit_script_world_get_default()));
  const auto bridge = adopt(jsc_context_get_value(context.get(), "__plexadromeIpc"));
  if (!jsc_value_is_object(bridge.get()) || !jsc_value_object_has_property(bridge.get(), "__large")) {
    unmap(mapping);
    return false;
  }
  // One copy, into the script heap (memory from outside it cannot back a script object here).
  const shell::gtk::Owned<GBytes, g_bytes_unref> bytes(g_bytes_new_static(mapping->data, mapping->size));
  const auto text = adopt(jsc_value_new_string_from_bytes(context.get(), bytes.get()));
  unmap(mapping);
  const auto done = adopt(jsc_value_object_invoke_method(bridge.get(), "__large", G_TYPE_UINT, number, JSC_TYPE_VALUE,
                                                         text.get(), G_TYPE_NONE));
  if (jsc_context_get_exception(context.get())) {
    jsc_context_clear_exception(context.get());
    return false;
  }
  return true;
}

gboolean on_user_message(WebKitWebPage* page, WebKitUserMessage* message, gpointer) {
  if (g_strcmp0(webkit_user_message_get_name(message), shell::gtk::kLargeReplyMessage) != 0) return FALSE;
  bool taken = false;
  GVariant* params = webkit_user_message_get_parameters(message);
  if (params && g_variant_is_of_type(params, G_VARIANT_TYPE("(ut)"))) {
    guint32 number = 0;
    guint64 size = 0;
    g_variant_get(params, "(ut)", &number, &size);
    if (Mapping* mapping = map_answer(message, size)) taken = hand_over(page, number, mapping);
  }
  webkit_user_message_send_reply(
      message, webkit_user_message_new(taken ? shell::gtk::kLargeReplyTaken : shell::gtk::kLargeReplyRefused, nullptr));
  return TRUE;
}

void on_page_created(WebKitWebExtension*, WebKitWebPage* page, gpointer) {
  shell::gtk::connect_for_life(page, "user-message-received", &on_user_message, static_cast<void*>(nullptr));
}

}  // namespace

extern "C" G_MODULE_EXPORT void webkit_web_extension_initialize(WebKitWebExtension* extension) {
  shell::gtk::connect_for_life(extension, "page-created", &on_page_created, static_cast<void*>(nullptr));
}
