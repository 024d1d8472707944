/*
 * Asks the desktop portal over the session bus to show a chooser and blocks until it answers,
 * while the program's own event loop keeps running. open_file sets up a private GLib context; run
 * subscribes to the answer, sends OpenFile and then alternates between that context and the
 * program's loop. OnResponse writes into the PortalAnswer on run's stack, so the subscription has
 * to end before run returns.
 */
#include "platform/dialogs/portal_file_chooser.h"

#include "platform/event_loop.h"
#include "platform/shell/session_bus.h"

#include <atomic>
#include <gio/gio.h>
#include <unistd.h>

namespace plat::portal {
namespace {

struct PortalAnswer {
  bool done = false;
  std::optional<std::string> path;
};

void OnResponse(GDBusConnection *, const char *, const char *, const char *, const char *,
                GVariant *parameters, gpointer data) {
  auto *answer = static_cast<PortalAnswer *>(data);
  answer->done = true;
  guint32 response = 2;
  GVariant *results = nullptr;
  g_variant_get(parameters, "(u@a{sv})", &response, &results);
  // The array is allocated but its strings point into results, so only the array is freed, and
  // that before results is released. A URI that names no local file leaves the path empty, which
  // the caller sees as nullopt.
  const char **uris = nullptr;
  if (response == 0 && results && g_variant_lookup(results, "uris", "^a&s", &uris) && uris &&
      uris[0]) {
    if (char *path = g_filename_from_uri(uris[0], nullptr, nullptr)) {
      answer->path = path;
      g_free(path);
    }
  }
  g_free(uris);
  if (results)
    g_variant_unref(results);
}

std::optional<std::string> run(const ChooserRequest &request, GMainContext *context) {
  GError *error = nullptr;
  GDBusConnection *bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
  if (!bus) {
    g_clear_error(&error);
    return std::nullopt;
  }
  // The request's object path is known before the call, so its answer cannot be missed.
  static std::atomic<unsigned> serial{0};
  const std::string token = "tamsel" + std::to_string(getpid()) + "_" + std::to_string(++serial);
  // For the connection :1.42 this part becomes 1_42: the colon is skipped and dots turn into
  // underscores, since an object path allows neither.
  std::string sender = g_dbus_connection_get_unique_name(bus) + 1;
  for (char &c : sender)
    if (c == '.')
      c = '_';
  const std::string handle = "/org/freedesktop/portal/desktop/request/" + sender + "/" + token;
  PortalAnswer answer;
  const guint subscription = g_dbus_connection_signal_subscribe(
      bus, "org.freedesktop.portal.Desktop", "org.freedesktop.portal.Request", "Response",
      handle.c_str(), nullptr, G_DBUS_SIGNAL_FLAGS_NO_MATCH_RULE, OnResponse, &answer, nullptr);
  GVariantBuilder options;
  g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
  g_variant_builder_add(&options, "{sv}", "handle_token", g_variant_new_string(token.c_str()));
  if (request.directory)
    g_variant_builder_add(&options, "{sv}", "directory", g_variant_new_boolean(TRUE));
  if (!request.patterns.empty()) {
    GVariantBuilder globs;
    g_variant_builder_init(&globs, G_VARIANT_TYPE("a(us)"));
    for (const std::string &pattern : request.patterns)
      g_variant_builder_add(&globs, "(us)", 0u, pattern.c_str());
    GVariantBuilder filters;
    g_variant_builder_init(&filters, G_VARIANT_TYPE("a(sa(us))"));
    g_variant_builder_add(&filters, "(sa(us))", request.filter_name.c_str(), &globs);
    g_variant_builder_add(&options, "{sv}", "filters", g_variant_builder_end(&filters));
  }
  g_variant_builder_add(&options, "{sv}", "modal", g_variant_new_boolean(TRUE));
  if (!request.initial_folder.empty() &&
      g_file_test(request.initial_folder.c_str(), G_FILE_TEST_IS_DIR))
    g_variant_builder_add(&options, "{sv}", "current_folder",
                          g_variant_new_bytestring(request.initial_folder.c_str()));
  // The ten seconds cover only the portal's reply that it took the request; the user's choice
  // comes later, as the Response signal.
  GVariant *reply = g_dbus_connection_call_sync(
      bus, "org.freedesktop.portal.Desktop", "/org/freedesktop/portal/desktop",
      "org.freedesktop.portal.FileChooser", "OpenFile",
      g_variant_new("(ssa{sv})", "", request.title.c_str(), &options), G_VARIANT_TYPE("(o)"),
      G_DBUS_CALL_FLAGS_NONE, 10000, nullptr, &error);
  if (reply) {
    g_variant_unref(reply);
    EventLoop *loop = EventLoop::main();
    const bool pump = loop && loop->is_loop_thread();
    // A quit request ends the wait only on the loop's own thread; any other thread waits for the
    // answer alone.
    while (!answer.done && !(pump && loop->quit_requested())) {
      while (g_main_context_iteration(context, FALSE)) {
      }
      if (answer.done)
        break;
      if (pump)
        loop->run_for(Millis(20)); // keep the program's own windows alive meanwhile
      else
        g_main_context_iteration(context, TRUE);
    }
  }
  g_clear_error(&error);
  g_dbus_connection_signal_unsubscribe(bus, subscription);
  g_object_unref(bus);
  return answer.path;
}

} // namespace

std::optional<std::string> open_file(const ChooserRequest &request) {
  if (!shell::session_bus_running())
    return std::nullopt; // never start a bus for this
  // GDBus delivers a signal to the context that was the thread default when it was subscribed, so
  // run has to be called between the push and the pop. Iterating this private context leaves
  // sources attached to other contexts alone.
  GMainContext *context = g_main_context_new();
  g_main_context_push_thread_default(context);
  std::optional<std::string> result = run(request, context);
  g_main_context_pop_thread_default(context);
  g_main_context_unref(context);
  return result;
}

} // namespace plat::portal
