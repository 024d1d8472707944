#include "platform/gfx/blur.h"

#include <algorithm>
#include <bit>
#include <thread>
#include <vector>

namespace plat::gfx {
namespace {

// floor(N / D) for 0 <= N < 256 * D, by one multiplication: with s = 9 + 2 * ceil(log2 D) and
// m = ceil(2^s / D), N * m / 2^s exceeds N / D by less than N * D / 2^s < 1 / D, which never
// reaches the next whole number.
struct Divider64 {
  uint64_t magic;
  int shift;
  uint32_t operator()(uint64_t n) const { return static_cast<uint32_t>((n * magic) >> shift); }
};
struct Divider128 {
  unsigned __int128 magic;
  int shift;
  uint32_t operator()(uint64_t n) const {
    return static_cast<uint32_t>((static_cast<unsigned __int128>(n) * magic) >> shift);
  }
};

int MagicShift(uint64_t d) { return 9 + 2 * (d <= 1 ? 0 : 64 - std::countl_zero(d - 1)); }
unsigned __int128 Magic(uint64_t d, int shift) {
  return ((static_cast<unsigned __int128>(1) << shift) + d - 1) / d;
}

int Channel(uint32_t pixel, int c) { return static_cast<int>((pixel >> (8 * c)) & 0xFF); }

// One line of Count pixels, Step apart, blurred from Src into Dst. Channels 0..Channels-1 are the
// blurred bytes (B, G, R, then A); with three, the alpha byte Dst holds is kept, and in the Last
// pass the colour bytes are held at or below it.
template <int Channels, bool Last, class Divider>
void BlurLine(const uint32_t *src, ptrdiff_t src_step, uint32_t *dst, ptrdiff_t dst_step, int count,
              int64_t r, const Divider &divide) {
  const int64_t last_index = count - 1;
  auto at = [&](int64_t i) { return src[std::clamp<int64_t>(i, 0, last_index) * src_step]; };
  // The tent sum S at X, the sum of the R + 1 pixels after X (In) and of X and the R before it
  // (Out): S(x + 1) = S(x) + In - Out, and each box sum moves by one pixel in and one out.
  int64_t sum[4], in[4], out[4];
  const uint32_t first = at(0), last = at(last_index);
  const int64_t reach = std::min(r, last_index);
  for (int c = 0; c < Channels; ++c) {
    const int64_t p0 = Channel(first, c), pn = Channel(last, c);
    sum[c] = p0 * (r * (r + 1) / 2 + r + 1);
    out[c] = p0 * (r + 1);
    for (int64_t k = 1; k <= reach; ++k)
      sum[c] += (r + 1 - k) * Channel(at(k), c);
    if (r > last_index)
      sum[c] += pn * ((r - last_index) * (r + 1 - last_index) / 2);
    in[c] = 0;
    for (int64_t k = 1; k <= std::min(r + 1, last_index); ++k)
      in[c] += Channel(at(k), c);
    if (r + 1 > last_index)
      in[c] += pn * (r + 1 - last_index);
  }
  for (int64_t x = 0; x < count; ++x) {
    uint32_t *target = dst + x * dst_step;
    uint32_t result = 0;
    for (int c = 0; c < Channels; ++c)
      result |= divide(static_cast<uint64_t>(sum[c])) << (8 * c);
    if constexpr (Channels == 3) {
      const uint32_t alpha = *target >> 24;
      if constexpr (Last)
        for (int c = 0; c < 3; ++c)
          if (((result >> (8 * c)) & 0xFF) > alpha)
            result = (result & ~(0xFFu << (8 * c))) | (alpha << (8 * c));
      result |= alpha << 24;
    }
    *target = result;
    const uint32_t next = at(x + 1), leaving = at(x - r), entering = at(x + r + 2);
    for (int c = 0; c < Channels; ++c) {
      sum[c] += in[c] - out[c];
      out[c] += Channel(next, c) - Channel(leaving, c);
      in[c] += Channel(entering, c) - Channel(next, c);
    }
  }
}

// Runs Work(first, end) over [0, Count) in as many slices as there are cores when the picture
// is large enough to be worth a thread; the slices never share an output.
template <class Work> void InSlices(int count, int64_t pixels, const Work &work) {
  const unsigned cores = std::max(1u, std::min(16u, std::thread::hardware_concurrency()));
  const int slices =
      pixels < (int64_t{1} << 17) ? 1 : static_cast<int>(std::min<unsigned>(cores, count));
  if (slices <= 1) {
    work(0, count);
    return;
  }
  std::vector<std::thread> threads;
  threads.reserve(static_cast<size_t>(slices - 1));
  for (int i = 1; i < slices; ++i)
    threads.emplace_back(work, count * i / slices, count * (i + 1) / slices);
  work(0, count / slices);
  for (std::thread &t : threads)
    t.join();
}

template <int Channels, class Divider>
void Blur(MutablePixels target, int64_t r, const Divider &divide) {
  const int w = target.width, h = target.height;
  // Along the rows into a copy (with the alpha bytes, which a colour-only blur keeps)...
  std::vector<uint32_t> rows(static_cast<size_t>(w) * h);
  for (int y = 0; y < h; ++y)
    std::copy_n(target.row(y), w, rows.data() + static_cast<size_t>(y) * w);
  const int64_t pixels = int64_t{w} * h;
  InSlices(h, pixels, [&](int first, int end) {
    for (int y = first; y < end; ++y)
      BlurLine<Channels, false>(target.row(y), 1, rows.data() + static_cast<size_t>(y) * w, 1, w, r,
                                divide);
  });
  // ... then along the columns back into the picture.
  InSlices(w, pixels, [&](int first, int end) {
    for (int x = first; x < end; ++x)
      BlurLine<Channels, true>(rows.data() + x, w, target.row(0) + x, target.stride, h, r, divide);
  });
}

template <class Divider>
void BlurWith(MutablePixels target, int64_t r, bool with_alpha, const Divider &d) {
  if (with_alpha)
    Blur<4>(target, r, d);
  else
    Blur<3>(target, r, d);
}

} // namespace

void stack_blur(MutablePixels target, int radius, bool with_alpha) {
  if (target.empty() || radius < 1)
    return;
  const int64_t r = std::min(radius, kMaxBlurRadius);
  const uint64_t divisor = static_cast<uint64_t>((r + 1) * (r + 1));
  const int shift = MagicShift(divisor);
  const unsigned __int128 magic = Magic(divisor, shift);
  // Sums reach below 256 * divisor; the 64-bit product suffices while that times Magic fits.
  if (shift + 8 < 64)
    BlurWith(target, r, with_alpha, Divider64{static_cast<uint64_t>(magic), shift});
  else
    BlurWith(target, r, with_alpha, Divider128{magic, shift});
}

} // namespace plat::gfx
