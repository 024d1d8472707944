// The message box window: laid out from the measured text, painted with the simple painter,
// answered by mouse or keyboard.

#include "platform/dialogs/message_box.h"

#include "platform/gfx/simple_paint.h"
#include "platform/window.h"

#include <algorithm>

namespace plat {
namespace {

constexpr const char *kFont = "Sans";
constexpr double kFontSize = 14;
constexpr int kLineHeight = 20;
constexpr int kPad = 16;
constexpr int kIcon = 32;
constexpr int kButtonWidth = 88;
constexpr int kButtonHeight = 28;
constexpr int kButtonGap = 8;
constexpr int kMaxTextWidth = 480;
constexpr uint32_t kBackground = 0xFFF3F3F3;
constexpr uint32_t kText = 0xFF1E1E1E;
constexpr uint32_t kButtonFace = 0xFFE1E1E1;
constexpr uint32_t kButtonEdge = 0xFFADADAD;
constexpr uint32_t kFocusEdge = 0xFF0078D7;

// Measures by drawing into a one-pixel scratch buffer and using the returned width, with the font
// and size that the text lines and captions are painted in.
int TextWidth(std::string_view utf8) {
  PixelBuffer scratch(1, 1);
  return gfx::draw_text_line(scratch, utf8, kFont, kFontSize, kText, 0, 0);
}

// Breaks the text at line ends, then between words so that no line is wider than the limit
// (a single word wider than that stays whole).
std::vector<std::string> WrapText(const std::string &text) {
  std::vector<std::string> lines;
  size_t start = 0;
  // The "<=" lets one more round run at the end of the text: an empty text gives one empty line,
  // and "a\n" gives "a" and an empty line.
  while (start <= text.size()) {
    // A failed find returns npos, the largest size_t, so min turns it into the end of the text.
    const size_t end = std::min(text.find('\n', start), text.size());
    std::string paragraph = text.substr(start, end - start);
    if (!paragraph.empty() && paragraph.back() == '\r')
      paragraph.pop_back();
    std::string line;
    size_t at = 0;
    // Here too "<=" matters: an empty paragraph passes once and keeps its blank line. Double
    // spaces inside a line survive as empty words, while leading ones vanish because an empty line
    // is replaced by the next word.
    while (at <= paragraph.size()) {
      const size_t space = std::min(paragraph.find(' ', at), paragraph.size());
      const std::string word = paragraph.substr(at, space - at);
      const std::string candidate = line.empty() ? word : line + " " + word;
      // An empty line takes any word, however wide, so an overlong word never leaves an empty line
      // before it.
      if (!line.empty() && TextWidth(candidate) > kMaxTextWidth) {
        lines.push_back(line);
        line = word;
      } else {
        line = candidate;
      }
      at = space + 1;
    }
    lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

const char *ButtonCaption(int answer) {
  switch (answer) {
  case IdOk:
    return "OK";
  case IdCancel:
    return "Cancel";
  case IdYes:
    return "Yes";
  case IdNo:
    return "No";
  }
  return "";
}

void FillRect(PixelBuffer &target, const IntRect &r, uint32_t argb) {
  const IntRect clipped = r.intersected(IntRect::FromSize(0, 0, target.width, target.height));
  for (int y = clipped.top; y < clipped.bottom; ++y)
    for (int x = clipped.left; x < clipped.right; ++x)
      target.at(x, y) = argb; // opaque colours: premultiplied equals straight
}

// The four bands lie inside the rectangle, so a thicker frame doesn't change the button's outer
// size.
void FrameRect(PixelBuffer &target, const IntRect &r, int width, uint32_t argb) {
  FillRect(target, {r.left, r.top, r.right, r.top + width}, argb);
  FillRect(target, {r.left, r.bottom - width, r.right, r.bottom}, argb);
  FillRect(target, {r.left, r.top, r.left + width, r.bottom}, argb);
  FillRect(target, {r.right - width, r.top, r.right, r.bottom}, argb);
}

// Holds the box's layout and state, apart from the window it is shown in. The index of a button is
// the same in m_answers, button_rect, m_focus and m_pressed. m_answer stays 0 until the user
// decides, and the loop in run_message_box waits for it to change.
class MessageBoxWindow {
public:
  // m_focus is clamped with the size of m_answers, so m_answers must stay declared before it. A
  // default button of 5 with OK and Cancel focuses index 1.
  MessageBoxWindow(const MessageBoxRequest &request)
      : m_request(request), m_answers(button_answers(request.buttons)),
        m_lines(WrapText(WideToUtf8(request.text))),
        m_focus(std::clamp(request.default_button, 0, static_cast<int>(m_answers.size()) - 1)) {
    int text_width = 0;
    for (const std::string &line : m_lines)
      text_width = std::max(text_width, TextWidth(line));
    // The last button has no gap after it: two buttons take 2 * 96 - 8 = 184 pixels.
    const int buttons_width =
        static_cast<int>(m_answers.size()) * (kButtonWidth + kButtonGap) - kButtonGap;
    m_size.width =
        std::max({kPad + kIcon + kPad + text_width + kPad, buttons_width + 2 * kPad, 280});
    // The body is at least as tall as the icon. One line gives 16 + 32 + 16 + 28 + 16 = 108
    // pixels; three lines need 60 for the body and give 136.
    const int body = std::max(kIcon, static_cast<int>(m_lines.size()) * kLineHeight);
    m_size.height = kPad + body + kPad + kButtonHeight + kPad;
  }

  IntSize size() const { return m_size; }
  int answer() const { return m_answer; }

  // The row is aligned to the right edge. With two buttons in a box 280 wide, the first starts at
  // 280 - 16 - 192 + 8 = 80 and the second at 176, ending at 264, one padding short of the edge.
  // Painting and hit testing both use this rectangle.
  IntRect button_rect(size_t index) const {
    const int count = static_cast<int>(m_answers.size());
    const int left = m_size.width - kPad - count * (kButtonWidth + kButtonGap) + kButtonGap +
                     static_cast<int>(index) * (kButtonWidth + kButtonGap);
    return IntRect::FromSize(left, m_size.height - kPad - kButtonHeight, kButtonWidth,
                             kButtonHeight);
  }

  int64_t handle(Window &window, const Message &m) {
    switch (m.id) {
    case msg::Paint:
      paint(window);
      break;
    case msg::LButtonDown:
      m_pressed = button_at({PointX(m.lparam), PointY(m.lparam)});
      break;
    case msg::LButtonUp: {
      const int at = button_at({PointX(m.lparam), PointY(m.lparam)});
      // A click counts only when press and release hit the same button, so dragging off it takes
      // the click back. The test for at >= 0 is needed because a press and a release that both
      // miss leave -1 on both sides.
      if (at >= 0 && at == m_pressed)
        m_answer = m_answers[static_cast<size_t>(at)];
      m_pressed = -1;
      break;
    }
    case msg::KeyDown:
      key(window, static_cast<int>(m.wparam));
      break;
    case msg::Close:
      m_answer = neutral_answer(m_request);
      break;
    }
    return 0;
  }

private:
  int button_at(IntPoint p) const {
    for (size_t i = 0; i < m_answers.size(); ++i)
      if (button_rect(i).contains(p))
        return static_cast<int>(i);
    return -1;
  }

  void key(Window &window, int vk) {
    const int count = static_cast<int>(m_answers.size());
    if (vk == key::Return || vk == key::Space) {
      m_answer = m_answers[static_cast<size_t>(m_focus)];
    } else if (vk == key::Escape) {
      m_answer = neutral_answer(m_request);
    } else if (vk == key::Tab || vk == key::Right || vk == key::Left) {
      // Adding count - 1 steps back without a negative operand: with three buttons, Left from
      // index 0 gives (0 + 2) % 3 = 2.
      m_focus = (m_focus + (vk == key::Left ? count - 1 : 1)) % count;
      window.invalidate();
    }
  }

  void paint(Window &window) {
    PixelBuffer canvas(m_size.width, m_size.height, kBackground);
    const uint32_t icon_colour = m_request.icon == MessageIcon::Error ? 0xFFC42B1C : 0xFF1E6FD9;
    const IntRect icon = IntRect::FromSize(kPad, kPad, kIcon, kIcon);
    FillRect(canvas, icon, icon_colour);
    const char *glyph = m_request.icon == MessageIcon::Error      ? "!"
                        : m_request.icon == MessageIcon::Question ? "?"
                                                                  : "i";
    gfx::draw_text_line(canvas, glyph, kFont, 22, 0xFFFFFFFF,
                        kPad + kIcon / 2 - TextWidth(glyph) / 2, kPad + 2);
    // The 6 pixels centre a single 20-pixel line on the 32-pixel icon. Taller text reaches 6
    // pixels into the padding above the buttons.
    int y = kPad + 6;
    for (const std::string &line : m_lines) {
      gfx::draw_text_line(canvas, line, kFont, kFontSize, kText, kPad + kIcon + kPad, y);
      y += kLineHeight;
    }
    for (size_t i = 0; i < m_answers.size(); ++i) {
      const IntRect r = button_rect(i);
      FillRect(canvas, r, kButtonFace);
      const bool focused = static_cast<int>(i) == m_focus;
      FrameRect(canvas, r, focused ? 2 : 1, focused ? kFocusEdge : kButtonEdge);
      const char *caption = ButtonCaption(m_answers[i]);
      gfx::draw_text_line(canvas, caption, kFont, kFontSize, kText,
                          r.left + (r.width() - TextWidth(caption)) / 2, r.top + 5);
    }
    window.present(canvas.view(), IntRect::FromSize(0, 0, m_size.width, m_size.height));
  }

  MessageBoxRequest m_request;
  std::vector<int> m_answers;
  std::vector<std::string> m_lines;
  int m_focus;
  int m_pressed = -1;
  int m_answer = 0;
  IntSize m_size;
};

} // namespace

int run_message_box(WindowSystem &system, EventLoop &loop, const MessageBoxRequest &request) {
  try {
    MessageBoxWindow box(request);
    WindowOptions options;
    options.class_name = "TamselMessageBox";
    options.title = request.title;
    // Stands in when no monitor is marked primary; a 280 by 108 box then opens at 500, 458.
    IntRect screen = IntRect::FromSize(0, 0, 1280, 1024);
    for (const Monitor &m : system.monitors())
      if (m.primary)
        screen = m.work_area;
    const IntSize size = box.size();
    options.bounds = IntRect::FromSize(screen.left + (screen.width() - size.width) / 2,
                                       screen.top + (screen.height() - size.height) / 2, size.width,
                                       size.height);
    options.flags =
        WindowFlags::ToolWindow | (request.top_most ? WindowFlags::TopMost : WindowFlags::None);
    // Messages that arrive while create_window is still running find a null pointer here and are
    // answered with 0. The handler refers to box and window_ptr, so both are declared before the
    // window and outlive it.
    Window *window_ptr = nullptr;
    std::unique_ptr<Window> window = system.create_window(
        options, [&](const Message &m) { return window_ptr ? box.handle(*window_ptr, m) : 0; });
    if (!window)
      return neutral_answer(request);
    window_ptr = window.get();
    window->set_visible(true);
    window->invalidate();
    // Running the loop in 50 ms slices lets the answer and the quit request be checked between
    // them.
    while (box.answer() == 0 && !loop.quit_requested())
      loop.run_for(Millis(50));
    window->set_visible(false);
    // An answer already given wins over a quit request that arrives in the same slice.
    return box.answer() != 0 ? box.answer() : neutral_answer(request);
  } catch (...) {
    return neutral_answer(request);
  }
}

} // namespace plat
