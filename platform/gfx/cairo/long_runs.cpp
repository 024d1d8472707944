#include "platform/gfx/cairo/long_runs.h"

#include "platform/gfx/cairo/pango_text.h"

#include <algorithm>
#include <vector>

namespace plat::gfx {
namespace {

// Runs up to this many characters are left to Pango: its cost is small there, and every text
// people write breaks far more often.
constexpr int kLongRun = 256;
// Characters shaped at a time while looking for the lines of a run.
constexpr int kChunk = 4096;

// Whether some stretch of Text holds more than kLongRun bytes without a blank or a line break;
// a necessary condition for a long run, checked without Pango.
bool may_hold_long_run(std::string_view text) {
  int run = 0;
  for (char c : text) {
    run = (c == ' ' || c == '\t' || c == '\n' || c == '\r') ? 0 : run + 1;
    if (run > kLongRun)
      return true;
  }
  return false;
}

// Lays out pieces of a run alone on one line, in the font and direction of the text.
class RunMeasure {
public:
  explicit RunMeasure(PangoLayout *like)
      : m_layout(pango_layout_new(pango_layout_get_context(like))) {
    pango_layout_set_font_description(m_layout.get(), pango_layout_get_font_description(like));
    pango_layout_set_attributes(m_layout.get(), pango_layout_get_attributes(like));
    pango_layout_set_auto_dir(m_layout.get(), pango_layout_get_auto_dir(like));
  }

  // Advances of the characters of Piece, in layout units, and the height of its line.
  int measure(std::string_view piece, std::vector<int> &advances) {
    pango_layout_set_text(m_layout.get(), piece.data(), static_cast<int>(piece.size()));
    advances.clear();
    PangoLayoutIter *iter = pango_layout_get_iter(m_layout.get());
    do {
      PangoRectangle extents;
      pango_layout_iter_get_char_extents(iter, &extents);
      advances.push_back(std::abs(extents.width));
    } while (pango_layout_iter_next_char(iter));
    pango_layout_iter_free(iter);
    PangoRectangle logical;
    pango_layout_get_extents(m_layout.get(), nullptr, &logical);
    return logical.height;
  }

private:
  LayoutPtr m_layout;
};

struct Wrapped {
  std::vector<int> starts; // characters of the run (after its first) that begin a line
  bool cut = false;        // the run ends after its last line here
  int cut_at = 0;          // then: the character it ends before
};

// The lines of the run of characters [First, End) (Offsets: byte offset of every character),
// measured a chunk at a time from the start of the line being filled.
Wrapped wrap_run(std::string_view text, const std::vector<int> &offsets, const PangoLogAttr *attrs,
                 int first, int end, RunMeasure &measure, int width, int height,
                 int &lines_so_far) {
  Wrapped out;
  std::vector<int> advances;
  int line_start = first, chunk = kChunk;
  while (line_start < end) {
    const int chunk_end = std::min(end, line_start + chunk);
    const int line_height =
        measure.measure(text.substr(static_cast<size_t>(offsets[static_cast<size_t>(line_start)]),
                                    static_cast<size_t>(offsets[static_cast<size_t>(chunk_end)] -
                                                        offsets[static_cast<size_t>(line_start)])),
                        advances);
    // Enough lines to fill the height and one more; a taller text is never shown whole.
    const int max_lines = height > 0 && line_height > 0 ? height / line_height + 2 : 0;
    int line_width = 0, next_start = line_start;
    const int count = std::min(static_cast<int>(advances.size()), chunk_end - line_start);
    for (int k = 0; k < count; ++k) {
      const int i = line_start + k;
      if (i > next_start && line_width + advances[static_cast<size_t>(k)] > width &&
          attrs[i].is_char_break) {
        ++lines_so_far;
        if (max_lines > 0 && lines_so_far >= max_lines) {
          out.cut = true;
          out.cut_at = i;
          return out;
        }
        out.starts.push_back(i);
        next_start = i;
        line_width = 0;
      }
      line_width += advances[static_cast<size_t>(k)];
    }
    if (chunk_end == end)
      break;
    if (next_start == line_start) {
      chunk *= 2; // one line longer than the chunk: measure it whole
      continue;
    }
    // The line being filled may go on past the chunk: measure it again from its start.
    line_start = next_start;
    chunk = kChunk;
  }
  return out;
}

struct Split {
  std::optional<std::string> text; // nothing when no run was long
  int cut_at = -1;                 // the byte the text was cut before, when it was
};

// Split_long_runs on valid UTF-8.
Split split_valid(std::string_view text, PangoLayout *like, int width, int height) {
  const int chars = static_cast<int>(g_utf8_strlen(text.data(), static_cast<gssize>(text.size())));
  std::vector<PangoLogAttr> attrs(static_cast<size_t>(chars) + 1);
  pango_get_log_attrs(text.data(), static_cast<int>(text.size()), -1, pango_language_get_default(),
                      attrs.data(), chars + 1);
  std::vector<int> offsets; // of every character, and one past the end
  offsets.reserve(static_cast<size_t>(chars) + 1);
  for (const char *p = text.data(), *end = text.data() + text.size(); p < end;
       p = g_utf8_next_char(p))
    offsets.push_back(static_cast<int>(p - text.data()));
  offsets.push_back(static_cast<int>(text.size()));
  if (static_cast<int>(offsets.size()) != chars + 1)
    return {};

  RunMeasure measure(like);
  std::string out;
  int copied = 0, run_start = 0, lines = 0;
  bool changed = false;
  for (int i = 1; i <= chars; ++i) {
    if (i < chars && !attrs[static_cast<size_t>(i)].is_line_break)
      continue;
    if (i - run_start > kLongRun) {
      const Wrapped wrapped =
          wrap_run(text, offsets, attrs.data(), run_start, i, measure, width, height, lines);
      for (int start : wrapped.starts) {
        const int at = offsets[static_cast<size_t>(start)];
        out.append(text.substr(static_cast<size_t>(copied), static_cast<size_t>(at - copied)));
        out.push_back('\n');
        copied = at;
      }
      changed = true;
      if (wrapped.cut) {
        const int at = offsets[static_cast<size_t>(wrapped.cut_at)];
        out.append(text.substr(static_cast<size_t>(copied), static_cast<size_t>(at - copied)));
        return {std::move(out), at};
      }
    }
    run_start = i;
  }
  if (!changed)
    return {};
  out.append(text.substr(static_cast<size_t>(copied)));
  return {std::move(out), -1};
}

// A text this long is first tried by its start alone: in a box of some height a long run ends
// after a few lines, and where the rest of the text may break need not be found.
constexpr size_t kPrefix = 1 << 16;
// A cut this far before the end of the start is where the whole text would be cut too (the
// break opportunities and glyphs before it do not depend on what follows that far on).
constexpr int kPrefixMargin = 4096;

} // namespace

std::optional<std::string> split_long_runs(std::string_view text, PangoLayout *like, int width,
                                           int height) {
  if (width <= 0 || !may_hold_long_run(text))
    return std::nullopt;
  if (!g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr)) {
    // What Pango would show: each broken sequence as U+FFFD.
    gchar *valid = g_utf8_make_valid(text.data(), static_cast<gssize>(text.size()));
    const std::string copy(valid);
    g_free(valid);
    std::optional<std::string> split = split_long_runs(copy, like, width, height);
    return split ? split : copy;
  }
  if (height > 0 && text.size() > kPrefix) {
    size_t end = kPrefix;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
      --end; // a whole character
    Split start = split_valid(text.substr(0, end), like, width, height);
    if (start.cut_at >= 0 && start.cut_at + kPrefixMargin < static_cast<int>(end))
      return std::move(start.text);
  }
  return split_valid(text, like, width, height).text;
}

} // namespace plat::gfx
