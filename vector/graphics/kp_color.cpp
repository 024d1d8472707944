/*
 * Converts colours between the 0xAARRGGBB word, the Windows 0x00BBGGRR value, hue, saturation and
 * lightness, and text, and does arithmetic on them channel by channel. Windows colours first pass
 * through the system colour table and then have red and blue exchanged. Text is told apart by its
 * form: a comma means a channel list, a leading # a hexadecimal word, and anything else a colour
 * name or a whole number. Input that cannot be read gives 0 or a fallback value.
 */
#include "vector/graphics/kp_color.h"

#include "platform/gfx/color.h"

#include "rtl/numbers.h"
#include "rtl/text.h"

#include <algorithm>
#include <cmath>

namespace {

uint32_t Channel(TkpColor c, int shift) { return (c >> shift) & 0xFFu; }

TkpColor FromChannels(uint32_t a, uint32_t r, uint32_t g, uint32_t b) {
  return ((a & 0xFFu) << 24) | ((r & 0xFFu) << 16) | ((g & 0xFFu) << 8) | (b & 0xFFu);
}

// The classic default scheme stands in for the desktop's system colours (0x00BBGGRR).
constexpr uint32_t kSystemColors[] = {
    0xC8C8C8, 0x000000, 0xD1B499, 0xDBCDBF, 0xF0F0F0, 0xFFFFFF, 0x646464, 0x000000,
    0x000000, 0x000000, 0xB4B4B4, 0xFCF7F4, 0xABABAB, 0xFF9933, 0xFFFFFF, 0xF0F0F0,
    0xA0A0A0, 0x6D6D6D, 0x000000, 0x544E43, 0xFFFFFF, 0x696969, 0xE3E3E3, 0x000000,
    0xE1FFFF, 0x000000, 0xCC6600, 0xEAD1B9, 0xF2E4D7, 0xFF9933, 0xF0F0F0,
};

// The 0x00BBGGRR value of a Windows colour; false for an unknown system colour.
bool ResolveWinColor(TkpWinColor c, uint32_t &bgr) {
  if (c >= 0) {
    bgr = static_cast<uint32_t>(c);
    return true;
  }
  // A negative value names a system colour by its low byte: 0xFF00000F is entry 15, 0xF0F0F0.
  // Entries run from 0 to 30.
  const uint32_t index = static_cast<uint32_t>(c) & 0xFFu;
  if (index >= std::size(kSystemColors))
    return false;
  bgr = kSystemColors[index];
  return true;
}

// Alpha byte for an opacity factor: whole part of Opacity x 255, 255 from 1 on.
uint32_t AlphaFromFactor(double factor, uint32_t full) {
  if (factor >= 1)
    return full;
  // Written as a negated test so that a NaN factor also ends here and never reaches the conversion
  // to an integer.
  if (!(factor > 0))
    return 0;
  return static_cast<uint32_t>(Trunc(factor * full)) & 0xFFu;
}

float Clamp01(float v) {
  // The negated test turns NaN into 0 as well.
  if (!(v > 0))
    return 0;
  return v > 1 ? 1 : v;
}

bool ParseHexWord(std::string_view digits, uint32_t &value) {
  if (digits.empty())
    return false;
  uint64_t v = 0;
  for (char ch : digits) {
    int d;
    if (ch >= '0' && ch <= '9')
      d = ch - '0';
    else if (ch >= 'a' && ch <= 'f')
      d = ch - 'a' + 10;
    else if (ch >= 'A' && ch <= 'F')
      d = ch - 'A' + 10;
    else
      return false;
    v = v * 16 + static_cast<uint64_t>(d);
    // Testing after each digit keeps the value under 36 bits, so it cannot wrap however long the
    // text is; leading zeros do no harm.
    if (v > 0xFFFFFFFFu)
      return false;
  }
  value = static_cast<uint32_t>(v);
  return true;
}

// Cuts Source at its first comma: the part before it (empty without a comma, which leaves
// Source as it is).
WideStringView CutAtComma(WideStringView &source) {
  const size_t at = source.find(u',');
  if (at == WideStringView::npos)
    return {};
  const WideStringView part = source.substr(0, at);
  source.remove_prefix(at + 1);
  return part;
}

uint32_t ChannelFromText(WideStringView text, uint32_t fallback) {
  int32_t value;
  // A number outside a byte keeps its low eight bits and is not clamped: 300 gives 44 and -1 gives
  // 255.
  return TryStrToInt(TrimView(text), value) ? static_cast<uint32_t>(value) & 0xFFu : fallback;
}

} // namespace

TkpColor plColor(uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
  return FromChannels(a, r, g, b);
}

TkpColor plRGBtoBGR(TkpColor c) {
  // Alpha and green stay while the outer two bytes trade places, so the same call converts in both
  // directions: 0x00CC6600 becomes 0x000066CC and back.
  return (c & 0xFF00FF00u) | (Channel(c, 16)) | (Channel(c, 0) << 16);
}

TkpColor plColorFromVCL(TkpWinColor c) {
  uint32_t bgr;
  if (!ResolveWinColor(c, bgr))
    return 0;
  // The mask drops whatever a non-negative Windows colour holds above its 24 colour bits, since
  // the result is always opaque.
  return 0xFF000000u | plRGBtoBGR(bgr & 0xFFFFFFu);
}

TkpColor plCorrectColor(TkpColor c) { return c; }

TkpColor plPremultyAlpha(TkpColor c) { return plat::gfx::premultiply(c); }

TkpColor plUnpremultyAlpha(TkpColor c) { return plat::gfx::unpremultiply(c); }

TkpColor plOpacity(TkpColor c, float opacity) {
  if (opacity >= 1)
    return c;
  // Scales the alpha the colour already has and leaves its colour bytes alone: 0x80FF0000 at 0.5
  // becomes 0x40FF0000.
  return (c & 0x00FFFFFFu) | (AlphaFromFactor(opacity, Channel(c, 24)) << 24);
}

void plRGBtoHSL(TkpColor c, float &h, float &s, float &l) {
  const double r = Channel(c, 16) / 255.0, g = Channel(c, 8) / 255.0, b = Channel(c, 0) / 255.0;
  const double mx = std::max({r, g, b}), mn = std::min({r, g, b});
  const double lightness = (mx + mn) / 2;
  l = static_cast<float>(lightness);
  // Greys leave here because delta is 0 and the hue below would divide by it; for black and white
  // the saturation would too.
  if (mx == mn) {
    h = 0;
    s = 0;
    return;
  }
  const double delta = mx - mn;
  // The divisor is the largest spread possible at this lightness, which keeps saturation within 0
  // to 1.
  s = static_cast<float>(lightness <= 0.5 ? delta / (mx + mn) : delta / (2 - mx - mn));
  double hue;
  // Hue is counted in sixths of the circle from the strongest channel: red at 0, green at 2, blue
  // at 4. Reds leaning to blue come out negative and gain a full turn below: 0xFF0080 gives about
  // -0.5, then -0.084, then 0.916.
  if (mx == r)
    hue = (g - b) / delta;
  else if (mx == g)
    hue = (b - r) / delta + 2;
  else
    hue = (r - g) / delta + 4;
  hue /= 6;
  if (hue < 0)
    hue += 1;
  h = static_cast<float>(hue);
}

TkpColor plHSLtoRGB(float h, float s, float l) {
  double r, g, b;
  if (s == 0) {
    r = g = b = l;
  } else {
    const double q = l < 0.5 ? l * (1.0 + s) : l + s - static_cast<double>(l) * s;
    const double p = 2.0 * l - q;
    // P is the weakest channel level and q the strongest; f gives the level at a place on the hue
    // circle, and the channels read it a third of a turn apart. For hue 0, saturation 1 and
    // lightness 0.5, q is 1 and p is 0, so red reads q and the others p. One turn of correction is
    // enough for hues from 0 to 1.
    auto f = [p, q](double t) {
      if (t < 0)
        t += 1;
      if (t > 1)
        t -= 1;
      if (t < 1.0 / 6)
        return p + (q - p) * 6 * t;
      if (t < 0.5)
        return q;
      if (t < 2.0 / 3)
        return p + (q - p) * (2.0 / 3 - t) * 6;
      return p;
    };
    r = f(h + 1.0 / 3);
    g = f(h);
    b = f(h - 1.0 / 3);
  }
  auto byte = [](double v) {
    return static_cast<uint32_t>(std::clamp<int64_t>(Round(v * 255), 0, 255));
  };
  return FromChannels(255, byte(r), byte(g), byte(b));
}

TkpColor plChangeHSL(TkpColor c, float dh, float ds, float dl) {
  float h, s, l;
  plRGBtoHSL(c, h, s, l);
  // The hue stops at the ends and does not go round: 0.9 plus 0.2 gives 1, which is red just like
  // 0.
  const TkpColor rgb = plHSLtoRGB(Clamp01(h + dh), Clamp01(s + ds), Clamp01(l + dl));
  // The conversion from HSL returns an opaque colour, so the alpha is taken from the source again.
  return (rgb & 0x00FFFFFFu) | (c & 0xFF000000u);
}

TkpColor plInterpolateColor(TkpColor c1, TkpColor c2, float t) {
  TkpColor out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    const int from = static_cast<int>(Channel(c1, shift));
    const int to = static_cast<int>(Channel(c2, shift));
    // The step loses its fraction towards zero, so the result leans to the first colour: at 0.25,
    // 0 to 10 gives 2 and 10 to 0 gives 8. At 1 it is exactly the second colour.
    const int64_t step = Trunc(static_cast<double>(to - from) * t);
    out |= (static_cast<uint32_t>(from + step) & 0xFFu) << shift;
  }
  return out;
}

TkpColor plAppendColor(TkpColor c1, TkpColor c2) {
  TkpColor out = 0;
  // Each byte, alpha included, stops at 255, so no carry spills into the next channel.
  for (int shift = 0; shift < 32; shift += 8)
    out |= std::min(Channel(c1, shift) + Channel(c2, shift), 255u) << shift;
  return out;
}

TkpColor plSubtractColor(TkpColor c1, TkpColor c2) {
  TkpColor out = 0;
  // Each byte wraps by itself without borrowing from its neighbour: 0x10 less 0x20 gives 0xF0.
  // Alpha is subtracted too, so two opaque colours leave 0 there.
  for (int shift = 0; shift < 32; shift += 8)
    out |= ((Channel(c1, shift) - Channel(c2, shift)) & 0xFFu) << shift;
  return out;
}

TkpColor plColor2(TkpWinColor c, float alpha) {
  uint32_t bgr;
  if (!ResolveWinColor(c, bgr))
    return 0;
  return (AlphaFromFactor(alpha, 255) << 24) | plRGBtoBGR(bgr & 0xFFFFFFu);
}

TkpColor plColor2Color(TkpColor c) { return c & 0x00FFFFFFu; }

TkpWinColor gpColor2Color3(TkpColor c) {
  return static_cast<TkpWinColor>(plRGBtoBGR(c) & 0x00FFFFFFu);
}

uint32_t plColor2Alpha(TkpColor c) { return Channel(c, 24); }

std::string plColorToStr(TkpColor c) { return "#" + IntToHex(c, 8); }

std::string plColorStr(TkpWinColor c, float alpha) { return plColorToStr(plColor2(c, alpha)); }

TkpColor plStrToColor(std::string_view text) {
  // The comma is looked for first, so the fallback passed here is never what comes back.
  if (text.find(',') != std::string_view::npos)
    return RGBAStrToTkpColor(Utf8ToWide(text), 0xFF000000u);
  if (!text.empty() && text.front() == '#') {
    uint32_t value;
    // The digits are read as one number, so alpha is present only when eight are given: #FF0000
    // has alpha 0.
    return ParseHexWord(text.substr(1), value) ? value : 0;
  }
  // A name's value is itself colour text and is read by the same function, so it must not lead
  // back to its own name.
  for (const TkpColorIdent &ident : ColorIdents())
    if (SameText(text, ident.Name))
      return plStrToColor(ident.Value);
  int64_t value;
  // The range admits both the signed and the unsigned spelling of a word: -1 and 4294967295 both
  // give 0xFFFFFFFF.
  if (!TryStrToInt64(text, value) || value < INT32_MIN || value > UINT32_MAX)
    return 0;
  return static_cast<TkpColor>(value);
}

std::string plColor2RGBAStr(TkpColor c) {
  // Alpha goes last, the order RGBAStrToTkpColor reads, so the text converts back to the same
  // colour.
  return IntToStr(Channel(c, 16)) + "," + IntToStr(Channel(c, 8)) + "," + IntToStr(Channel(c, 0)) +
         "," + IntToStr(Channel(c, 24));
}

std::string plColorToStr2(TkpColor c) { return plColor2RGBAStr(c); }

float plColorOpacity(TkpColor c) { return static_cast<float>(Channel(c, 24)) / 255.0f; }

TkpColor RGBAStrToTkpColor(WideStringView text, TkpColor fallback) {
  if (text.find(u',') == WideStringView::npos)
    return fallback;
  WideStringView rest = text;
  const WideStringView r = CutAtComma(rest);
  const WideStringView g = CutAtComma(rest);
  WideStringView b = rest, a;
  const size_t third = rest.find(u',');
  if (third != WideStringView::npos) {
    b = rest.substr(0, third);
    a = rest.substr(third + 1);
    // Anything after a fourth comma is ignored: in 1,2,3,4,5 alpha is 4.
    a = a.substr(0, a.find(u','));
  }
  // A missing or unreadable alpha means opaque, while an unreadable colour channel counts as 0:
  // 10,x,30 gives red 10, green 0, blue 30 and alpha 255.
  const uint32_t alpha = third == WideStringView::npos ? 255 : ChannelFromText(a, 255);
  return FromChannels(alpha, ChannelFromText(r, 0), ChannelFromText(g, 0), ChannelFromText(b, 0));
}
