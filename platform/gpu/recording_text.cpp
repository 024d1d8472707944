// Records as text: one line each, names as the states are called, numbers in their shortest
// form.

#include "platform/gpu/recording_device.h"

#include <charconv>
#include <cstdio>

namespace plat::gpu {
namespace {

std::string Num(float value) {
  char text[32];
  const auto result = std::to_chars(text, text + sizeof text, value);
  return std::string(text, result.ptr);
}

std::string Hex(uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "%08X", value);
  return text;
}

std::string Id(uint32_t value) { return std::to_string(value); }

std::string Triple(float x, float y, float z) {
  return "(" + Num(x) + " " + Num(y) + " " + Num(z) + ")";
}

std::string Color(const ColorValue &c) {
  return "(" + Num(c.r) + " " + Num(c.g) + " " + Num(c.b) + " " + Num(c.a) + ")";
}

std::string Size(IntSize size) {
  return std::to_string(size.width) + "x" + std::to_string(size.height);
}

struct Text {
  std::string operator()(const CreateDeviceRecord &r) const {
    return std::string("device ") + (r.kind == DeviceKind::Extended ? "EXTENDED " : "PLAIN ") +
           Size(r.size) + " samples " + std::to_string(r.samples) +
           (r.window ? " window" : " offscreen");
  }
  std::string operator()(const ResetRecord &r) const {
    return "reset " + Size(r.size) + " samples " + std::to_string(r.samples);
  }
  std::string operator()(const RenderStateRecord &r) const {
    return std::string("render_state ") + render_state_name(r.state) + " " +
           render_state_value_text(r.state, r.value);
  }
  std::string operator()(const TransformRecord &r) const {
    std::string out = std::string("transform ") + transform_name(r.kind) + " [";
    for (int i = 0; i < 4; ++i) {
      for (int j = 0; j < 4; ++j)
        out += (j ? " " : "") + Num(r.matrix.m[i][j]);
      out += i < 3 ? "; " : "]";
    }
    return out;
  }
  std::string operator()(const StageStateRecord &r) const {
    return std::string("stage_state ") + stage_state_name(r.state) + " " +
           stage_state_value_text(r.state, r.value);
  }
  std::string operator()(const SamplerStateRecord &r) const {
    return std::string("sampler_state ") + sampler_state_name(r.state) + " " +
           sampler_state_value_text(r.state, r.value);
  }
  std::string operator()(const LightRecord &r) const {
    const Light &l = r.light;
    static constexpr const char *kTypes[] = {"?", "POINT", "SPOT", "DIRECTIONAL"};
    const auto type = static_cast<size_t>(l.type);
    return "light " + std::to_string(r.index) + " " + (type < 4 ? kTypes[type] : "?") +
           " diffuse " + Color(l.diffuse) + " ambient " + Color(l.ambient) + " position " +
           Triple(l.position.x, l.position.y, l.position.z) + " direction " +
           Triple(l.direction.x, l.direction.y, l.direction.z) + " range " + Num(l.range) +
           " attenuation " + Triple(l.attenuation0, l.attenuation1, l.attenuation2) + " theta " +
           Num(l.theta) + " phi " + Num(l.phi) + " falloff " + Num(l.falloff);
  }
  std::string operator()(const LightEnableRecord &r) const {
    return "light_enable " + std::to_string(r.index) + (r.on ? " TRUE" : " FALSE");
  }
  std::string operator()(const MaterialRecord &r) const {
    return "material diffuse " + Color(r.material.diffuse) + " ambient " +
           Color(r.material.ambient) + " emissive " + Color(r.material.emissive);
  }
  std::string operator()(const SetTextureRecord &r) const {
    return "texture " + Id(r.texture.value);
  }
  std::string operator()(const StreamsRecord &r) const {
    return "streams " + Id(r.vertices.value) + " " + Id(r.indices.value);
  }
  std::string operator()(const StateBlockRecord &r) const {
    static constexpr const char *kEvents[] = {"BEGIN", "END", "APPLY", "RELEASE"};
    std::string out = std::string("state_block ") + kEvents[static_cast<size_t>(r.event) & 3];
    if (r.block)
      out += " " + Id(r.block.value);
    return out;
  }
  std::string operator()(const CreateTextureRecord &r) const {
    return "create_texture " + Id(r.texture.value) + " " + Size(r.size) +
           (r.alpha == Alpha::Premultiplied ? " PREMULTIPLIED" : " STRAIGHT");
  }
  std::string operator()(const WriteTextureRecord &r) const {
    return "write_texture " + Id(r.texture.value) + " [" + std::to_string(r.area.left) + " " +
           std::to_string(r.area.top) + " " + std::to_string(r.area.right) + " " +
           std::to_string(r.area.bottom) + "]";
  }
  std::string operator()(const ReleaseTextureRecord &r) const {
    return "release_texture " + Id(r.texture.value);
  }
  std::string operator()(const CreateBufferRecord &r) const {
    return "create_buffer " + Id(r.buffer.value) +
           (r.kind == BufferKind::Vertex ? " VERTEX " : " INDEX ") + std::to_string(r.bytes);
  }
  std::string operator()(const LockRecord &r) const {
    return "lock " + Id(r.buffer.value) + " offset " + std::to_string(r.offset) + " bytes " +
           std::to_string(r.bytes) + (r.mode == LockMode::Discard ? " DISCARD" : " APPEND");
  }
  std::string operator()(const ReleaseBufferRecord &r) const {
    return "release_buffer " + Id(r.buffer.value);
  }
  std::string operator()(const CreateTargetRecord &r) const {
    return "create_target " + Id(r.target.value) + " " + Size(r.size) + " samples " +
           std::to_string(r.samples);
  }
  std::string operator()(const SetTargetRecord &r) const {
    return "set_target " + Id(r.target.value);
  }
  std::string operator()(const ReleaseTargetRecord &r) const {
    return "release_target " + Id(r.target.value);
  }
  std::string operator()(const ClearRecord &r) const {
    std::string flags;
    for (auto [flag, name] :
         {std::pair{ClearFlags::Color, "COLOR"}, std::pair{ClearFlags::Depth, "DEPTH"},
          std::pair{ClearFlags::Stencil, "STENCIL"}})
      if (HasFlag(r.flags, flag))
        flags += (flags.empty() ? "" : "|") + std::string(name);
    return "clear " + flags + " " + Hex(r.color) + " depth " + Num(r.depth) + " stencil " +
           std::to_string(r.stencil);
  }
  std::string operator()(const DrawRecord &r) const {
    std::string out =
        std::string("draw ") + (r.primitive == Primitive::LineList ? "LINELIST" : "TRIANGLELIST") +
        " base " + std::to_string(r.base_vertex) + " min " + std::to_string(r.min_index) +
        " vertices " + std::to_string(r.vertex_count) + " start " + std::to_string(r.start_index) +
        " primitives " + std::to_string(r.primitive_count);
    for (const Vertex &v : r.vertices)
      out += "\n  v " + Triple(v.x, v.y, v.z) + " n " + Triple(v.nx, v.ny, v.nz) + " " +
             Hex(v.color) + " uv (" + Num(v.u) + " " + Num(v.v) + ")";
    out += "\n  i";
    for (uint16_t i : r.indices)
      out += " " + std::to_string(i);
    return out;
  }
  std::string operator()(const ReadBackRecord &r) const {
    return "read_back " + Id(r.target.value);
  }
  std::string operator()(const WriteTargetRecord &r) const {
    return "write_target " + Id(r.target.value);
  }
  std::string operator()(const PresentRecord &) const { return "present"; }
};

} // namespace

std::string record_text(const Record &record) { return std::visit(Text{}, record); }

} // namespace plat::gpu
