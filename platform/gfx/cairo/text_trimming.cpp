#include "platform/gfx/cairo/text_trimming.h"

#include "platform/gfx/cairo/pango_text.h"

#include <algorithm>
#include <limits>
#include <vector>

namespace plat::gfx {
namespace {

constexpr std::string_view kEllipsis = "\xE2\x80\xA6"; // U+2026
constexpr double kScale = PANGO_SCALE;

bool is_blank(char c) { return c == ' ' || c == '\t'; }

std::string_view without_trailing_blanks(std::string_view s) {
  while (!s.empty() && is_blank(s.back()))
    s.remove_suffix(1);
  return s;
}

std::string joined(std::string_view a, std::string_view b, std::string_view c = {}) {
  std::string out;
  out.reserve(a.size() + b.size() + c.size());
  out.append(a).append(b).append(c);
  return out;
}

// Widths of single lines in the font of the text being trimmed, through one reused layout set
// in the same direction as the text's own (a forced direction orders neutral characters such as
// "-" differently, and with them the glyphs' spacing).
class LineMeasure {
public:
  LineMeasure(const FontSpec &font, PangoLayout *text)
      : m_layout(pango_layout_new(pango_layout_get_context(text))) {
    PangoFontDescription *description = font_description(font);
    pango_layout_set_font_description(m_layout.get(), description);
    pango_font_description_free(description);
    pango_layout_set_auto_dir(m_layout.get(), pango_layout_get_auto_dir(text));
  }
  double width(std::string_view s) {
    pango_layout_set_text(m_layout.get(), s.data(), static_cast<int>(s.size()));
    PangoRectangle logical;
    pango_layout_get_extents(m_layout.get(), nullptr, &logical);
    return logical.width / kScale;
  }

private:
  LayoutPtr m_layout;
};

// Byte offsets inside a line where it may be cut, ascending, without 0 and the line's length.
struct Cuts {
  std::vector<int> characters; // between user-perceived characters
  std::vector<int> words;      // at the end of a word
};

Cuts cuts_of(std::string_view line) {
  Cuts cuts;
  const int chars = static_cast<int>(g_utf8_strlen(line.data(), static_cast<gssize>(line.size())));
  std::vector<PangoLogAttr> attrs(static_cast<size_t>(chars) + 1);
  pango_get_log_attrs(line.data(), static_cast<int>(line.size()), -1, pango_language_get_default(),
                      attrs.data(), chars + 1);
  const char *p = line.data();
  for (int i = 1; i < chars; ++i) {
    p = g_utf8_next_char(p);
    const int at = static_cast<int>(p - line.data());
    if (attrs[i].is_cursor_position)
      cuts.characters.push_back(at);
    if (attrs[i].is_word_end)
      cuts.words.push_back(at);
  }
  return cuts;
}

// The index of the last cut for which Fits holds, assuming it holds for a prefix of the list;
// -1 when it holds for none.
template <class Fits> int last_fitting(const std::vector<int> &cuts, Fits fits) {
  int lo = 0, hi = static_cast<int>(cuts.size()) - 1, found = -1;
  while (lo <= hi) {
    const int mid = (lo + hi) / 2;
    if (fits(cuts[mid]))
      found = mid, lo = mid + 1;
    else
      hi = mid - 1;
  }
  return found;
}

class LineTrimmer {
public:
  LineTrimmer(LineMeasure &measure, double width, TextTrimming mode)
      : m_measure(measure), m_width(width), m_mode(mode) {}

  // Line cut to the width; More: text follows that the line does not show.
  std::string trim(std::string_view line, bool more) {
    if (!more && fits(without_trailing_blanks(line)))
      return std::string(line);
    if (m_mode == TextTrimming::EllipsisPath)
      return path_ellipsis(line);
    const bool ellipsis =
        m_mode == TextTrimming::EllipsisCharacter || m_mode == TextTrimming::EllipsisWord;
    const std::string_view suffix = ellipsis ? kEllipsis : std::string_view();
    if (more && fits(joined(without_trailing_blanks(line), suffix)))
      return joined(ellipsis ? without_trailing_blanks(line) : line, suffix);
    const Cuts cuts = cuts_of(line);
    auto prefix_fits = [&](int cut) {
      return fits(joined(without_trailing_blanks(line.substr(0, cut)), suffix));
    };
    const bool by_word = m_mode == TextTrimming::Word || m_mode == TextTrimming::EllipsisWord;
    int cut = -1;
    if (by_word) {
      const int i = last_fitting(cuts.words, prefix_fits);
      cut = i >= 0 ? cuts.words[i] : -1;
    }
    if (cut < 0) {
      const int i = last_fitting(cuts.characters, prefix_fits);
      cut = i >= 0 ? cuts.characters[i] : -1;
    }
    if (cut < 0) // not even one character fits
      return ellipsis ? std::string(kEllipsis)
                      : std::string(line.substr(
                            0, cuts.characters.empty() ? line.size() : cuts.characters.front()));
    return joined(without_trailing_blanks(line.substr(0, cut)), suffix);
  }

private:
  bool fits(std::string_view s) { return m_measure.width(s) <= m_width; }

  std::string path_ellipsis(std::string_view line) {
    line = without_trailing_blanks(line);
    const Cuts cuts = cuts_of(line);
    const size_t separator = line.find_last_of("/\\");
    if (separator == std::string_view::npos || separator == 0)
      return middle_ellipsis(line, cuts.characters);
    const std::string_view last = line.substr(separator);
    std::vector<int> head_cuts;
    for (int c : cuts.characters)
      if (c < static_cast<int>(separator))
        head_cuts.push_back(c);
    head_cuts.push_back(static_cast<int>(separator));
    const int i = last_fitting(
        head_cuts, [&](int cut) { return fits(joined(line.substr(0, cut), kEllipsis, last)); });
    if (i >= 0)
      return joined(line.substr(0, head_cuts[i]), kEllipsis, last);
    // Not even the whole last segment fits after the ellipsis: keep as much of its end as fits.
    std::vector<int> starts;
    starts.push_back(static_cast<int>(separator));
    for (int c : cuts.characters)
      if (c > static_cast<int>(separator))
        starts.push_back(c);
    size_t lo = 0, hi = starts.size(); // the first start that fits, or the end for none
    while (lo < hi) {
      const size_t mid = (lo + hi) / 2;
      if (fits(joined(kEllipsis, line.substr(starts[mid]))))
        hi = mid;
      else
        lo = mid + 1;
    }
    return lo < starts.size() ? joined(kEllipsis, line.substr(starts[lo])) : std::string(kEllipsis);
  }

  // As many characters from the start and the end as fit around the ellipsis.
  std::string middle_ellipsis(std::string_view line, const std::vector<int> &character_cuts) {
    std::vector<int> bounds;
    bounds.push_back(0);
    bounds.insert(bounds.end(), character_cuts.begin(), character_cuts.end());
    bounds.push_back(static_cast<int>(line.size()));
    const int count = static_cast<int>(bounds.size()) - 1; // characters
    auto kept = [&](int k) {
      const int front = (k + 1) / 2, back = k - front;
      return joined(line.substr(0, bounds[front]), kEllipsis, line.substr(bounds[count - back]));
    };
    std::vector<int> ks;
    for (int k = 1; k < count; ++k)
      ks.push_back(k);
    const int i = last_fitting(ks, [&](int k) { return fits(kept(k)); });
    return i >= 0 ? kept(ks[i]) : std::string(kEllipsis);
  }

  LineMeasure &m_measure;
  double m_width;
  TextTrimming m_mode;
};

struct LineSpan {
  int start = 0, length = 0;
  double bottom = 0; // below the layout's top
};

std::vector<LineSpan> line_spans(PangoLayout *layout) {
  std::vector<LineSpan> lines;
  PangoRectangle whole;
  pango_layout_get_extents(layout, nullptr, &whole);
  PangoLayoutIter *iter = pango_layout_get_iter(layout);
  do {
    const PangoLayoutLine *line = pango_layout_iter_get_line_readonly(iter);
    PangoRectangle logical;
    pango_layout_iter_get_line_extents(iter, nullptr, &logical);
    lines.push_back(
        {line->start_index, line->length, (logical.y + logical.height - whole.y) / kScale});
  } while (pango_layout_iter_next_line(iter));
  pango_layout_iter_free(iter);
  return lines;
}

// Where the paragraph that runs on at byte From ends.
size_t paragraph_end(std::string_view text, size_t from) {
  const size_t line_break = text.find_first_of("\r\n", from);
  const size_t separator = text.find("\xE2\x80\xA9", from); // U+2029
  return std::min({line_break, separator, text.size()});
}

} // namespace

std::optional<std::string> trimmed_text(PangoLayout *layout, const FontSpec &font, const RectF &box,
                                        const TextFormat &format) {
  if (format.trimming == TextTrimming::None || !layout)
    return std::nullopt;
  // The layout's own text: Pango replaces what is not UTF-8, and its line indices count there.
  const std::string_view text = pango_layout_get_text(layout);
  if (text.empty())
    return std::nullopt;
  const double box_width = box.width(), box_height = box.height();
  // The width the layout wraps at, in whole layout units as Pango holds it.
  const double width = box_width > 0 ? static_cast<int>(box_width * kScale) / kScale
                                     : std::numeric_limits<double>::infinity();
  const std::vector<LineSpan> lines = line_spans(layout);
  size_t kept = lines.size();
  if (box_height > 0) {
    kept = 0;
    while (kept < lines.size() && lines[kept].bottom <= box_height + 1e-6)
      ++kept;
    kept = std::max<size_t>(kept, 1);
  }
  const bool dropped = kept < lines.size();
  const bool wrapped = format.wrap && box_width > 0;
  if (!dropped && (wrapped || box_width <= 0))
    return std::nullopt; // wrapped lines fit the width already

  LineMeasure measure(font, layout);
  LineTrimmer trimmer(measure, width, format.trimming);
  if (wrapped) {
    // The last line shown takes the rest of its paragraph, trimmed.
    const LineSpan &last = lines[kept - 1];
    const size_t start = static_cast<size_t>(last.start);
    const size_t end = paragraph_end(text, start + static_cast<size_t>(last.length));
    return joined(text.substr(0, start), trimmer.trim(text.substr(start, end - start), true));
  }
  std::string out;
  size_t previous_end = 0;
  bool changed = dropped;
  for (size_t i = 0; i < kept; ++i) {
    const size_t start = static_cast<size_t>(lines[i].start);
    if (i > 0)
      out.append(text.substr(previous_end, start - previous_end)); // the line break
    const std::string_view line = text.substr(start, static_cast<size_t>(lines[i].length));
    const std::string trimmed = trimmer.trim(line, dropped && i + 1 == kept);
    changed = changed || trimmed != line;
    out.append(trimmed);
    previous_end = start + line.size();
  }
  if (!changed)
    return std::nullopt;
  return out;
}

} // namespace plat::gfx
