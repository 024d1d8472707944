/*
 * Reads a Windows shell link from raw bytes and works out its target path and settings.
 * parse_shell_link walks the data in file order with one offset p: header, item list, link info,
 * strings, extra blocks. The header's flags say which of the middle parts exist, and p must
 * advance by each part's full length or the next one is read from the wrong place. The item list,
 * link info and environment block each may offer a path, and the target is chosen among them at
 * the end. Out is assigned only after the whole file has parsed.
 */
#include "platform/desktop/shell_link.h"

#include "rtl/file_stream.h"

#include <cstring>
#include <optional>

namespace plat {
namespace {

constexpr uint32_t kHeaderSize = 0x4C;
constexpr uint8_t kLinkClsid[16] = {0x01, 0x14, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00,
                                    0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46};

// Bits of the flags field at offset 20. Other bits are passed on in link_flags but have no effect
// on parsing here.
enum LinkFlag : uint32_t {
  HasLinkTargetIDList = 0x1,
  HasLinkInfo = 0x2,
  HasName = 0x4,
  HasRelativePath = 0x8,
  HasWorkingDir = 0x10,
  HasArguments = 0x20,
  HasIconLocation = 0x40,
  IsUnicode = 0x80,
  ForceNoLinkInfo = 0x100,
  HasExpString = 0x200,
};

constexpr uint32_t kEnvironmentBlock = 0xA0000001;
constexpr uint32_t kFileEntryExtension = 0xBEEF0004;

// A window on the file's bytes; every read is checked and a failed read leaves it failed.
class Bytes {
public:
  explicit Bytes(std::string_view data) : m_data(data) {}

  size_t size() const { return m_data.size(); }
  // Written as a subtraction so that a huge count cannot overflow offset + count. With 10 bytes,
  // offset 8 and count 3 the test is 3 <= 2, which fails.
  bool has(size_t offset, size_t count) const {
    return offset <= m_data.size() && count <= m_data.size() - offset;
  }
  std::optional<uint16_t> u16(size_t offset) const {
    if (!has(offset, 2))
      return std::nullopt;
    return static_cast<uint16_t>(byte(offset) | byte(offset + 1) << 8);
  }
  std::optional<uint32_t> u32(size_t offset) const {
    if (!has(offset, 4))
      return std::nullopt;
    return static_cast<uint32_t>(byte(offset)) | static_cast<uint32_t>(byte(offset + 1)) << 8 |
           static_cast<uint32_t>(byte(offset + 2)) << 16 |
           static_cast<uint32_t>(byte(offset + 3)) << 24;
  }
  // Callers check with has() first: substr throws when the offset lies past the end and silently
  // shortens a count that is too large.
  std::string_view slice(size_t offset, size_t count) const { return m_data.substr(offset, count); }
  Bytes sub(size_t offset, size_t count) const { return Bytes(slice(offset, count)); }
  // Does no check of its own; the offset must already be known to lie inside the data.
  uint8_t byte(size_t offset) const { return static_cast<uint8_t>(m_data[offset]); }

  // A zero-terminated 8-bit text starting at Offset; nullopt when no terminator follows.
  std::optional<std::string_view> cstr(size_t offset) const {
    if (offset >= m_data.size())
      return std::nullopt;
    const size_t end = m_data.find('\0', offset);
    if (end == std::string_view::npos)
      return std::nullopt;
    return m_data.substr(offset, end - offset);
  }
  // A zero-terminated UTF-16LE text starting at Offset.
  std::optional<WideString> wcstr(size_t offset) const {
    WideString out;
    // Stops with nullopt when the window ends before a zero unit, so the text cannot run on into
    // the next structure.
    for (size_t p = offset; has(p, 2); p += 2) {
      const char16_t c = static_cast<char16_t>(byte(p) | byte(p + 1) << 8);
      if (c == 0)
        return out;
      out.push_back(c);
    }
    return std::nullopt;
  }

private:
  std::string_view m_data;
};

// 8-bit texts in shortcuts are in the writer's code page: UTF-8 when they are valid UTF-8,
// else read as Latin-1, which never fails.
WideString Decode8(std::string_view bytes) {
  WideString wide = Utf8ToWide(bytes);
  // A replacement character in the result means the bytes were not UTF-8, unless the input itself
  // contains that character in encoded form. A lone byte 0xE9 therefore goes to the Latin-1 branch
  // and becomes U+00E9.
  if (wide.find(u'\uFFFD') == WideString::npos || bytes.find("\xEF\xBF\xBD") != bytes.npos)
    return wide;
  wide.clear();
  for (char c : bytes)
    wide.push_back(static_cast<char16_t>(static_cast<uint8_t>(c)));
  return wide;
}

WideString DecodeUtf16(std::string_view bytes) {
  WideString out;
  out.reserve(bytes.size() / 2);
  // Units are put together low byte first, whatever the machine's byte order; an odd last byte is
  // ignored.
  for (size_t i = 0; i + 1 < bytes.size(); i += 2)
    out.push_back(static_cast<char16_t>(static_cast<uint8_t>(bytes[i]) |
                                        static_cast<uint8_t>(bytes[i + 1]) << 8));
  return out;
}

WideString JoinPath(WideString head, const WideString &tail) {
  if (tail.empty())
    return head;
  // A volume such as "C:\" already ends in a backslash and gets no second one, while "C:\Docs"
  // does before the next name.
  if (!head.empty() && head.back() != u'\\')
    head.push_back(u'\\');
  return head + tail;
}

// The long name of a file entry item, from its 0xBEEF0004 extension block.
std::optional<WideString> LongName(const Bytes &item, size_t from) {
  // The block's start is not recorded, so it is searched for in steps of two by the signature four
  // bytes into the block. Without a usable block the caller keeps the item's primary name.
  for (size_t p = from; item.has(p, 8); p += 2) {
    if (item.u32(p + 4) != kFileEntryExtension)
      continue;
    const uint16_t size = *item.u16(p);
    const uint16_t version = *item.u16(p + 2);
    if (size < 8 || !item.has(p, size) || version < 3)
      return std::nullopt;
    const Bytes block = item.sub(p, size);
    // The name's offset grows with the block's version: 20 for versions 3 to 6, 38 for 7, 42 for 8
    // and 46 from 9 on. Reading through block rather than item stops the name at the block's end.
    const size_t name_at = version >= 9 ? 46 : version == 8 ? 42 : version == 7 ? 38 : 20;
    return block.wcstr(name_at);
  }
  return std::nullopt;
}

// The path spelled by the item list: a volume item ("C:\") followed by file entry items.
// Empty when the list names something else (a virtual folder, a network place).
WideString PathFromItems(const Bytes &list) {
  WideString path;
  bool have_volume = false;
  for (size_t p = 0; list.has(p, 2);) {
    const uint16_t size = *list.u16(p);
    if (size == 0)
      break;
    // parse_shell_link has already checked that the items fill the list exactly, so neither this
    // window nor p can leave it.
    const Bytes item = list.sub(p, size);
    p += size;
    if (item.size() < 3)
      return {};
    const uint8_t type = item.byte(2);
    if (type == 0x1F) // a root folder such as the computer
      continue;
    // The mask keeps the item's class and ignores the low bits: 0x2F is a volume, 0x31 and 0x32
    // are file entries. Bit 0x04, as in 0x36, marks a UTF-16 name.
    if ((type & 0x70) == 0x20) {
      const auto drive = item.cstr(3);
      if (!drive)
        return {};
      path = Decode8(*drive);
      have_volume = true;
    } else if ((type & 0x70) == 0x30 && have_volume) {
      const bool unicode = (type & 0x04) != 0;
      WideString primary;
      size_t after = 14;
      if (unicode) {
        const auto name = item.wcstr(14);
        if (!name)
          return {};
        primary = *name;
        after = 14 + (name->size() + 1) * 2;
      } else {
        const auto name = item.cstr(14);
        if (!name)
          return {};
        primary = Decode8(*name);
        after = 14 + name->size() + 1;
      }
      // LongName looks only at every second offset, so the start must be even. An 8-bit name of 6
      // characters ends at 14 + 6 + 1 = 21, and the search begins at 22.
      after += after & 1;
      path = JoinPath(path, LongName(item, after).value_or(primary));
    } else {
      return {};
    }
  }
  // Root items alone do not make a path; without a volume the result is empty and another source
  // supplies the target.
  return have_volume ? path : WideString();
}

// One text of the link info: the Unicode form when its offset is given, else the 8-bit one.
std::optional<WideString> InfoText(const Bytes &info, uint32_t offset8,
                                   std::optional<uint32_t> offset16) {
  // A missing or zero UTF-16 offset means that only the 8-bit text exists. A given offset that
  // leads to no terminated text is a failure and does not fall back.
  if (offset16 && *offset16 != 0) {
    return info.wcstr(*offset16);
  }
  const auto text = info.cstr(offset8);
  if (!text)
    return std::nullopt;
  return Decode8(*text);
}

struct LinkInfoPaths {
  WideString local, network;
};

std::optional<LinkInfoPaths> ReadLinkInfo(const Bytes &info) {
  const auto header_size = info.u32(4), flags = info.u32(8);
  const auto local_at = info.u32(16), network_at = info.u32(20), suffix_at = info.u32(24);
  if (!header_size || !flags || !local_at || !network_at || !suffix_at)
    return std::nullopt;
  if (*header_size < 0x1C || *header_size > info.size())
    return std::nullopt;
  std::optional<uint32_t> local16, suffix16;
  // Only a header of at least 0x24 bytes holds the two UTF-16 offsets at 28 and 32; in a shorter
  // one those positions are not header fields.
  if (*header_size >= 0x24) {
    local16 = info.u32(28);
    suffix16 = info.u32(32);
    if (!local16 || !suffix16)
      return std::nullopt;
  }
  LinkInfoPaths paths;
  const auto suffix = InfoText(info, *suffix_at, suffix16);
  if (!suffix)
    return std::nullopt;
  if (*flags & 0x1) { // volume id and local base path
    const auto base = InfoText(info, *local_at, local16);
    if (!base)
      return std::nullopt;
    // The base and suffix are joined as they stand, without adding a separator, unlike the network
    // path below.
    paths.local = *base + *suffix;
  }
  if (*flags & 0x2) { // common network relative link
    const auto size = info.u32(*network_at);
    if (!size || *size < 0x14 || !info.has(*network_at, *size))
      return std::nullopt;
    // Offsets in this part count from its own start, not from the start of the link info, so it
    // gets a window of its own.
    const Bytes link = info.sub(*network_at, *size);
    const auto name_at = link.u32(8);
    if (!name_at)
      return std::nullopt;
    std::optional<uint32_t> name16;
    // A name offset beyond 0x14 shows that the header has further fields, and the one at 20 then
    // gives the offset of the UTF-16 name.
    if (*name_at > 0x14) {
      name16 = link.u32(20);
      if (!name16)
        return std::nullopt;
    }
    const auto net_name = InfoText(link, *name_at, name16);
    if (!net_name)
      return std::nullopt;
    // The share name usually lacks a closing backslash, so "\\srv\share" and "docs\a.txt" become
    // "\\srv\share\docs\a.txt".
    paths.network = JoinPath(*net_name, *suffix);
  }
  return paths;
}

} // namespace

bool parse_shell_link(std::string_view data, ShellLink &out) {
  const Bytes file(data);
  // An empty optional differs from the expected number, so data under four bytes fails here too.
  // The has() test must pass before memcmp and before the unchecked dereferences below, which all
  // lie within the 0x4C header bytes.
  if (data.size() > kMaxShellLinkSize || file.u32(0) != kHeaderSize || !file.has(0, kHeaderSize) ||
      std::memcmp(data.data() + 4, kLinkClsid, 16) != 0)
    return false;
  ShellLink link;
  link.link_flags = *file.u32(20);
  link.file_attributes = *file.u32(24);
  link.icon_index = static_cast<int32_t>(*file.u32(56));
  const uint32_t show = *file.u32(60);
  // Only 3 and 7 are kept; another value, 0 included, becomes 1.
  link.show_command = show == 3 || show == 7 ? static_cast<int32_t>(show) : 1;
  link.hot_key = *file.u16(64);
  const uint32_t flags = link.link_flags;
  size_t p = kHeaderSize;

  WideString item_path;
  if (flags & HasLinkTargetIDList) {
    const auto size = file.u16(p);
    if (!size || !file.has(p + 2, *size))
      return false;
    const Bytes list = file.sub(p + 2, *size);
    // The items must fill the list exactly, ending with the empty terminator.
    size_t q = 0;
    // One item of 20 bytes and its terminator make a list of 22: q reaches 20, reads the zero
    // size, and 20 + 2 matches the list's size. Sizes 1 and 2 are refused, as an item needs its
    // two size bytes and a type byte.
    for (;;) {
      const auto item_size = list.u16(q);
      if (!item_size || (*item_size != 0 && *item_size < 3) || !list.has(q, *item_size))
        return false;
      if (*item_size == 0)
        break;
      q += *item_size;
    }
    if (q + 2 != list.size())
      return false;
    item_path = PathFromItems(list);
    p += 2 + *size;
  }

  std::optional<LinkInfoPaths> info_paths;
  if (flags & HasLinkInfo) {
    const auto size = file.u32(p);
    if (!size || *size < 0x1C || !file.has(p, *size))
      return false;
    // Read even under ForceNoLinkInfo: malformed info rejects the file either way, and the flag
    // matters only when the target is chosen.
    info_paths = ReadLinkInfo(file.sub(p, *size));
    if (!info_paths)
      return false;
    p += *size;
  }

  const bool unicode = flags & IsUnicode;
  // Both arrays follow the order of the strings in the file and must match index by index;
  // swapping entries would put texts into the wrong fields.
  WideString *const strings[] = {&link.name, &link.relative_path, &link.working_dir,
                                 &link.arguments, &link.icon_location};
  const uint32_t string_flags[] = {HasName, HasRelativePath, HasWorkingDir, HasArguments,
                                   HasIconLocation};
  for (size_t i = 0; i < 5; ++i) {
    if (!(flags & string_flags[i]))
      continue;
    const auto count = file.u16(p);
    // The stored count is in characters, not bytes: 10 characters take 20 bytes in UTF-16, and p
    // then moves on by 22 with the count itself.
    const size_t bytes = count ? size_t{*count} * (unicode ? 2 : 1) : 0;
    if (!count || !file.has(p + 2, bytes))
      return false;
    const std::string_view text = file.slice(p + 2, bytes);
    *strings[i] = unicode ? DecodeUtf16(text) : Decode8(text);
    p += 2 + bytes;
  }

  // Extra data: blocks up to the terminal block, which must be there.
  WideString env_target;
  for (;;) {
    const auto block_size = file.u32(p);
    if (!block_size)
      return false;
    // A size below 4 ends the list. Sizes 4 to 7 are refused because a block needs 8 bytes for its
    // size and signature, which also means that p advances by at least 8 each round.
    if (*block_size < 4)
      break;
    if (*block_size < 8 || !file.has(p, *block_size))
      return false;
    const Bytes block = file.sub(p, *block_size);
    // The 8-bit text has the 260 bytes from 8 to 268, and the UTF-16 text the 520 bytes from there
    // to 0x314, which is 788. The UTF-16 form wins unless it is empty or unterminated.
    if (*block.u32(4) == kEnvironmentBlock && (flags & HasExpString) && block.size() >= 0x314) {
      const auto wide = block.wcstr(268);
      const auto narrow = block.cstr(8);
      if (wide && !wide->empty())
        env_target = *wide;
      else if (narrow)
        env_target = Decode8(*narrow);
    }
    p += *block_size;
  }

  // Order of preference: the network path, the local path, the item list's path, and last the
  // environment text, which is stored with its variables unexpanded. The target can stay empty,
  // and the link is still accepted.
  if (info_paths && !(flags & ForceNoLinkInfo))
    link.target = !info_paths->network.empty() ? info_paths->network : info_paths->local;
  if (link.target.empty())
    link.target = item_path;
  if (link.target.empty())
    link.target = env_target;
  out = std::move(link);
  return true;
}

// The size limit applies while reading, so an oversized file is refused before parsing; out is
// left unchanged on failure.
bool read_shell_link(const std::string &path, ShellLink &out) {
  std::string data;
  return ReadWholeFile(path, data, kMaxShellLinkSize) == TFileReadStatus::Ok &&
         parse_shell_link(data, out);
}

} // namespace plat
