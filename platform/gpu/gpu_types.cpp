/*
 * Does the matrix product, checks and colour unpacking for the GPU device, and turns its state
 * enumerations into printable names. The name functions use the enumeration value as an index into
 * a table, so each table must keep the order of its enumeration in the header. A value past the
 * end yields "?" instead of a read outside the table.
 */
#include "platform/gpu/gpu_types.h"

#include <cmath>
#include <iterator>

namespace plat::gpu {

bool Matrix::finite() const {
  for (const auto &row : m)
    for (float v : row)
      if (!std::isfinite(v))
        return false;
  return true;
}

// Row i of a times column j of b. With a moving by 1 along x and b scaling by 2, the last row
// becomes (2, 0, 0, 1): the move is scaled too, because a is applied first.
Matrix operator*(const Matrix &a, const Matrix &b) {
  Matrix r;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      r.m[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j] +
                  a.m[i][3] * b.m[3][j];
  return r;
}

// The top byte needs no mask, as the unsigned shift leaves just its 8 bits. 0x80FF0000 gives r 1,
// g and b 0, and a 128/255, about 0.5.
ColorValue color_from_argb(uint32_t argb) {
  return {static_cast<float>((argb >> 16) & 0xFF) / 255.0f,
          static_cast<float>((argb >> 8) & 0xFF) / 255.0f, static_cast<float>(argb & 0xFF) / 255.0f,
          static_cast<float>(argb >> 24) / 255.0f};
}

const char *render_state_name(RenderState state) {
  // The fixed length makes a surplus name a compile error, but a missing one would leave a null
  // pointer at the end, so a new state needs its name here at the same position.
  static constexpr const char *kNames[kRenderStateCount] = {
      "LIGHTING",
      "AMBIENT",
      "ZENABLE",
      "ZFUNC",
      "ZWRITEENABLE",
      "CULLMODE",
      "FILLMODE",
      "SHADEMODE",
      "ALPHABLENDENABLE",
      "SRCBLEND",
      "DESTBLEND",
      "SEPARATEALPHABLENDENABLE",
      "SRCBLENDALPHA",
      "DESTBLENDALPHA",
      "ALPHATESTENABLE",
      "ALPHAFUNC",
      "ALPHAREF",
      "STENCILENABLE",
      "STENCILFUNC",
      "STENCILREF",
      "STENCILMASK",
      "STENCILWRITEMASK",
      "STENCILPASS",
      "STENCILFAIL",
      "STENCILZFAIL",
      "COLORWRITEENABLE",
      "NORMALIZENORMALS",
      "COLORVERTEX",
      "DIFFUSEMATERIALSOURCE",
      "AMBIENTMATERIALSOURCE",
      "SPECULARMATERIALSOURCE",
      "EMISSIVEMATERIALSOURCE",
      "SPECULARENABLE",
      "CLIPPING",
      "CLIPPLANEENABLE",
      "FOGENABLE",
  };
  // Count itself equals the table's length and so also gives "?".
  const auto i = static_cast<size_t>(state);
  return i < std::size(kNames) ? kNames[i] : "?";
}

const char *stage_state_name(StageState state) {
  static constexpr const char *kNames[kStageStateCount] = {"COLOROP",
                                                           "COLORARG1",
                                                           "COLORARG2",
                                                           "ALPHAOP",
                                                           "ALPHAARG1",
                                                           "ALPHAARG2",
                                                           "TEXTURETRANSFORMFLAGS"};
  const auto i = static_cast<size_t>(state);
  return i < std::size(kNames) ? kNames[i] : "?";
}

const char *sampler_state_name(SamplerState state) {
  static constexpr const char *kNames[kSamplerStateCount] = {"MAGFILTER", "MINFILTER", "MIPFILTER",
                                                             "ADDRESSU", "ADDRESSV"};
  const auto i = static_cast<size_t>(state);
  return i < std::size(kNames) ? kNames[i] : "?";
}

const char *transform_name(TransformKind kind) {
  static constexpr const char *kNames[kTransformCount] = {"WORLD", "VIEW", "PROJECTION",
                                                          "TEXTURE0"};
  const auto i = static_cast<size_t>(kind);
  return i < std::size(kNames) ? kNames[i] : "?";
}

} // namespace plat::gpu
