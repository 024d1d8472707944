/*
 * Builds the bytes of a shell link in file order: fixed header, item list, link info, strings,
 * environment block and a terminal zero. The header's flags tell a reader which of the later parts
 * exist, so every test that sets a flag must match the one that writes its part. Numbers are
 * little-endian. Sizes and offsets that precede their data are left as zeros and filled in once
 * the data has been appended.
 */
#include "tests/support/shell_link_builder.h"

namespace testing_support {
namespace {

// Keeps the low 16 bits, low byte first: 0x1234 becomes 34 12.
void Put16(std::string &out, uint32_t v) {
  out.push_back(static_cast<char>(v & 0xFF));
  out.push_back(static_cast<char>((v >> 8) & 0xFF));
}
void Put32(std::string &out, uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}
void PutWide(std::string &out, const std::u16string &text, bool terminate) {
  for (char16_t c : text)
    Put16(out, c);
  if (terminate)
    Put16(out, 0);
}
void Set32(std::string &out, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i)
    out[at + static_cast<size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
}
// Gives one byte per UTF-16 unit, with '_' for anything outside ASCII, so the result has the same
// length as the input.
std::string Narrow(const std::u16string &text) {
  std::string out;
  for (char16_t c : text)
    out.push_back(c < 0x80 ? static_cast<char>(c) : '_');
  return out;
}

// Builds one folder or file entry of the item list: a short 8-bit name of at most eight
// characters, then the extension block with the full name. For "Program Files" the first part
// takes 14 + 8 + 1 = 23 bytes, padded to 24; the block takes 46 + 28 + 2 = 76, so the item size is
// 100 and the block's last field holds 24.
std::string FileItem(const std::u16string &long_name, bool folder) {
  std::string item;
  Put16(item, 0); // size, set below
  item.push_back(static_cast<char>(folder ? 0x31 : 0x32));
  item.push_back(0);
  Put32(item, 0);                // file size
  Put32(item, 0);                // modified
  Put16(item, folder ? 16 : 32); // attributes
  std::string primary = Narrow(long_name).substr(0, 8);
  item += primary;
  // The terminator and the padding come before the extension block, which has to start at an even
  // offset.
  item.push_back(0);
  if (item.size() % 2)
    item.push_back(0);
  // Extension block, version 9: the long name sits at offset 46.
  std::string ext;
  Put16(ext, 0);
  Put16(ext, 9);
  Put32(ext, 0xBEEF0004);
  ext.append(38, '\0');
  PutWide(ext, long_name, true);
  Put16(ext, static_cast<uint32_t>(item.size())); // offset of this block in the item
  ext[0] = static_cast<char>(ext.size() & 0xFF);
  ext[1] = static_cast<char>(ext.size() >> 8);
  item += ext;
  item[0] = static_cast<char>(item.size() & 0xFF);
  item[1] = static_cast<char>(item.size() >> 8);
  return item;
}

} // namespace

std::string BuildShellLink(const ShellLinkSpec &s) {
  uint32_t flags = 0;
  const bool has_info =
      !s.local_base_path.empty() || !s.local_base_path_unicode.empty() || !s.network_name.empty();
  if (!s.item_path.empty())
    flags |= 0x1;
  if (has_info)
    flags |= 0x2;
  // The order of this array fixes both the flag bits and the order of writing. Index 0 gives 0x4
  // for the name and index 4 gives 0x40 for the icon location, so reordering it would make readers
  // assign the strings wrongly.
  const std::u16string *strings[] = {&s.name, &s.relative_path, &s.working_dir, &s.arguments,
                                     &s.icon_location};
  for (int i = 0; i < 5; ++i)
    if (!strings[i]->empty())
      flags |= 0x4u << i;
  if (s.unicode)
    flags |= 0x80;
  if (!s.environment_target.empty())
    flags |= 0x200;

  std::string out;
  // The header's own size: the fields up to the ten reserved bytes add up to 76.
  Put32(out, 0x4C);
  const unsigned char clsid[16] = {0x01, 0x14, 0x02, 0, 0, 0, 0, 0, 0xC0, 0, 0, 0, 0, 0, 0, 0x46};
  out.append(reinterpret_cast<const char *>(clsid), 16);
  Put32(out, flags);
  Put32(out, 0x20);     // attributes
  out.append(24, '\0'); // times
  Put32(out, 0);        // file size
  Put32(out, static_cast<uint32_t>(s.icon_index));
  Put32(out, s.show_command);
  Put16(out, s.hot_key);
  out.append(10, '\0');

  if (!s.item_path.empty()) {
    std::string list;
    // The computer root, then the volume, then one item per name.
    Put16(list, 20);
    list.push_back(0x1F);
    list.push_back(0x50);
    const unsigned char computer[16] = {0xE0, 0x4F, 0xD0, 0x20, 0xEA, 0x3A, 0x69, 0x10,
                                        0xA2, 0xD8, 0x08, 0x00, 0x2B, 0x30, 0x30, 0x9D};
    list.append(reinterpret_cast<const char *>(computer), 16);
    std::string volume;
    // The volume entry has a fixed size of 25 bytes, so its name is padded with zeros to fill it.
    Put16(volume, 25);
    volume.push_back(0x2F);
    volume += Narrow(s.item_path[0]);
    volume.resize(25, '\0');
    list += volume;
    // Only the last name is written as a file; those before it are folders. The zero size after
    // the loop ends the list and is counted in the list size.
    for (size_t i = 1; i < s.item_path.size(); ++i)
      list += FileItem(s.item_path[i], i + 1 < s.item_path.size());
    Put16(list, 0);
    Put16(out, static_cast<uint32_t>(list.size()));
    out += list;
  }

  if (has_info) {
    const bool wide = !s.local_base_path_unicode.empty();
    // Seven 32-bit fields, or nine when the two Unicode offsets are present. All offsets below
    // count from the start of info, so without them the volume id sits at 28 and, being 17 bytes
    // long, puts the local path at 45.
    const uint32_t header = wide ? 0x24 : 0x1C;
    std::string info(header, '\0');
    uint32_t info_flags = 0;
    // Volume id: size, drive type, serial, label offset, empty label.
    const size_t volume_at = info.size();
    Put32(info, 17);
    Put32(info, 3);
    Put32(info, 0x1234);
    Put32(info, 0x10);
    info.push_back(0);
    const size_t local_at = info.size();
    info += s.local_base_path;
    info.push_back(0);
    size_t network_at = 0;
    if (!s.network_name.empty()) {
      network_at = info.size();
      std::string link;
      Put32(link, 0);
      Put32(link, 0x2);
      // The share name follows the five 32-bit fields, at offset 20 of this block.
      Put32(link, 0x14);
      Put32(link, 0);
      Put32(link, 0x20000);
      link += s.network_name;
      link.push_back(0);
      Set32(link, 0, static_cast<uint32_t>(link.size()));
      info += link;
      info_flags |= 0x2;
    }
    const size_t suffix_at = info.size();
    info += s.path_suffix;
    info.push_back(0);
    size_t local16_at = 0, suffix16_at = 0;
    if (wide) {
      local16_at = info.size();
      PutWide(info, s.local_base_path_unicode, true);
      suffix16_at = info.size();
      PutWide(info, std::u16string(s.path_suffix.begin(), s.path_suffix.end()), true);
    }
    if (!s.local_base_path.empty() || wide)
      info_flags |= 0x1;
    Set32(info, 0, static_cast<uint32_t>(info.size()));
    Set32(info, 4, header);
    Set32(info, 8, info_flags);
    Set32(info, 12, static_cast<uint32_t>(volume_at));
    Set32(info, 16, static_cast<uint32_t>(local_at));
    Set32(info, 20, static_cast<uint32_t>(network_at));
    Set32(info, 24, static_cast<uint32_t>(suffix_at));
    if (wide) {
      Set32(info, 28, static_cast<uint32_t>(local16_at));
      Set32(info, 32, static_cast<uint32_t>(suffix16_at));
    }
    out += info;
  }

  for (const std::u16string *text : strings) {
    if (text->empty())
      continue;
    // The count is in characters without a terminator, and it holds for both forms because Narrow
    // keeps the length.
    Put16(out, static_cast<uint32_t>(text->size()));
    if (s.unicode)
      PutWide(out, *text, false);
    else
      out += Narrow(*text);
  }

  if (!s.environment_target.empty()) {
    std::string block;
    // The block size counts itself: 4 + 4 + 260 + 520 = 788. Both names are therefore resized to
    // fixed lengths.
    Put32(block, 0x314);
    Put32(block, 0xA0000001);
    std::string narrow = Narrow(s.environment_target);
    narrow.resize(260, '\0');
    block += narrow;
    std::string wide;
    PutWide(wide, s.environment_target, true);
    wide.resize(520, '\0');
    block += wide;
    out += block;
  }
  Put32(out, 0); // terminal block
  return out;
}

} // namespace testing_support
