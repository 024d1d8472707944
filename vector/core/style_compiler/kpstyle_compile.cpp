// Build step: joins the built-in style's readable sources into one style tree and writes it as
// the binary component stream the program embeds.
//
//   kpstyle_compile OUTPUT.cpp ROOT.kpstyle FAMILY.templates...
//
// ROOT.kpstyle is the style tree's root object ("object TkpBackground ... end") without
// templates; each FAMILY file holds top-level template objects. They are placed, in the order
// given, as the root's children. A text that does not convert fails the build with the file and
// line of the fault.

#include "rtl/file_stream.h"
#include "rtl/object_text.h"
#include "rtl/text.h"

#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Piece {
  std::string file;
  int first_line; // in the joined text, 1-based
  int line_offset;
};

std::vector<std::string> Lines(const std::string &text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r')
      line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

} // namespace

int main(int argc, char **argv) {
  if (argc < 3) {
    std::cerr << "usage: kpstyle_compile OUTPUT.cpp ROOT.kpstyle FAMILY.templates...\n";
    return 2;
  }
  std::string root_text;
  if (ReadWholeFile(argv[2], root_text) != TFileReadStatus::Ok) {
    std::cerr << argv[2] << ": cannot be read\n";
    return 1;
  }
  std::vector<std::string> root = Lines(root_text);
  size_t end_line = root.size();
  while (end_line > 0 && TrimView(root[end_line - 1]).empty())
    --end_line;
  if (end_line == 0 || TrimView(root[end_line - 1]) != "end") {
    std::cerr << argv[2] << ": the root object must end with \"end\"\n";
    return 1;
  }
  std::string joined;
  std::vector<Piece> pieces;
  int line_no = 0;
  for (size_t i = 0; i + 1 < end_line; ++i, ++line_no)
    joined += root[i] + "\n";
  pieces.push_back({argv[2], 1, 0});
  for (int a = 3; a < argc; ++a) {
    std::string text;
    if (ReadWholeFile(argv[a], text) != TFileReadStatus::Ok) {
      std::cerr << argv[a] << ": cannot be read\n";
      return 1;
    }
    pieces.push_back({argv[a], line_no + 1, line_no});
    for (const std::string &line : Lines(text)) {
      joined += line.empty() ? "\n" : "  " + line + "\n";
      ++line_no;
    }
  }
  pieces.push_back({argv[2], line_no + 1, line_no - static_cast<int>(end_line) + 1});
  joined += "end\n";

  TBytes binary;
  TStreamError error;
  if (!ObjectTextToBinary(joined, binary, &error)) {
    const Piece *at = &pieces.front();
    for (const Piece &piece : pieces)
      if (piece.first_line <= error.Line)
        at = &piece;
    std::cerr << at->file << ":" << error.Line - at->line_offset << ":" << error.Column << ": "
              << error.Message << "\n";
    return 1;
  }

  std::ostringstream out;
  out << "// Generated from data/style/ by kpstyle_compile; do not edit.\n"
      << "#include <cstddef>\n#include <cstdint>\n\n"
      << "extern const uint8_t kDefaultKpStyleData[];\nextern const size_t kDefaultKpStyleSize;\n"
      << "const uint8_t kDefaultKpStyleData[] = {";
  for (size_t i = 0; i < binary.size(); ++i)
    out << (i % 16 == 0 ? "\n  " : " ") << static_cast<int>(binary[i]) << ",";
  out << "\n};\nconst size_t kDefaultKpStyleSize = " << binary.size() << ";\n";
  const std::string generated = out.str();
  // Written only when it changed, so an unchanged style does not rebuild what depends on it.
  std::string current;
  if (ReadWholeFile(argv[1], current) == TFileReadStatus::Ok && current == generated)
    return 0;
  if (!WriteFileAtomic(argv[1], generated)) {
    std::cerr << argv[1] << ": cannot be written\n";
    return 1;
  }
  return 0;
}
