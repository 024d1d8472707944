// A flood of XDND enter messages from another client (each naming its types in a list, which the
// source's window holds), as a ratio to as many client messages of a kind nobody handles, both
// sent to one of our windows on the X server named by DISPLAY. What is timed is our loop reading
// and handling them all; the other client sends them beforehand. Without a display the pair
// reports an error and no ratio.
//
// Measured with: xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp -noreset"
//                build/release/bench/bench_xdnd_flood

#include "bench/ratio.h"
#include "platform/messages.h"
#include "platform/x11/x11_window_system.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <memory>

namespace {

constexpr int kMessages = 100000;

class NoDrops final : public plat::DropTarget {
public:
  plat::DropEffect drag_enter(const plat::DropData &, plat::IntPoint, uint32_t) override {
    return plat::DropEffect::Copy;
  }
  plat::DropEffect drag_over(const plat::DropData &, plat::IntPoint, uint32_t) override {
    return plat::DropEffect::Copy;
  }
  void drag_leave() override {}
  void drop(const plat::DropData &, plat::IntPoint, uint32_t) override {}
};

struct Stage {
  plat::EventLoop loop;
  std::unique_ptr<plat::WindowSystem> system;
  std::unique_ptr<plat::Window> window;
  bool closed = false; // the end marker reached the window
  Display *sender = nullptr;
  ::Window source = 0;

  ~Stage() {
    window.reset();
    system.reset();
    if (sender)
      XCloseDisplay(sender);
  }

  bool open() {
    system = plat::open_x11_window_system(loop);
    sender = XOpenDisplay(nullptr);
    if (!system || !sender)
      return false;
    window = system->create_window(
        {"Flood", u"", plat::IntRect::FromSize(0, 0, 200, 200), plat::WindowFlags::Borderless},
        [this](const plat::Message &m) -> int64_t {
          if (m.id == plat::msg::Close)
            closed = true;
          return 0;
        });
    if (!window)
      return false;
    window->set_drop_target(std::make_unique<NoDrops>());
    window->set_visible(true);
    source = XCreateSimpleWindow(sender, DefaultRootWindow(sender), -20, -20, 1, 1, 0, 0, 0);
    const char *names[] = {"text/uri-list", "UTF8_STRING", "text/plain", "STRING", "TEXT"};
    long types[5];
    for (int i = 0; i < 5; ++i)
      types[i] = static_cast<long>(XInternAtom(sender, names[i], False));
    XChangeProperty(sender, source, XInternAtom(sender, "XdndTypeList", False), XA_ATOM, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char *>(types), 5);
    XSync(sender, False);
    loop.run_for(plat::Millis(200)); // mapped
    return true;
  }

  void send(const char *type, long l0, long l1, long l2) {
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = static_cast<::Window>(window->native_id());
    e.xclient.message_type = XInternAtom(sender, type, False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = l0;
    e.xclient.data.l[1] = l1;
    e.xclient.data.l[2] = l2;
    XSendEvent(sender, e.xclient.window, False, NoEventMask, &e);
  }

  // Sends the messages and an end marker (a close request), all queued at the server before
  // the timing starts; then our loop runs until the marker came.
  void flood(benchmark::State &state, const char *type, long l1) {
    state.PauseTiming();
    const long text = static_cast<long>(XInternAtom(sender, "UTF8_STRING", False));
    for (int i = 0; i < kMessages; ++i)
      send(type, static_cast<long>(source), l1, text);
    send("WM_PROTOCOLS", static_cast<long>(XInternAtom(sender, "WM_DELETE_WINDOW", False)), 0, 0);
    XSync(sender, False);
    closed = false;
    state.ResumeTiming();
    while (!closed)
      loop.run_for(plat::Millis(1));
  }
};

Stage *StageOrNull() {
  static std::unique_ptr<Stage> stage = [] {
    auto s = std::make_unique<Stage>();
    return s->open() ? std::move(s) : nullptr;
  }();
  return stage.get();
}

void Flood(benchmark::State &state, const char *type, long l1) {
  Stage *stage = StageOrNull();
  if (!stage) {
    state.SkipWithError("no X display (run under xvfb-run)");
    return;
  }
  for (auto _ : state)
    stage->flood(state, type, l1);
  state.SetItemsProcessed(state.iterations() * kMessages);
}

// Enter messages of XDND version 5 whose types are listed on the source's window (bit 0).
void BM_XdndEnterFlood(benchmark::State &state) { Flood(state, "XdndEnter", 5L << 24 | 1); }
void BM_OtherClientMessages(benchmark::State &state) { Flood(state, "TAMSEL_BENCH_NOBODYS", 0); }

} // namespace

BENCHMARK(BM_OtherClientMessages)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_XdndEnterFlood)->Unit(benchmark::kMillisecond);
TAMSEL_BENCH_RATIO("BM_XdndEnterFlood", "BM_OtherClientMessages", 2.0);
