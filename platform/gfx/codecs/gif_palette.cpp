/*
 * Turns a picture into a GIF palette and one index per pixel. make_gif_palette first looks for a
 * pixel below half alpha, which costs one palette entry, then tries exact_palette; if there are
 * too many colours it clears the half-built result and runs median_cut_palette. Both add the
 * transparent entry after the colours and then call fill_indices, an order that matters because
 * fill_indices writes the final transparent index. Median cut groups pixels into 15-bit colour
 * bins but averages sums of the full 8-bit channels.
 */
#include "platform/gfx/codecs/gif_palette.h"

#include "platform/gfx/color.h"

#include <algorithm>
#include <array>
#include <unordered_map>

namespace plat::gfx::codec {
namespace {

constexpr int kBins = 1 << 15; // 5 bits per channel

// 0xFF8040 gives 31, 16 and 8, so its bin is 31 << 10 | 16 << 5 | 8 = 32264.
int bin_of(uint32_t rgb) {
  return static_cast<int>((red_of(rgb) >> 3) << 10 | (green_of(rgb) >> 3) << 5 |
                          (blue_of(rgb) >> 3));
}

// One index per pixel: the transparent entry for pixels below half alpha, else Lookup's entry
// for the straight colour.
template <class Lookup> void fill_indices(PixelsView pixels, GifPalette &p, Lookup lookup) {
  p.indices.reserve(static_cast<size_t>(pixels.width) * pixels.height);
  for (int y = 0; y < pixels.height; ++y)
    for (int x = 0; x < pixels.width; ++x) {
      const uint32_t c = unpremultiply(pixels.at(x, y));
      p.indices.push_back(alpha_of(c) < 128 ? static_cast<uint8_t>(p.transparent) : lookup(c));
    }
}

// The transparent entry goes after the colours.
void add_transparent_entry(GifPalette &p) {
  if (p.transparent >= 0) {
    p.transparent = static_cast<int>(p.colors.size());
    p.colors.push_back(0);
  }
}

bool exact_palette(PixelsView pixels, size_t max_colors, GifPalette &p) {
  std::unordered_map<uint32_t, uint8_t> index;
  for (int y = 0; y < pixels.height; ++y)
    for (int x = 0; x < pixels.width; ++x) {
      const uint32_t c = unpremultiply(pixels.at(x, y));
      if (alpha_of(c) < 128)
        continue;
      // Alpha is masked off, so one colour at alpha 200 and at 255 shares an entry.
      const uint32_t rgb = c & 0xFFFFFF;
      if (index.count(rgb))
        continue;
      // Known colours are passed over before this test, so a picture with exactly max_colors
      // succeeds. On false p is half filled and the caller must clear it.
      if (index.size() == max_colors)
        return false;
      index.emplace(rgb, static_cast<uint8_t>(p.colors.size()));
      p.colors.push_back(rgb);
    }
  add_transparent_entry(p);
  fill_indices(pixels, p, [&](uint32_t c) { return index.at(c & 0xFFFFFF); });
  return true;
}

struct Box {
  std::vector<int> bins;
  uint64_t population = 0;
  int longest_axis = 0;
  int extent = 0;
};

void measure(Box &box, const std::vector<uint32_t> &count) {
  int lo[3] = {31, 31, 31}, hi[3] = {0, 0, 0};
  box.population = 0;
  for (int b : box.bins) {
    const int channel[3] = {b >> 10, (b >> 5) & 31, b & 31};
    for (int i = 0; i < 3; ++i)
      lo[i] = std::min(lo[i], channel[i]), hi[i] = std::max(hi[i], channel[i]);
    box.population += count[b];
  }
  // An empty box keeps -1 and is not split. On a tie the earlier axis wins, red before green
  // before blue.
  box.extent = -1;
  for (int i = 0; i < 3; ++i)
    if (hi[i] - lo[i] > box.extent)
      box.extent = hi[i] - lo[i], box.longest_axis = i;
}

void median_cut_palette(PixelsView pixels, size_t max_colors, GifPalette &p) {
  std::vector<uint32_t> count(kBins, 0);
  std::vector<std::array<uint64_t, 3>> sum(kBins, {0, 0, 0});
  for (int y = 0; y < pixels.height; ++y)
    for (int x = 0; x < pixels.width; ++x) {
      const uint32_t c = unpremultiply(pixels.at(x, y));
      if (alpha_of(c) < 128)
        continue;
      const int b = bin_of(c);
      ++count[b];
      sum[b][0] += red_of(c), sum[b][1] += green_of(c), sum[b][2] += blue_of(c);
    }
  std::vector<Box> boxes(1);
  for (int b = 0; b < kBins; ++b)
    if (count[b])
      boxes[0].bins.push_back(b);
  measure(boxes[0], count);
  while (boxes.size() < max_colors) {
    // Split the most populous box that still spans more than one bin, at its median.
    Box *widest = nullptr;
    for (Box &box : boxes)
      if (box.extent > 0 && (!widest || box.population > widest->population))
        widest = &box;
    if (!widest)
      break;
    const int axis = widest->longest_axis;
    auto key = [axis](int b) { return axis == 0 ? b >> 10 : axis == 1 ? (b >> 5) & 31 : b & 31; };
    std::sort(widest->bins.begin(), widest->bins.end(),
              [&](int a, int b) { return key(a) < key(b); });
    uint64_t half = 0;
    size_t cut = 0;
    // Counts 2, 2, 2, 2 have a half of 4 and give cut 2. Counts 5, 1, 1, 1 stop at once with cut
    // 0, which is raised to 1. The loop bound leaves at least one bin for the upper box.
    while (cut + 1 < widest->bins.size() &&
           half + count[widest->bins[cut]] <= widest->population / 2)
      half += count[widest->bins[cut++]];
    cut = std::max<size_t>(cut, 1);
    Box upper;
    upper.bins.assign(widest->bins.begin() + static_cast<std::ptrdiff_t>(cut), widest->bins.end());
    widest->bins.resize(cut);
    // Both halves are measured before push_back, which may move the vector and leave widest
    // dangling.
    measure(*widest, count);
    measure(upper, count);
    boxes.push_back(std::move(upper));
  }
  std::vector<uint8_t> palette_of_bin(kBins, 0);
  for (size_t i = 0; i < boxes.size(); ++i) {
    uint64_t n = 0, r = 0, g = 0, b = 0;
    for (int bin : boxes[i].bins) {
      n += count[bin], r += sum[bin][0], g += sum[bin][1], b += sum[bin][2];
      palette_of_bin[bin] = static_cast<uint8_t>(i);
    }
    p.colors.push_back(n ? make_argb(0, static_cast<uint32_t>(r / n), static_cast<uint32_t>(g / n),
                                     static_cast<uint32_t>(b / n))
                         : 0);
  }
  add_transparent_entry(p);
  fill_indices(pixels, p, [&](uint32_t c) { return palette_of_bin[bin_of(c)]; });
}

} // namespace

GifPalette make_gif_palette(PixelsView pixels) {
  GifPalette p;
  bool transparent = false;
  for (int y = 0; y < pixels.height && !transparent; ++y)
    for (int x = 0; x < pixels.width && !transparent; ++x)
      transparent = alpha_of(pixels.at(x, y)) < 128;
  p.transparent = transparent ? 0 : -1; // the real index is given once the colours are known
  // 255 leaves room for the transparent entry, so the palette stays within 256 and each index fits
  // a byte.
  const size_t max_colors = transparent ? 255 : 256;
  if (!exact_palette(pixels, max_colors, p)) {
    p.colors.clear();
    p.indices.clear();
    median_cut_palette(pixels, max_colors, p);
  }
  // A picture without pixels would otherwise leave the palette with no entry.
  if (p.colors.empty())
    p.colors.push_back(0);
  return p;
}

} // namespace plat::gfx::codec
