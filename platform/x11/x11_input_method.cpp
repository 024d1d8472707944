// The input method (XIM): one input context per window that takes keys. Styles, best first:
// the server draws the composition at a spot we give (over the spot), or we are told the
// composed text (on the spot, reported as msg::ImeComposition), or the server shows it apart
// (root window), or there is no pre-edit at all (the built-in method: compose keys and dead
// keys). Committed text comes with key presses (x11_input.cpp).

#include "platform/foreign_text.h"
#include "platform/x11/x11_internal.h"

#include <X11/Xlocale.h>

#include <algorithm>
#include <cstring>
#include <cwchar>
#include <string>

namespace plat::x11 {
namespace {

constexpr XIMStyle kOverTheSpot = XIMPreeditPosition | XIMStatusNothing;
constexpr XIMStyle kOnTheSpot = XIMPreeditCallbacks | XIMStatusNothing;
constexpr XIMStyle kRoot = XIMPreeditNothing | XIMStatusNothing;
constexpr XIMStyle kNone = XIMPreeditNone | XIMStatusNone;
// The longest composition kept, in characters.
constexpr size_t kMaxComposition = 4096;

std::u32string ToUtf32(const WideString &text) {
  std::u32string out;
  for (size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size())
      c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
    out.push_back(c);
  }
  return out;
}

WideString ToWide(const std::u32string &text) {
  WideString out;
  for (char32_t c : text)
    AppendCodePoint(out, c);
  return out;
}

short ToShort(int v) { return static_cast<short>(std::clamp(v, -32768, 32767)); }

XPoint ToXPoint(IntPoint p) { return {ToShort(p.x), ToShort(p.y)}; }

// The area the composition stays in: the placement's, else the whole client area.
XRectangle ToXArea(const IntRect &area, IntSize client) {
  const IntRect r = area.empty() ? IntRect::FromSize(0, 0, client.width, client.height) : area;
  auto extent = [](int64_t v) {
    return static_cast<unsigned short>(std::clamp<int64_t>(v, 0, 65535));
  };
  return {ToShort(r.left), ToShort(r.top), extent(int64_t{r.right} - r.left),
          extent(int64_t{r.bottom} - r.top)};
}

// The pre-edit attributes over the spot: where the composition shows, and in what font. The
// nested list points at the spot and the area held here, so it is used while this lives; null
// when Xlib could not make it.
struct SpotAttributes {
  XPoint spot;
  XRectangle area;
  XVaNestedList list;

  SpotAttributes(const ImePlacement &placement, IntSize client, XFontSet font_set)
      : spot(ToXPoint(placement.spot)), area(ToXArea(placement.area, client)),
        list(XVaCreateNestedList(0, XNSpotLocation, &spot, XNArea, &area, XNFontSet, font_set,
                                 nullptr)) {}
  ~SpotAttributes() {
    if (list)
      XFree(list);
  }
  SpotAttributes(const SpotAttributes &) = delete;
  SpotAttributes &operator=(const SpotAttributes &) = delete;
};

// Xlib keeps every callback as one pointer type and calls each with its own signature.
template <typename F> XIMProc AsProc(F *function) {
  return reinterpret_cast<XIMProc>(reinterpret_cast<void (*)()>(function));
}

} // namespace

// Called by Xlib for on-the-spot input contexts; Client is the window's Preedit record.
struct PreeditCallbacks {
  static int Start(XIC, XPointer client, XPointer) {
    auto *p = reinterpret_cast<Preedit *>(client);
    p->text.clear();
    p->window->note_filtered_key();
    return -1; // no limit on the composition's length
  }
  static void Done(XIC, XPointer client, XPointer) {
    auto *p = reinterpret_cast<Preedit *>(client);
    p->text.clear();
  }
  static void Draw(XIC, XPointer client, XPointer data) {
    auto *p = reinterpret_cast<Preedit *>(client);
    const auto *draw = reinterpret_cast<const XIMPreeditDrawCallbackStruct *>(data);
    if (!draw)
      return;
    // The server replaces chg_length characters at chg_first; both are checked against what
    // we hold, as the server is another program.
    const size_t first =
        std::min<size_t>(static_cast<size_t>(std::max(0, draw->chg_first)), p->text.size());
    const size_t length = std::min<size_t>(static_cast<size_t>(std::max(0, draw->chg_length)),
                                           p->text.size() - first);
    std::u32string inserted;
    if (const XIMText *t = draw->text; t && t->length > 0) {
      if (t->encoding_is_wchar && t->string.wide_char) {
        for (unsigned short i = 0; i < t->length && t->string.wide_char[i]; ++i)
          inserted.push_back(static_cast<char32_t>(t->string.wide_char[i]));
      } else if (t->string.multi_byte) {
        // In a UTF-8 locale the multibyte form is UTF-8; it is zero-terminated.
        const std::string bytes(t->string.multi_byte,
                                ::strnlen(t->string.multi_byte, kMaxComposition * 4));
        inserted = ToUtf32(clean_foreign_utf8(bytes, kMaxComposition * 2));
      }
    }
    for (char32_t &c : inserted)
      if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        c = 0xFFFD;
    p->text.replace(first, length, inserted);
    if (p->text.size() > kMaxComposition)
      p->text.resize(kMaxComposition);
    p->window->set_composition_from_server(clean_foreign_wide(ToWide(p->text)));
  }
  static void Caret(XIC, XPointer, XPointer) {}
};

void X11WindowSystem::ensure_input_method() {
  if (m_im_tried)
    return;
  m_im_tried = true;
  open_input_method();
  if (!m_im)
    return;
  for (const auto &[xid, window] : m_windows)
    window->create_input_context();
  // The window that holds the focus took it before it had a context.
  ::Window focus = 0;
  int revert = 0;
  XGetInputFocus(m_display, &focus, &revert);
  if (X11Window *window = by_xid(focus))
    window->focus_input_context();
}

void X11WindowSystem::open_input_method() {
  if (!XSupportsLocale())
    return;
  // The user's method (XMODIFIERS) first; Xlib's own compose handling when none answers.
  for (const char *modifiers : {"", "@im=none"}) {
    if (!XSetLocaleModifiers(modifiers))
      continue;
    m_im = XOpenIM(m_display, nullptr, nullptr, nullptr);
    if (m_im)
      break;
  }
  if (!m_im)
    return;
  XIMStyles *styles = nullptr;
  if (XGetIMValues(m_im, XNQueryInputStyle, &styles, nullptr) || !styles) {
    XCloseIM(m_im);
    m_im = nullptr;
    return;
  }
  auto offers = [&](XIMStyle style) {
    for (unsigned short i = 0; i < styles->count_styles; ++i)
      if (styles->supported_styles[i] == style)
        return true;
    return false;
  };
  if (offers(kOverTheSpot)) {
    // Over the spot the server draws with our font sets; without a default one it cannot.
    m_font_sets = std::make_unique<ImeFontSets>(m_display);
    if (m_font_sets->default_set())
      m_im_style = kOverTheSpot;
    else
      m_font_sets.reset();
  }
  if (!m_im_style)
    for (XIMStyle style : {kOnTheSpot, kRoot, kNone})
      if (offers(style)) {
        m_im_style = style;
        break;
      }
  XFree(styles);
  if (!m_im_style) {
    XCloseIM(m_im);
    m_im = nullptr;
  }
}

void X11Window::set_composition_from_server(WideString text) {
  set_ime_composition(std::move(text));
  X11Window *target = m_system.key_target(this);
  loop().post(target->handle(), msg::ImeComposition, 0, ime::CompStr);
}

void X11Window::create_input_context() {
  XIM im = m_system.input_method();
  if (!im || !m_xid || kind() == WindowKind::Popup)
    return; // popups take their keys from their owner
  const XIMStyle style = m_system.input_style();
  // Without pre-edit attributes (none for the style, or Xlib could not make them) the context
  // takes the method's defaults.
  auto create = [&](XVaNestedList preedit) {
    return preedit ? XCreateIC(im, XNInputStyle, style, XNClientWindow, m_xid, XNFocusWindow, m_xid,
                               XNPreeditAttributes, preedit, nullptr)
                   : XCreateIC(im, XNInputStyle, style, XNClientWindow, m_xid, XNFocusWindow, m_xid,
                               nullptr);
  };
  if (style == kOverTheSpot) {
    const SpotAttributes preedit(ime_placement(), client_size(),
                                 m_system.ime_font_set(ime_placement().font));
    m_ic = create(preedit.list);
  } else if (style == kOnTheSpot) {
    m_preedit = std::make_unique<Preedit>();
    m_preedit->window = this;
    const auto client = reinterpret_cast<XPointer>(m_preedit.get());
    m_preedit_callbacks[0] = {client, AsProc(&PreeditCallbacks::Start)};
    m_preedit_callbacks[1] = {client, AsProc(&PreeditCallbacks::Done)};
    m_preedit_callbacks[2] = {client, AsProc(&PreeditCallbacks::Draw)};
    m_preedit_callbacks[3] = {client, AsProc(&PreeditCallbacks::Caret)};
    XVaNestedList preedit = XVaCreateNestedList(
        0, XNPreeditStartCallback, &m_preedit_callbacks[0], XNPreeditDoneCallback,
        &m_preedit_callbacks[1], XNPreeditDrawCallback, &m_preedit_callbacks[2],
        XNPreeditCaretCallback, &m_preedit_callbacks[3], nullptr);
    m_ic = create(preedit);
    if (preedit)
      XFree(preedit);
  } else {
    m_ic = create(nullptr);
  }
  if (!m_ic) {
    m_preedit.reset();
    return;
  }
  // The method may need events of its own on our window.
  long filter = 0;
  if (!XGetICValues(m_ic, XNFilterEvents, &filter, nullptr) && filter) {
    XWindowAttributes attrs{};
    if (XGetWindowAttributes(m_system.display(), m_xid, &attrs))
      XSelectInput(m_system.display(), m_xid, attrs.your_event_mask | filter);
  }
}

void X11Window::destroy_input_context() {
  if (m_ic)
    XDestroyIC(m_ic);
  m_ic = nullptr;
  m_preedit.reset();
  m_composing = false;
}

void X11Window::focus_input_context() {
  if (m_ic)
    XSetICFocus(m_ic);
}

void X11Window::on_ime_placement_changed() {
  m_system.ensure_input_method(); // a text that composes has taken the focus
  update_ime_placement();
}

void X11Window::update_ime_placement() {
  if (!m_ic || m_system.input_style() != kOverTheSpot)
    return;
  const SpotAttributes preedit(ime_placement(), client_size(),
                               m_system.ime_font_set(ime_placement().font));
  if (preedit.list)
    XSetICValues(m_ic, XNPreeditAttributes, preedit.list, nullptr);
}

} // namespace plat::x11
