#include "platform/gfx/blur.h"

#include "platform/parallel.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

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

// Four 32-bit lanes in one SSE register, for the tent sums of radii below 2048 (below
// 255 * 2^22). The quotient is N times 1 / D rounded up by two units in the last place, in
// double precision: never below N / D, and above it by less than N * 2^-51 / D < 2^-20 / D, so
// the truncation is exact.
struct NarrowKernel {
  typedef int32_t V __attribute__((vector_size(16)));
  using Lane = int32_t;
  double inverse;

#ifdef __SSE2__
  static V Unpack(uint32_t p) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i bytes = _mm_cvtsi32_si128(static_cast<int>(p));
    return (V)_mm_unpacklo_epi16(_mm_unpacklo_epi8(bytes, zero), zero);
  }
  uint32_t Quotients(const V &sum) const {
    const __m128d k = _mm_set1_pd(inverse);
    const __m128i low = _mm_cvttpd_epi32(_mm_mul_pd(_mm_cvtepi32_pd((__m128i)sum), k));
    const __m128i high =
        _mm_cvttpd_epi32(_mm_mul_pd(_mm_cvtepi32_pd(_mm_shuffle_epi32((__m128i)sum, 0x0E)), k));
    const __m128i words = _mm_unpacklo_epi64(low, high);
    const __m128i shorts = _mm_packs_epi32(words, words);
    return static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(shorts, shorts)));
  }
#else
  static V Unpack(uint32_t p) {
    return V{static_cast<int32_t>(p & 0xFF), static_cast<int32_t>((p >> 8) & 0xFF),
             static_cast<int32_t>((p >> 16) & 0xFF), static_cast<int32_t>(p >> 24)};
  }
  uint32_t Quotients(const V &sum) const {
    uint32_t word = 0;
    for (int c = 0; c < 4; ++c)
      word |= static_cast<uint32_t>(static_cast<double>(sum[c]) * inverse) << (8 * c);
    return word;
  }
#endif
};

// One lane, the alpha byte, with the narrow kernel's division (so the same quotients); the
// quotient is placed as an alpha byte over colour bytes of 0.
struct AlphaKernel {
  using V = int32_t;
  using Lane = int32_t;
  double inverse;

  static V Unpack(uint32_t p) { return static_cast<int32_t>(p >> 24); }
  uint32_t Quotients(const V &sum) const {
    return static_cast<uint32_t>(static_cast<double>(sum) * inverse) << 24;
  }
};

// Four 64-bit lanes, for larger radii.
struct Wide {
  int64_t lane[4] = {};
  int64_t operator[](int i) const { return lane[i]; }
  friend Wide operator-(Wide a, const Wide &b) {
    for (int i = 0; i < 4; ++i)
      a.lane[i] -= b.lane[i];
    return a;
  }
  friend Wide operator*(Wide a, int64_t k) {
    for (int64_t &v : a.lane)
      v *= k;
    return a;
  }
  Wide &operator+=(const Wide &b) {
    for (int i = 0; i < 4; ++i)
      lane[i] += b.lane[i];
    return *this;
  }
};

template <class Divider> struct WideKernel {
  using V = Wide;
  using Lane = int64_t;
  Divider divide;

  static V Unpack(uint32_t p) { return V{{p & 0xFF, (p >> 8) & 0xFF, (p >> 16) & 0xFF, p >> 24}}; }
  uint32_t Quotients(const V &sum) const {
    uint32_t word = 0;
    for (int c = 0; c < 4; ++c)
      word |= divide(static_cast<uint64_t>(sum[c])) << (8 * c);
    return word;
  }
};

// The packed quotients written out; without WithAlpha the alpha of Keep stays, and in the Last
// pass the colour bytes are held at or below it.
template <bool WithAlpha, bool Last> uint32_t Pack(uint32_t quotients, uint32_t keep) {
  if constexpr (WithAlpha) {
    return quotients;
  } else {
    const uint32_t a = keep >> 24;
    if constexpr (!Last)
      return (quotients & 0xFFFFFF) | a << 24;
    uint32_t word = a << 24;
    for (int c = 0; c < 3; ++c)
      word |= std::min((quotients >> (8 * c)) & 0xFF, a) << (8 * c);
    return word;
  }
}

// The running state of one line: the tent sum S at the current position, the sum of the R + 1
// pixels after it (In) and of it and the R before it (Out), taps beyond the line taking its end
// pixels. S(x + 1) = S(x) + In - Out, and each box sum then moves by one pixel in and one out, so
// a step costs the same at any R.
template <class V> struct LineSums {
  V sum, in, out;

  // Position 0 of a line of Last + 1 pixels, from its first pixel; Add then takes pixel K for
  // K = 1 .. min(R + 1, Last) in order, and Finish its last pixel.
  template <class Lane> void Begin(const V &first, int64_t r) {
    sum = first * static_cast<Lane>(r * (r + 1) / 2 + r + 1);
    out = first * static_cast<Lane>(r + 1);
    in = V{};
  }
  template <class Lane> void Add(const V &pixel, int64_t k, int64_t r) {
    in += pixel;
    if (k <= r)
      sum += pixel * static_cast<Lane>(r + 1 - k);
  }
  template <class Lane> void Finish(const V &end, int64_t last, int64_t r) {
    if (r > last)
      sum += end * static_cast<Lane>((r - last) * (r + 1 - last) / 2);
    if (r + 1 > last)
      in += end * static_cast<Lane>(r + 1 - last);
  }
  void Step(const V &next, const V &leaving, const V &entering) {
    sum += in - out;
    out += next - leaving;
    in += entering - next;
  }
};

// A row blurred in place, from a copy of it in Line.
template <bool WithAlpha, class Kernel>
void BlurRow(uint32_t *pixels, std::vector<uint32_t> &line, int count, int64_t r,
             const Kernel &kernel) {
  using Lane = typename Kernel::Lane;
  line.assign(pixels, pixels + count);
  const uint32_t *src = line.data();
  const int64_t last = count - 1;
  auto at = [&](int64_t i) { return Kernel::Unpack(src[std::clamp<int64_t>(i, 0, last)]); };
  LineSums<typename Kernel::V> sums;
  sums.template Begin<Lane>(at(0), r);
  for (int64_t k = 1; k <= std::min(r + 1, last); ++k)
    sums.template Add<Lane>(Kernel::Unpack(src[k]), k, r);
  sums.template Finish<Lane>(at(last), last, r);
  // Near the ends the taps are clamped to the line; between, they are read directly.
  const int64_t inner_begin = std::min<int64_t>(r, count);
  const int64_t inner_end = std::max(inner_begin, last - r - 1);
  int64_t x = 0;
  for (; x < inner_begin; ++x) {
    pixels[x] = Pack<WithAlpha, false>(kernel.Quotients(sums.sum), src[x]);
    sums.Step(at(x + 1), at(x - r), at(x + r + 2));
  }
  for (; x < inner_end; ++x) {
    pixels[x] = Pack<WithAlpha, false>(kernel.Quotients(sums.sum), src[x]);
    sums.Step(Kernel::Unpack(src[x + 1]), Kernel::Unpack(src[x - r]),
              Kernel::Unpack(src[x + r + 2]));
  }
  for (; x < count; ++x) {
    pixels[x] = Pack<WithAlpha, false>(kernel.Quotients(sums.sum), src[x]);
    sums.Step(at(x + 1), at(x - r), at(x + r + 2));
  }
}

// Columns First..End blurred in place, walking the rows in order with the state of every column
// at hand, so that every read and write goes along rows. The rows a step still needs after they
// were written (the R + 1 behind it) are kept in a ring.
template <bool WithAlpha, class Kernel>
void BlurColumns(MutablePixels target, int first, int end, int64_t r, const Kernel &kernel) {
  using Lane = typename Kernel::Lane;
  const int64_t last = target.height - 1;
  const size_t width = static_cast<size_t>(end - first);
  auto row = [&](int64_t y) {
    return target.row(static_cast<int>(std::clamp<int64_t>(y, 0, last))) + first;
  };
  std::vector<LineSums<typename Kernel::V>> lines(width);
  for (size_t x = 0; x < width; ++x)
    lines[x].template Begin<Lane>(Kernel::Unpack(row(0)[x]), r);
  for (int64_t k = 1; k <= std::min(r + 1, last); ++k) {
    const uint32_t *pixels = row(k);
    for (size_t x = 0; x < width; ++x)
      lines[x].template Add<Lane>(Kernel::Unpack(pixels[x]), k, r);
  }
  for (size_t x = 0; x < width; ++x)
    lines[x].template Finish<Lane>(Kernel::Unpack(row(last)[x]), last, r);

  const int64_t ring_rows = std::min(r + 1, last + 1);
  // Every slot is written before it is read: no need to clear it.
  const std::unique_ptr<uint32_t[]> ring(new uint32_t[static_cast<size_t>(ring_rows) * width]);
  auto kept = [&](int64_t y) { return ring.get() + static_cast<size_t>(y % ring_rows) * width; };
  for (int64_t y = 0; y <= last; ++y) {
    uint32_t *target_row = row(y);
    std::copy_n(target_row, width, kept(y)); // before it is written; the slot of y - r - 1 is free
    // Rows ahead are not written yet, but the last row is this one at the bottom edge.
    auto ahead = [&](int64_t i) { return i >= last && y == last ? kept(y) : row(i); };
    const uint32_t *next = ahead(y + 1), *entering = ahead(y + r + 2);
    const uint32_t *leaving = kept(std::max<int64_t>(y - r, 0));
    for (size_t x = 0; x < width; ++x) {
      LineSums<typename Kernel::V> &sums = lines[x];
      target_row[x] = Pack<WithAlpha, true>(kernel.Quotients(sums.sum), target_row[x]);
      sums.Step(Kernel::Unpack(next[x]), Kernel::Unpack(leaving[x]), Kernel::Unpack(entering[x]));
    }
  }
}

// Pieces of about this many pixels are handed to the worker pool: small enough that the
// threads a busy machine runs take over the share of those it keeps waiting.
constexpr int kPiecePixels = 1 << 14;
// Column pieces are 256 bytes wide: a piece walks every row, so narrower ones pay a page walk
// and a cache line shared with their neighbours (rows need not start on a line) per row.
constexpr int kColumnGroup = 64;

// Smaller pictures are blurred on the calling thread alone: waking workers (and starting them,
// the first time) costs about what sharing them saves, and a busy machine may keep them waiting.
constexpr int64_t kSharedPixels = 1 << 19;

template <bool WithAlpha, class Kernel>
void Blur(MutablePixels target, int64_t r, const Kernel &kernel) {
  const int w = target.width, h = target.height;
  if (int64_t{w} * h < kSharedPixels) {
    std::vector<uint32_t> line;
    for (int y = 0; y < h; ++y)
      BlurRow<WithAlpha>(target.row(y), line, w, r, kernel);
    BlurColumns<WithAlpha>(target, 0, w, r, kernel);
    return;
  }
  plat::parallel_for(h, std::max(1, kPiecePixels / w), [&](int first, int end) {
    std::vector<uint32_t> line;
    for (int y = first; y < end; ++y)
      BlurRow<WithAlpha>(target.row(y), line, w, r, kernel);
  });
  const int groups = (w + kColumnGroup - 1) / kColumnGroup;
  plat::parallel_for(groups, std::max(1, kPiecePixels / (h * kColumnGroup)),
                     [&](int first, int end) {
                       BlurColumns<WithAlpha>(target, first * kColumnGroup,
                                              std::min(end * kColumnGroup, w), r, kernel);
                     });
}

template <class Kernel>
void BlurWith(MutablePixels target, int64_t r, bool with_alpha, const Kernel &kernel) {
  if (with_alpha)
    Blur<true>(target, r, kernel);
  else
    Blur<false>(target, r, kernel);
}

} // namespace

namespace {

// The narrow kernels' 1 / D, rounded up by two units in the last place.
double NarrowInverse(uint64_t divisor) {
  return std::nextafter(std::nextafter(1.0 / static_cast<double>(divisor), 2.0), 2.0);
}

} // namespace

void stack_blur(MutablePixels target, int radius, bool with_alpha) {
  if (target.empty() || radius < 1)
    return;
  const int64_t r = std::min(radius, kMaxBlurRadius);
  const uint64_t divisor = static_cast<uint64_t>((r + 1) * (r + 1));
  if (divisor < (uint64_t{1} << 22)) {
    BlurWith(target, r, with_alpha, NarrowKernel{NarrowInverse(divisor)});
    return;
  }
  // The sums stay below 256 * divisor; the 64-bit product suffices while that times the magic
  // number fits.
  const int shift = MagicShift(divisor);
  const unsigned __int128 magic = Magic(divisor, shift);
  if (shift + 8 < 64)
    BlurWith(target, r, with_alpha, WideKernel<Divider64>{{static_cast<uint64_t>(magic), shift}});
  else
    BlurWith(target, r, with_alpha, WideKernel<Divider128>{{magic, shift}});
}

void stack_blur_alpha(MutablePixels target, int radius) {
  if (target.empty() || radius < 1)
    return;
  const int64_t r = std::min(radius, kMaxBlurRadius);
  const uint64_t divisor = static_cast<uint64_t>((r + 1) * (r + 1));
  if (divisor < (uint64_t{1} << 22)) {
    Blur<true>(target, r, AlphaKernel{NarrowInverse(divisor)});
    return;
  }
  // Radii this large are rare: the four-lane blur, the colours then dropped.
  stack_blur(target, radius, true);
  for (int y = 0; y < target.height; ++y) {
    uint32_t *row = target.row(y);
    for (int x = 0; x < target.width; ++x)
      row[x] &= 0xFF000000u;
  }
}

} // namespace plat::gfx
