// Decimal conversions of the 80-bit extended float, exact in both directions: shortest
// digits by the free-format algorithm of Steele & White / Burger & Dybvig, and correctly
// rounded reading by exact big-integer division. Numbers the streams carry are small, so the
// plain schoolbook arithmetic below is fast enough and easy to trust.

#include "rtl/extended_float.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <vector>

namespace {

constexpr uint64_t kIntegerBit = uint64_t{1} << 63;
constexpr int kMinExponent2 = -16445; // value = Mantissa x 2^e; e of denormals
constexpr int kMaxDigits = 800;       // significant digits read exactly
constexpr int kBiasedShift = 16446;   // stored exponent E: e = E - 16446 (E >= 1)

// Unsigned big integer, 32-bit words, least significant first, no leading zero words.
class BigUint {
public:
  BigUint() = default;
  explicit BigUint(uint64_t v) {
    while (v) {
      m_w.push_back(static_cast<uint32_t>(v));
      v >>= 32;
    }
  }
  bool IsZero() const { return m_w.empty(); }
  int BitLength() const {
    return m_w.empty() ? 0 : static_cast<int>(m_w.size() * 32) - std::countl_zero(m_w.back());
  }
  uint64_t Low64() const {
    uint64_t v = 0;
    if (m_w.size() > 1)
      v = static_cast<uint64_t>(m_w[1]) << 32;
    if (!m_w.empty())
      v |= m_w[0];
    return v;
  }

  void MulSmall(uint32_t m) {
    uint64_t carry = 0;
    for (uint32_t &w : m_w) {
      const uint64_t t = static_cast<uint64_t>(w) * m + carry;
      w = static_cast<uint32_t>(t);
      carry = t >> 32;
    }
    if (carry)
      m_w.push_back(static_cast<uint32_t>(carry));
    Trim();
  }
  void AddSmall(uint32_t a) {
    uint64_t carry = a;
    for (size_t i = 0; carry && i < m_w.size(); ++i) {
      const uint64_t t = static_cast<uint64_t>(m_w[i]) + carry;
      m_w[i] = static_cast<uint32_t>(t);
      carry = t >> 32;
    }
    if (carry)
      m_w.push_back(static_cast<uint32_t>(carry));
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
    if (m_w.empty() || n <= 0)
      return;
    const size_t words = static_cast<size_t>(n / 32);
    const int bits = n % 32;
    if (bits) {
      uint32_t carry = 0;
      for (uint32_t &w : m_w) {
        const uint32_t next = w >> (32 - bits);
        w = (w << bits) | carry;
        carry = next;
      }
      if (carry)
        m_w.push_back(carry);
    }
    m_w.insert(m_w.begin(), words, 0);
  }
  void ShiftRight1() {
    for (size_t i = 0; i < m_w.size(); ++i) {
      m_w[i] >>= 1;
      if (i + 1 < m_w.size())
        m_w[i] |= m_w[i + 1] << 31;
    }
    Trim();
  }
  void Add(const BigUint &b) {
    if (m_w.size() < b.m_w.size())
      m_w.resize(b.m_w.size(), 0);
    uint64_t carry = 0;
    for (size_t i = 0; i < m_w.size(); ++i) {
      const uint64_t t = static_cast<uint64_t>(m_w[i]) + (i < b.m_w.size() ? b.m_w[i] : 0) + carry;
      m_w[i] = static_cast<uint32_t>(t);
      carry = t >> 32;
      if (!carry && i >= b.m_w.size())
        break;
    }
    if (carry)
      m_w.push_back(static_cast<uint32_t>(carry));
  }
  // Requires *this >= b.
  void Sub(const BigUint &b) {
    int64_t borrow = 0;
    for (size_t i = 0; i < m_w.size(); ++i) {
      int64_t t = static_cast<int64_t>(m_w[i]) - (i < b.m_w.size() ? b.m_w[i] : 0) - borrow;
      borrow = t < 0;
      if (t < 0)
        t += int64_t{1} << 32;
      m_w[i] = static_cast<uint32_t>(t);
      if (!borrow && i >= b.m_w.size())
        break;
    }
    Trim();
  }
  friend int Compare(const BigUint &a, const BigUint &b) {
    if (a.m_w.size() != b.m_w.size())
      return a.m_w.size() < b.m_w.size() ? -1 : 1;
    for (size_t i = a.m_w.size(); i-- > 0;)
      if (a.m_w[i] != b.m_w[i])
        return a.m_w[i] < b.m_w[i] ? -1 : 1;
    return 0;
  }

private:
  void Trim() {
    while (!m_w.empty() && m_w.back() == 0)
      m_w.pop_back();
  }
  std::vector<uint32_t> m_w;
};

// Compare(a + b, c) without changing the arguments.
int CompareSum(const BigUint &a, const BigUint &b, const BigUint &c, BigUint &scratch) {
  scratch = a;
  scratch.Add(b);
  return Compare(scratch, c);
}

TExtended80 Pack(bool negative, uint64_t mantissa, int stored_exponent) {
  return {mantissa, static_cast<uint16_t>((negative ? 0x8000 : 0) | stored_exponent)};
}

} // namespace

TDecimalDigits ExtendedToDecimal(const TExtended80 &value) {
  TDecimalDigits out;
  out.Negative = (value.SignExponent & 0x8000) != 0;
  const int stored = value.SignExponent & 0x7FFF;
  uint64_t f = value.Mantissa;
  if (f == 0 || stored == 0x7FFF || (stored != 0 && !(f & kIntegerBit)))
    return out; // zero, or not finite: no digits
  const int e = (stored == 0 ? 1 : stored) - kBiasedShift;

  // The value's neighbours are v - mm/s and v + mp/s, scaled by 2 so that the midpoints
  // (where reading switches values) are integers. The gap below a power of two is half
  // the gap above it.
  const bool even = (f & 1) == 0;
  const bool unequal_gaps = f == kIntegerBit && e > kMinExponent2;
  BigUint r(f), s(1), mp(1), mm(1);
  if (e >= 0) {
    r.ShiftLeft(e + (unequal_gaps ? 2 : 1));
    s = BigUint(unequal_gaps ? 4 : 2);
    mp.ShiftLeft(e + (unequal_gaps ? 1 : 0));
    mm.ShiftLeft(e);
  } else {
    r.ShiftLeft(unequal_gaps ? 2 : 1);
    s.ShiftLeft((unequal_gaps ? 2 : 1) - e);
    if (unequal_gaps)
      mp = BigUint(2);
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
  BigUint scratch;
  for (;;) {
    const int c = CompareSum(r, mp, s, scratch);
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
    int digit = 0;
    while (Compare(r, s) >= 0) {
      r.Sub(s);
      ++digit;
    }
    const int low = Compare(r, mm);
    const bool low_done = low < 0 || (low == 0 && even);
    const int high = CompareSum(r, mp, s, scratch);
    const bool high_done = high > 0 || (high == 0 && even);
    if (!low_done && !high_done) {
      out.Digits.push_back(static_cast<char>('0' + digit));
      continue;
    }
    if (low_done && high_done) {
      BigUint twice = r;
      twice.ShiftLeft(1);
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
