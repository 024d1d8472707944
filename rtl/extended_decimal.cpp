// Decimal conversions of the 80-bit extended float, exact in both directions: shortest
// digits by the free-format algorithm of Steele & White / Burger & Dybvig, and correctly
// rounded reading by exact big-integer division. Numbers the streams carry are small, so the
// plain schoolbook arithmetic below is fast enough and easy to trust.

#include "rtl/extended_float.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace {

constexpr uint64_t kIntegerBit = uint64_t{1} << 63;
constexpr int kMinExponent2 = -16445; // value = Mantissa x 2^e; e of denormals
constexpr int kMaxDigits = 800;       // significant digits read exactly
constexpr int kBiasedShift = 16446;   // stored exponent E: e = E - 16446 (E >= 1)

// Unsigned big integer in a fixed buffer (no allocation), 32-bit words, least significant
// first. The largest numbers met stay below 19,200 bits: a denormal result read from 800
// digits at the lowest exponent needs about 10^5751 and 2^16445 x 10^800.
class BigUint {
public:
  static constexpr int kCapacity = 1024; // words

  BigUint() = default;
  explicit BigUint(uint64_t v) {
    while (v) {
      m_w[m_size++] = static_cast<uint32_t>(v);
      v >>= 32;
    }
  }
  BigUint(const BigUint &other) { *this = other; }
  BigUint &operator=(const BigUint &other) {
    m_size = other.m_size;
    std::copy(other.m_w, other.m_w + m_size, m_w);
    return *this;
  }

  bool IsZero() const { return m_size == 0; }
  int BitLength() const {
    return m_size == 0 ? 0 : m_size * 32 - std::countl_zero(m_w[m_size - 1]);
  }

  void MulSmall(uint32_t m) {
    uint64_t carry = 0;
    for (int i = 0; i < m_size; ++i) {
      const uint64_t t = static_cast<uint64_t>(m_w[i]) * m + carry;
      m_w[i] = static_cast<uint32_t>(t);
      carry = t >> 32;
    }
    if (carry)
      m_w[m_size++] = static_cast<uint32_t>(carry);
    Trim();
  }
  void AddSmall(uint32_t a) {
    uint64_t carry = a;
    for (int i = 0; carry && i < m_size; ++i) {
      const uint64_t t = static_cast<uint64_t>(m_w[i]) + carry;
      m_w[i] = static_cast<uint32_t>(t);
      carry = t >> 32;
    }
    if (carry)
      m_w[m_size++] = static_cast<uint32_t>(carry);
  }
  void MulPow5(int n) {
    constexpr uint32_t kPow5_13 = 1220703125; // 5^13, the largest power of 5 in 32 bits
    for (; n >= 13; n -= 13)
      MulSmall(kPow5_13);
    uint32_t rest = 1;
    for (; n > 0; --n)
      rest *= 5;
    if (rest != 1)
      MulSmall(rest);
  }
  void MulPow10(int n) {
    MulPow5(n);
    ShiftLeft(n);
  }
  void ShiftLeft(int n) {
    if (m_size == 0 || n <= 0)
      return;
    const int words = n / 32;
    const int bits = n % 32;
    if (bits) {
      uint32_t carry = 0;
      for (int i = 0; i < m_size; ++i) {
        const uint32_t next = m_w[i] >> (32 - bits);
        m_w[i] = (m_w[i] << bits) | carry;
        carry = next;
      }
      if (carry)
        m_w[m_size++] = carry;
    }
    if (words) {
      std::copy_backward(m_w, m_w + m_size, m_w + m_size + words);
      std::fill(m_w, m_w + words, 0u);
      m_size += words;
    }
  }
  void ShiftRight1() {
    for (int i = 0; i < m_size; ++i) {
      m_w[i] >>= 1;
      if (i + 1 < m_size)
        m_w[i] |= m_w[i + 1] << 31;
    }
    Trim();
  }
  void Add(const BigUint &b) {
    const int n = std::max(m_size, b.m_size);
    uint64_t carry = 0;
    for (int i = 0; i < n; ++i) {
      const uint64_t t =
          static_cast<uint64_t>(i < m_size ? m_w[i] : 0) + (i < b.m_size ? b.m_w[i] : 0) + carry;
      m_w[i] = static_cast<uint32_t>(t);
      carry = t >> 32;
    }
    m_size = n;
    if (carry)
      m_w[m_size++] = static_cast<uint32_t>(carry);
  }
  // Requires *this >= b.
  void Sub(const BigUint &b) {
    int64_t borrow = 0;
    for (int i = 0; i < m_size; ++i) {
      int64_t t = static_cast<int64_t>(m_w[i]) - (i < b.m_size ? b.m_w[i] : 0) - borrow;
      borrow = t < 0;
      if (t < 0)
        t += int64_t{1} << 32;
      m_w[i] = static_cast<uint32_t>(t);
      if (!borrow && i >= b.m_size)
        break;
    }
    Trim();
  }
  friend int Compare(const BigUint &a, const BigUint &b) {
    if (a.m_size != b.m_size)
      return a.m_size < b.m_size ? -1 : 1;
    for (int i = a.m_size; i-- > 0;)
      if (a.m_w[i] != b.m_w[i])
        return a.m_w[i] < b.m_w[i] ? -1 : 1;
    return 0;
  }

private:
  void Trim() {
    while (m_size > 0 && m_w[m_size - 1] == 0)
      --m_size;
  }
  int m_size = 0;
  uint32_t m_w[kCapacity];
};

// The same operations on one 128-bit integer, for the common magnitudes. An operation whose
// result would not fit sets Overflow, and the caller starts again with BigUint.
class U128 {
public:
  U128() = default;
  explicit U128(uint64_t v) : m_v(v) {}
  bool Overflow() const { return m_overflow; }
  void MulSmall(uint32_t m) {
    unsigned __int128 r;
    m_overflow |= __builtin_mul_overflow(m_v, static_cast<unsigned __int128>(m), &r);
    m_v = r;
  }
  void MulPow10(int n) {
    for (; n > 0 && !m_overflow; --n)
      MulSmall(10);
  }
  void ShiftLeft(int n) {
    if (n <= 0 || m_v == 0)
      return;
    if (n >= 128 || (m_v >> (128 - n)) != 0) {
      m_overflow = true;
      return;
    }
    m_v <<= n;
  }
  void Add(const U128 &b) { m_overflow |= __builtin_add_overflow(m_v, b.m_v, &m_v); }
  void Sub(const U128 &b) { m_v -= b.m_v; }
  friend int Compare(const U128 &a, const U128 &b) {
    return a.m_v < b.m_v ? -1 : a.m_v > b.m_v ? 1 : 0;
  }
  friend bool AnyOverflow(const U128 &a, const U128 &b, const U128 &c, const U128 &d) {
    return a.m_overflow || b.m_overflow || c.m_overflow || d.m_overflow;
  }

private:
  unsigned __int128 m_v = 0;
  bool m_overflow = false;
};

bool AnyOverflow(const BigUint &, const BigUint &, const BigUint &, const BigUint &) {
  return false;
}

// Compare(a + b, c) without changing the arguments.
template <typename Num> int CompareSum(const Num &a, const Num &b, const Num &c, Num &scratch) {
  scratch = a;
  scratch.Add(b);
  return Compare(scratch, c);
}

TExtended80 Pack(bool negative, uint64_t mantissa, int stored_exponent) {
  return {mantissa, static_cast<uint16_t>((negative ? 0x8000 : 0) | stored_exponent)};
}

// Shortest digits of f x 2^e by the free-format algorithm; false when Num overflowed.
template <typename Num> bool ShortestDigits(uint64_t f, int e, TDecimalDigits &out) {
  // The value's neighbours are v - mm/s and v + mp/s, scaled by 2 so that the midpoints
  // (where reading switches values) are integers. The gap below a power of two is half
  // the gap above it.
  const bool even = (f & 1) == 0;
  const bool unequal_gaps = f == kIntegerBit && e > kMinExponent2;
  Num r(f), s(1), mp(1), mm(1);
  if (e >= 0) {
    r.ShiftLeft(e + (unequal_gaps ? 2 : 1));
    s = Num(unequal_gaps ? 4 : 2);
    mp.ShiftLeft(e + (unequal_gaps ? 1 : 0));
    mm.ShiftLeft(e);
  } else {
    r.ShiftLeft(unequal_gaps ? 2 : 1);
    s.ShiftLeft((unequal_gaps ? 2 : 1) - e);
    if (unequal_gaps)
      mp = Num(2);
  }
  // An estimate of the decimal exponent that is never too high; fixed up below.
  const int bits = e + 64 - std::countl_zero(f) - 1;
  int k = static_cast<int>(std::ceil(bits * 0.30102999566398114 - 1e-10));
  if (k >= 0) {
    s.MulPow10(k);
  } else {
    r.MulPow10(-k);
    mp.MulPow10(-k);
    mm.MulPow10(-k);
  }
  Num scratch;
  for (;;) {
    if (AnyOverflow(r, s, mp, mm))
      return false;
    const int c = CompareSum(r, mp, s, scratch);
    if (AnyOverflow(scratch, s, s, s))
      return false;
    if (c < 0 || (c == 0 && !even))
      break;
    s.MulSmall(10);
    ++k;
  }
  out.Exponent10 = k;

  for (;;) {
    r.MulSmall(10);
    mp.MulSmall(10);
    mm.MulSmall(10);
    if (AnyOverflow(r, s, mp, mm))
      return false;
    int digit = 0;
    while (Compare(r, s) >= 0) {
      r.Sub(s);
      ++digit;
    }
    const int low = Compare(r, mm);
    const bool low_done = low < 0 || (low == 0 && even);
    const int high = CompareSum(r, mp, s, scratch);
    if (AnyOverflow(scratch, s, s, s))
      return false;
    const bool high_done = high > 0 || (high == 0 && even);
    if (!low_done && !high_done) {
      out.Digits.push_back(static_cast<char>('0' + digit));
      continue;
    }
    if (low_done && high_done) {
      Num twice = r;
      twice.ShiftLeft(1);
      if (AnyOverflow(twice, s, s, s))
        return false;
      const int c = Compare(twice, s);
      if (c > 0 || (c == 0 && (digit & 1)))
        ++digit;
    } else if (high_done) {
      ++digit;
    }
    out.Digits.push_back(static_cast<char>('0' + digit));
    break;
  }
  while (out.Digits.size() > 1 && out.Digits.back() == '0')
    out.Digits.pop_back();
  return true;
}

// numerator / divisor x 2^exponent2 rounded to 64 bits, for a numerator below 2^128 and a
// divisor below 2^64; false when the numbers do not fit this fast path.
bool QuickQuotient(unsigned __int128 numerator, uint64_t divisor, int exponent2, bool negative,
                   TExtended80 &out) {
  const int nbits = 128 - (static_cast<uint64_t>(numerator >> 64) != 0
                               ? std::countl_zero(static_cast<uint64_t>(numerator >> 64))
                               : 64 + std::countl_zero(static_cast<uint64_t>(numerator)));
  const int dbits = 64 - std::countl_zero(divisor);
  // Scale by 2^k (numerator up) or 2^-k (divisor up) so that the quotient has 64 bits.
  int k = 64 - (nbits - dbits);
  for (int attempt = 0; attempt < 2; ++attempt, --k) {
    unsigned __int128 n = numerator, d = divisor;
    if (k > 0) {
      if (nbits + k > 128)
        return false;
      n <<= k;
    } else if (k < 0) {
      if (dbits - k > 128)
        return false;
      d <<= -k;
    }
    const unsigned __int128 q = n / d;
    if (q >> 64)
      continue; // one bit too many: scale one less
    uint64_t quotient = static_cast<uint64_t>(q);
    const unsigned __int128 rest = n - q * d;
    int stored = kBiasedShift - k + exponent2;
    const int c = rest > d - rest ? 1 : rest == d - rest ? 0 : -1; // 2 x rest against d
    if (c > 0 || (c == 0 && (quotient & 1))) {
      if (++quotient == 0) {
        quotient = kIntegerBit;
        ++stored;
      }
    }
    if (stored < 1 || stored >= 0x7FFF)
      return false; // denormal or overflow: the general path handles them
    out = Pack(negative, quotient, stored);
    return true;
  }
  return false;
}

} // namespace

TDecimalDigits ExtendedToDecimal(const TExtended80 &value) {
  TDecimalDigits out;
  out.Negative = (value.SignExponent & 0x8000) != 0;
  const int stored = value.SignExponent & 0x7FFF;
  const uint64_t f = value.Mantissa;
  if (f == 0 || stored == 0x7FFF || (stored != 0 && !(f & kIntegerBit)))
    return out; // zero, or not finite: no digits
  const int e = (stored == 0 ? 1 : stored) - kBiasedShift;
  if (ShortestDigits<U128>(f, e, out))
    return out;
  out.Digits.clear();
  ShortestDigits<BigUint>(f, e, out);
  return out;
}

TExtended80 DecimalToExtended(bool negative, std::string_view digits, int64_t exponent10) {
  size_t first = digits.find_first_not_of('0');
  if (first == std::string_view::npos)
    return Pack(negative, 0, 0);
  digits.remove_prefix(first);
  // value = 0.digits x 10^exponent10
  if (exponent10 > 4933)
    return Pack(negative, kIntegerBit, 0x7FFF);
  if (exponent10 < -4950)
    return Pack(negative, 0, 0);

  // Up to 38 digits with a small exponent: 128-bit arithmetic does it exactly, with
  // 10^q = 5^q x 2^q so that the power of two goes into the exponent.
  if (digits.size() <= 38) {
    unsigned __int128 value = 0;
    for (char c : digits)
      value = value * 10 + static_cast<unsigned>(c - '0');
    const int q = static_cast<int>(exponent10) - static_cast<int>(digits.size());
    bool fits = q >= -27; // 5^27 is the largest power of 5 below 2^63
    for (int i = 0; i < q && fits; ++i)
      fits = !__builtin_mul_overflow(value, static_cast<unsigned __int128>(5), &value);
    if (fits) {
      uint64_t divisor = 1;
      for (int i = 0; i < -q; ++i)
        divisor *= 5;
      TExtended80 quick;
      if (QuickQuotient(value, divisor, q, negative, quick))
        return quick;
    }
  }

  BigUint numerator;
  int used = 0;
  bool tail = false;
  for (char c : digits) {
    if (used == kMaxDigits) {
      tail = tail || c != '0';
      continue;
    }
    numerator.MulSmall(10);
    numerator.AddSmall(static_cast<uint32_t>(c - '0'));
    ++used;
  }
  if (tail) { // a sticky digit stands for the non-zero rest
    numerator.MulSmall(10);
    numerator.AddSmall(1);
    ++used;
  }
  const int q = static_cast<int>(exponent10) - used; // value = numerator x 10^q
  BigUint denominator(1);
  if (q >= 0)
    numerator.MulPow10(q);
  else
    denominator.MulPow10(-q);

  // Scale by 2^k so that the quotient has exactly 64 bits.
  int k = 64 - (numerator.BitLength() - denominator.BitLength());
  auto scaled = [&](int shift, BigUint &n, BigUint &d) {
    n = numerator;
    d = denominator;
    if (shift >= 0)
      n.ShiftLeft(shift);
    else
      d.ShiftLeft(-shift);
  };
  BigUint n, d;
  scaled(k, n, d);
  BigUint limit = d;
  limit.ShiftLeft(64);
  if (Compare(n, limit) >= 0) {
    --k;
    scaled(k, n, d);
  }
  int stored = kBiasedShift - k;
  const bool denormal = stored < 1;
  if (denormal) {
    k = -kMinExponent2;
    scaled(k, n, d);
    stored = 0;
  }
  if (stored >= 0x7FFF)
    return Pack(negative, kIntegerBit, 0x7FFF);

  // Long division, one quotient bit at a time; the quotient is below 2^64.
  BigUint step = d;
  step.ShiftLeft(63);
  uint64_t quotient = 0;
  for (int bit = 63; bit >= 0; --bit) {
    if (Compare(n, step) >= 0) {
      n.Sub(step);
      quotient |= uint64_t{1} << bit;
    }
    step.ShiftRight1();
  }
  n.ShiftLeft(1); // compare the remainder with half the divisor
  const int c = Compare(n, d);
  if (c > 0 || (c == 0 && (quotient & 1))) {
    ++quotient;
    if (quotient == 0) { // carried out of 64 bits
      quotient = kIntegerBit;
      ++stored;
    }
  }
  if (denormal && (quotient & kIntegerBit))
    stored = 1; // rounded up into the least normal value
  if (stored >= 0x7FFF)
    return Pack(negative, kIntegerBit, 0x7FFF);
  return Pack(negative, quotient, stored);
}
