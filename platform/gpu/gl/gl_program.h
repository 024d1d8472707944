#pragma once
// The shaders of the GL back end: the fixed-function pipeline of the device (transforms,
// per-vertex lighting in view space, texture stage 0, alpha test) and a copy of a picture onto
// the current target. Included only under platform/gpu/gl/.
//
// The pipeline is compiled in variants, one per combination of the states that choose its code
// paths (ProgramKey), so that no vertex or fragment pays for a branch on a uniform.

#include <epoxy/gl.h>

#include <cstdint>

namespace plat::gpu::gl {

// Attribute locations of the 36-byte vertex.
enum Attribute : GLuint { kPosition = 0, kNormal = 1, kColor = 2, kTexCoord = 3 };

// Layout of the light array: six vec4 per light.
constexpr int kLightVec4s = 6;

struct ProgramKey {
  bool lighting = false, normalize = false, texture_transform = false;
  // Lit colours taken from the vertex colour instead of the material.
  bool diffuse_from_vertex = false, ambient_from_vertex = false, emissive_from_vertex = false;
  uint8_t texture = 0; // 0 none, 1 straight, 2 premultiplied
  bool flat = false;
  uint8_t alpha_func = 8; // a Compare value; 8 (always) for no alpha test
  // Texture stage 0: TextureOp and TextureArg values.
  uint8_t color_op = 4, color_arg1 = 2, color_arg2 = 1, alpha_op = 2, alpha_arg1 = 2,
          alpha_arg2 = 1;

  uint32_t packed() const;
};

struct MainProgram {
  GLuint program = 0;
  GLint world_view_projection = -1, world_view = -1, normal_matrix = -1, texture_matrix = -1;
  GLint pixel_offset = -1, light_count = -1, ambient = -1, material = -1, lights = -1;
  GLint alpha_ref = -1;
};
// False when the driver cannot compile or link it.
bool build_main_program(const ProgramKey &key, MainProgram &out);

struct CopyProgram {
  GLuint program = 0;
  GLint source = -1, height = -1;
};
bool build_copy_program(CopyProgram &out);

} // namespace plat::gpu::gl
