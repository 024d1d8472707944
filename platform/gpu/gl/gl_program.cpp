/*
 * Builds the GLSL programs that do the device's transforms, lighting, texture stage and alpha
 * test, plus one that copies a picture. A ProgramKey becomes a block of defines put before fixed
 * sources; both shaders are compiled and linked, and the uniform locations are stored for the code
 * that loads state. The key also packs into a number by which finished variants can be looked up.
 * A context must be current, and a successful build leaves the new program active. The program
 * objects are not deleted here and pass to the caller.
 */
#include "platform/gpu/gl/gl_program.h"

#include <string>
#include <utility>

namespace plat::gpu::gl {
namespace {

// Matrices are loaded as given (rows of row-vector matrices); GLSL reads them as columns, so
// "M * v" computes the row product v · M of the 3D engine.
// Sources follow a "#version" line and the key's "#define"s.
constexpr const char *kVertexShader = R"(
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec4 a_color;
layout(location = 3) in vec2 a_uv;

uniform mat4 u_world_view_projection;
uniform mat4 u_world_view;
uniform mat4 u_normal_matrix;
uniform mat4 u_texture_matrix;
uniform vec2 u_pixel_offset;
uniform int u_light_count;
uniform vec4 u_ambient;
uniform vec4 u_material[3];   // diffuse, ambient, emissive
// Per light, in view space: diffuse; ambient; position (w: 1 point, 2 spot, 3 directional);
// direction (w: range); attenuation 0, 1, 2 (w: falloff); cos(theta / 2), cos(phi / 2).
uniform vec4 u_lights[48];

out vec4 v_color;
flat out vec4 v_flat_color;
out vec2 v_uv;

vec4 lit_color() {
  vec3 p = (u_world_view * vec4(a_position, 1.0)).xyz;
  vec3 n = (u_normal_matrix * vec4(a_normal, 0.0)).xyz;
  float nn = dot(n, n);
  if (nn < 1e-30)
    n = vec3(0.0); // no diffuse term, and no NaN from normalizing
  else if (NORMALIZE != 0)
    n *= inversesqrt(nn);
  vec3 ambient = vec3(0.0), diffuse = vec3(0.0);
  for (int i = 0; i < u_light_count; ++i) {
    vec4 position = u_lights[6 * i + 2], direction = u_lights[6 * i + 3];
    vec4 attenuation = u_lights[6 * i + 4], spot = u_lights[6 * i + 5];
    vec3 l;
    float f = 1.0;
    if (position.w == 3.0) {
      l = -direction.xyz;
    } else {
      vec3 d = position.xyz - p;
      float dist = length(d);
      if (dist > direction.w)
        continue;
      l = dist > 1e-6 ? d / dist : vec3(0.0);
      // Capped, so a light at the vertex gives a bright but finite colour.
      f = 1.0 / max(attenuation.x + (attenuation.y + attenuation.z * dist) * dist, 1e-6);
      if (position.w == 2.0) {
        float rho = dot(-l, direction.xyz);
        if (rho <= spot.y)
          f = 0.0;
        else if (rho <= spot.x)
          f *= pow((rho - spot.y) / (spot.x - spot.y), attenuation.w);
      }
    }
    ambient += u_lights[6 * i + 1].rgb * f;
    diffuse += u_lights[6 * i].rgb * (max(dot(n, l), 0.0) * f);
  }
  vec4 md = DIFFUSE_FROM_VERTEX != 0 ? a_color : u_material[0];
  vec4 ma = AMBIENT_FROM_VERTEX != 0 ? a_color : u_material[1];
  vec4 me = EMISSIVE_FROM_VERTEX != 0 ? a_color : u_material[2];
  return clamp(vec4(ma.rgb * (u_ambient.rgb + ambient) + md.rgb * diffuse + me.rgb, md.a), 0.0,
               1.0);
}

void main() {
  vec4 clip = u_world_view_projection * vec4(a_position, 1.0);
  // Pixel centres lie on whole coordinates here, half a pixel left of and above GL's; projected
  // depth runs 0..w here and -w..w in GL.
  clip.xy += u_pixel_offset * clip.w;
  clip.z = 2.0 * clip.z - clip.w;
  gl_Position = clip;
  v_uv = TEXTURE_TRANSFORM != 0 ? (u_texture_matrix * vec4(a_uv, 1.0, 0.0)).xy : a_uv;
  vec4 color = LIGHTING != 0 ? lit_color() : a_color;
  v_color = color;
  v_flat_color = color;
}
)";

// Runs one texture stage and the alpha test. Without a texture the texel is opaque white, so
// modulating by it leaves the diffuse colour as it is; operations other than the three named pass
// diffuse through. For a premultiplied texel of 0.5 in all channels and a diffuse colour of (1, 0,
// 0, 0.5), modulating gives red 0.25 and, if alpha modulates too, alpha 0.25: full red,
// premultiplied.
constexpr const char *kFragmentShader = R"(
in vec4 v_color;
flat in vec4 v_flat_color;
in vec2 v_uv;

uniform sampler2D u_texture;
uniform int u_alpha_ref; // 0..255

out vec4 o_color;

const int kSelectArg1 = 2, kSelectArg2 = 3, kModulate = 4, kTexture = 2;

vec3 color_arg(int arg, vec3 d, vec3 t) { return arg == kTexture ? t : d; }
float alpha_arg(int arg, float d, float t) { return arg == kTexture ? t : d; }

bool alpha_passes(float alpha) {
  float a = floor(alpha * 255.0 + 0.5), ref = float(u_alpha_ref);
  switch (ALPHA_FUNC) {
  case 1: return false;
  case 2: return a < ref;
  case 3: return a == ref;
  case 4: return a <= ref;
  case 5: return a > ref;
  case 6: return a != ref;
  case 7: return a >= ref;
  default: return true;
  }
}

void main() {
  vec4 d = FLAT != 0 ? v_flat_color : v_color;
  vec4 t = TEXTURE != 0 ? texture(u_texture, v_uv) : vec4(1.0);
  vec3 rgb;
  if (COLOR_OP == kSelectArg1)
    rgb = color_arg(COLOR_ARG1, d.rgb, t.rgb);
  else if (COLOR_OP == kSelectArg2)
    rgb = color_arg(COLOR_ARG2, d.rgb, t.rgb);
  else if (COLOR_OP == kModulate) {
    // A premultiplied texel modulated by a straight colour: tex · (d.rgb · d.a, d.a).
    vec3 dm = TEXTURE == 2 ? d.rgb * d.a : d.rgb;
    rgb = color_arg(COLOR_ARG1, dm, t.rgb) * color_arg(COLOR_ARG2, dm, t.rgb);
  } else
    rgb = d.rgb;
  float a;
  if (ALPHA_OP == kSelectArg1)
    a = alpha_arg(ALPHA_ARG1, d.a, t.a);
  else if (ALPHA_OP == kSelectArg2)
    a = alpha_arg(ALPHA_ARG2, d.a, t.a);
  else if (ALPHA_OP == kModulate)
    a = alpha_arg(ALPHA_ARG1, d.a, t.a) * alpha_arg(ALPHA_ARG2, d.a, t.a);
  else
    a = d.a;
  if (!alpha_passes(a))
    discard; // so it writes neither colour nor depth
  o_color = vec4(rgb, a);
}
)";

// A picture (top row first) copied pixel for pixel onto the whole current target.
constexpr const char *kCopyVertexShader = R"(
void main() {
  vec2 corner = vec2(float(gl_VertexID & 1), float(gl_VertexID >> 1));
  gl_Position = vec4(corner * 2.0 - 1.0, 0.0, 1.0);
}
)";

// GL counts target rows from the bottom and the picture has its top row first, so the row is
// turned over: with a height of 4, target row 0 reads source row 3. texelFetch takes whole texel
// positions and does no filtering, so the copy is exact.
constexpr const char *kCopyFragmentShader = R"(
uniform sampler2D u_source;
uniform int u_height;
out vec4 o_color;
void main() {
  ivec2 p = ivec2(gl_FragCoord.xy);
  o_color = texelFetch(u_source, ivec2(p.x, u_height - 1 - p.y), 0);
}
)";

// Returns 0 on failure, with the shader object already released; a nonzero result belongs to the
// caller.
GLuint Compile(GLenum type, const char *source) {
  const GLuint shader = glCreateShader(type);
  if (!shader)
    return 0;
  glShaderSource(shader, 1, &source, nullptr);
  glCompileShader(shader);
  GLint ok = GL_FALSE;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    glDeleteShader(shader);
    return 0;
  }
  return shader;
}

// Compiles both stages and links them, returning 0 if any step fails. Both compiles are always
// tried, so either shader may exist without the other.
GLuint Link(const std::string &vertex, const std::string &fragment) {
  const GLuint vs = Compile(GL_VERTEX_SHADER, vertex.c_str());
  const GLuint fs = Compile(GL_FRAGMENT_SHADER, fragment.c_str());
  GLuint program = 0;
  // The program is created only once both shaders exist, so a failed compile leaves it at 0.
  if (vs && fs && (program = glCreateProgram()) != 0) {
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    GLint ok = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
      glDeleteProgram(program);
      program = 0;
    }
  }
  // Deleting a shader still attached to a program just marks it, and it goes when the program
  // does. The shaders are therefore released here after success and failure alike.
  if (vs)
    glDeleteShader(vs);
  if (fs)
    glDeleteShader(fs);
  return program;
}

// The key as constants: the compiler folds every branch on them away.
std::string Header(const ProgramKey &key) {
  const std::pair<const char *, int> defines[] = {
      {"LIGHTING", key.lighting},
      {"NORMALIZE", key.normalize},
      {"TEXTURE_TRANSFORM", key.texture_transform},
      {"DIFFUSE_FROM_VERTEX", key.diffuse_from_vertex},
      {"AMBIENT_FROM_VERTEX", key.ambient_from_vertex},
      {"EMISSIVE_FROM_VERTEX", key.emissive_from_vertex},
      {"TEXTURE", key.texture},
      {"FLAT", key.flat},
      {"ALPHA_FUNC", key.alpha_func},
      {"COLOR_OP", key.color_op},
      {"COLOR_ARG1", key.color_arg1},
      {"COLOR_ARG2", key.color_arg2},
      {"ALPHA_OP", key.alpha_op},
      {"ALPHA_ARG1", key.alpha_arg1},
      {"ALPHA_ARG2", key.alpha_arg2},
  };
  // GLSL requires the version before any other code, so it leads and the sources themselves carry
  // none. Every name is defined in every variant, since the sources use them in ordinary
  // conditions that must compile even where the feature is off.
  std::string out = "#version 330 core\n";
  for (const auto &[name, value] : defines)
    out += "#define " + std::string(name) + " " + std::to_string(value) + "\n";
  return out;
}

} // namespace

// Lays the fields side by side from the lowest bit, 27 bits in all. Lighting sits at bit 0 and
// texture at bits 6 and 7, so those two at 1 and the rest at 0 give 65. The top five bits stay 0,
// so no key equals the UINT32_MAX that marks "none yet" in the device.
uint32_t ProgramKey::packed() const {
  uint32_t k = 0;
  int shift = 0;
  auto put = [&](uint32_t value, int bits) {
    // A value too wide for its field is cut to its low bits and would share a number with another
    // key, so a field has to grow along with its range.
    k |= (value & ((1u << bits) - 1)) << shift;
    shift += bits;
  };
  put(lighting, 1);
  put(normalize, 1);
  put(texture_transform, 1);
  put(diffuse_from_vertex, 1);
  put(ambient_from_vertex, 1);
  put(emissive_from_vertex, 1);
  put(texture, 2);
  put(flat, 1);
  put(alpha_func, 4);
  put(color_op, 3);
  put(color_arg1, 2);
  put(color_arg2, 2);
  put(alpha_op, 3);
  put(alpha_arg1, 2);
  put(alpha_arg2, 2);
  return k;
}

// On failure the program is 0 and the locations are left unset.
bool build_main_program(const ProgramKey &key, MainProgram &out) {
  const std::string header = Header(key);
  out.program = Link(header + kVertexShader, header + kFragmentShader);
  if (!out.program)
    return false;
  const GLuint p = out.program;
  // Each location is looked up by name and is -1 where this variant does not use the uniform, as
  // with the lights when lighting is off.
  out.world_view_projection = glGetUniformLocation(p, "u_world_view_projection");
  out.world_view = glGetUniformLocation(p, "u_world_view");
  out.normal_matrix = glGetUniformLocation(p, "u_normal_matrix");
  out.texture_matrix = glGetUniformLocation(p, "u_texture_matrix");
  out.pixel_offset = glGetUniformLocation(p, "u_pixel_offset");
  out.light_count = glGetUniformLocation(p, "u_light_count");
  out.ambient = glGetUniformLocation(p, "u_ambient");
  out.material = glGetUniformLocation(p, "u_material");
  out.lights = glGetUniformLocation(p, "u_lights");
  out.alpha_ref = glGetUniformLocation(p, "u_alpha_ref");
  // glUniform needs the program active. The texture unit never changes, so setting it once per
  // program is enough.
  glUseProgram(p);
  glUniform1i(glGetUniformLocation(p, "u_texture"), 0);
  return true;
}

// The program takes no vertex attributes: vertex numbers 0 to 3 give the corners of the target in
// triangle strip order. The source unit is fixed at 0 here, while the height has to be set for the
// picture being copied.
bool build_copy_program(CopyProgram &out) {
  out.program = Link(std::string("#version 330 core\n") + kCopyVertexShader,
                     std::string("#version 330 core\n") + kCopyFragmentShader);
  if (!out.program)
    return false;
  out.source = glGetUniformLocation(out.program, "u_source");
  out.height = glGetUniformLocation(out.program, "u_height");
  glUseProgram(out.program);
  glUniform1i(out.source, 0);
  return true;
}

} // namespace plat::gpu::gl
