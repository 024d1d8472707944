/*
 * Pulls the names out of the backticked spans of a markdown text and tells whether a source tree
 * holds them. BacktickedNames blanks the fenced blocks and passes the remaining spans to AddSpan,
 * which turns a span into one path, a run of identifiers or nothing. ScanSourceWords walks the
 * tree independently and gathers words and paths. Exists joins the two results: identifiers are
 * looked up in the word set, paths in the layering rules, on disk and among the gathered paths.
 */
#include "tests/architecture/doc_names.h"

#include "tests/architecture/layering_rules.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>

namespace doc_names {

namespace fs = std::filesystem;

namespace {

// The cast is needed because std::isalnum is undefined for a negative char, which a UTF-8 byte can
// be where char is signed.
bool IsWordChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

constexpr std::string_view kExtensions[] = {".h",   ".cpp", ".md",   ".txt",     ".cmake",
                                            ".py",  ".sh",  ".json", ".conf",    ".supp",
                                            ".ini", ".ttf", ".in",   ".kpstyle", ".templates"};

bool HasExtension(std::string_view word) {
  return std::any_of(std::begin(kExtensions), std::end(kExtensions),
                     [&](std::string_view ext) { return word.ends_with(ext); });
}

// "MakeScreenshot[ByScale]" stands for "MakeScreenshot" and "MakeScreenshotByScale";
// "Cursors[i]" is an index, dropped afterwards.
std::string WithOptionalSuffixes(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    const size_t close = text.find(']', i);
    if (text[i] == '[' && i > 0 && IsWordChar(text[i - 1]) && close != std::string_view::npos &&
        close > i + 1 && std::isupper(static_cast<unsigned char>(text[i + 1])) &&
        std::all_of(text.begin() + i + 1, text.begin() + close, IsWordChar)) {
      // The stem is already in out, so it is copied again with the suffix attached:
      // "MakeScreenshot[ByScale]" becomes "MakeScreenshot MakeScreenshotByScale ".
      size_t start = i;
      while (start > 0 && IsWordChar(text[start - 1]))
        --start;
      out += ' ';
      out += text.substr(start, i - start);
      out += text.substr(i + 1, close - i - 1);
      out += ' ';
      i = close;
      continue;
    }
    out += text[i];
  }
  return out;
}

// Drops what lies between Open and Close (nested), keeping the brackets' outside.
std::string Without(std::string_view text, char open, char close) {
  std::string out;
  int depth = 0;
  for (char c : text) {
    // An opening bracket without a partner drops the rest of the text; a closing one at depth 0 is
    // kept, as in "a->b".
    if (c == open)
      ++depth;
    else if (c == close && depth > 0)
      --depth;
    else if (depth == 0)
      out += c;
  }
  return out;
}

std::string WithoutQuoted(std::string_view text) {
  std::string out;
  bool quoted = false;
  for (char c : text) {
    if (c == '"')
      quoted = !quoted;
    else if (!quoted)
      out += c;
  }
  return out;
}

void AddSpan(std::string span, int line, std::vector<Name> &names) {
  std::replace(span.begin(), span.end(), '\n', ' ');
  const size_t start = span.find_first_not_of(' ');
  if (start == std::string::npos)
    return;
  span.erase(0, start);
  const std::string first = span.substr(0, span.find(' '));
  // Texts, flags, kinds of file (".lnk") and dot files, file patterns ("crash-*") and
  // dependency chains.
  if (span.front() == '"' || span.front() == '\'' || span.front() == '-' || span.front() == '.' ||
      (first.size() == span.size() && span.find('*') != std::string::npos) ||
      span.find("<-") != std::string::npos)
    return;
  // The return below also covers rejected placeholders, which would otherwise be split into
  // identifiers.
  if (first.find('/') != std::string::npos || HasExtension(first)) {
    // Placeholders, variables and build outputs name no file of the tree.
    if (first.find_first_of("<*{$") == std::string::npos && !first.starts_with("build/"))
      names.push_back({first, line, true});
    return;
  }
  // The order matters: quoted text goes first so that brackets inside it are not counted, and
  // suffixes are expanded before square brackets are dropped, or "ByScale" would vanish with them.
  // "TDelegate<R(A...)>" shrinks to "TDelegate<R>", then to "TDelegate".
  const std::string code = Without(
      WithOptionalSuffixes(Without(Without(WithoutQuoted(span), '(', ')'), '<', '>')), '[', ']');
  for (size_t i = 0; i < code.size();) {
    if (!IsWordChar(code[i])) {
      ++i;
      continue;
    }
    size_t end = i;
    while (end < code.size() && IsWordChar(code[end]))
      ++end;
    // A run that starts with a digit is skipped whole, so "0xFF" does not leave "xFF" behind.
    if (!std::isdigit(static_cast<unsigned char>(code[i])))
      names.push_back({code.substr(i, end - i), line, false});
    i = end;
  }
}

bool IsScanned(const fs::path &relative) {
  static constexpr std::string_view kScanned[] = {".h",  ".cpp", ".txt", ".cmake",
                                                  ".py", ".sh",  ".in",  ".supp"};
  const std::string ext = relative.extension().string();
  if (std::find(std::begin(kScanned), std::end(kScanned), ext) != std::end(kScanned))
    return true;
  return relative.begin()->string() == "scripts"; // the scripts carry no extension
}

} // namespace

std::vector<Name> BacktickedNames(std::string_view markdown) {
  // Fenced blocks become blank lines, so that spans and their line numbers stay where they are.
  std::string text;
  bool fenced = false;
  std::istringstream lines{std::string(markdown)};
  for (std::string line; std::getline(lines, line);) {
    const size_t start = line.find_first_not_of(' ');
    if (start != std::string::npos && line.compare(start, 3, "```") == 0) {
      // The opening fence comes out blank because fenced is now true, the closing one because the
      // line is cleared. A fence left open blanks the rest of the text.
      fenced = !fenced;
      line.clear();
    }
    text += fenced ? std::string() : line;
    text += '\n';
  }
  std::vector<Name> names;
  int line = 1;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n')
      ++line;
    if (text[i] != '`')
      continue;
    const size_t end = text.find('`', i + 1);
    if (end == std::string::npos)
      break;
    AddSpan(text.substr(i + 1, end - i - 1), line, names);
    // The jump to end passes over the newlines inside the span, so they are added here; the span
    // itself was given the line of its opening backtick.
    line += static_cast<int>(std::count(text.begin() + i, text.begin() + end, '\n'));
    i = end;
  }
  return names;
}

SourceWords ScanSourceWords(const fs::path &root) {
  SourceWords out;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(root, ec);
       !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    const fs::path relative = it->path().lexically_relative(root);
    const std::string name = it->path().filename().string();
    if (it->is_directory()) {
      // Only a build folder directly under the root is skipped; one deeper in the tree is walked
      // like the others.
      if (name.starts_with(".") || (it.depth() == 0 && name == "build")) {
        it.disable_recursion_pending();
        continue;
      }
      out.paths.push_back(relative.generic_string() + "/");
      continue;
    }
    // The path is recorded before the checks below, so a file whose text is not read can still be
    // named.
    out.paths.push_back(relative.generic_string());
    // A program is named after its source: fuzz/fuzz_lnk.cpp builds fuzz_lnk, and
    // bench/registry_bench.cpp builds bench_registry (bench/CMakeLists.txt).
    const std::string stem = it->path().stem().string();
    out.words.insert(stem);
    if (stem.ends_with("_bench"))
      out.words.insert("bench_" + stem.substr(0, stem.size() - 6));
    if (!it->is_regular_file() || !IsScanned(relative))
      continue;
    std::ifstream in(it->path(), std::ios::binary);
    std::string word;
    for (char c; in.get(c);) {
      if (IsWordChar(c)) {
        word += c;
      } else if (!word.empty()) {
        out.words.insert(word);
        word.clear();
      }
    }
    // A file may end in the middle of a word, with no separator to flush it.
    if (!word.empty())
      out.words.insert(word);
  }
  return out;
}

bool Exists(const Name &name, const SourceWords &words, const fs::path &root) {
  if (!name.path)
    return words.words.count(name.text) > 0;
  // The layers the map plans (vector/controls, widgets) exist in the layering rules before their
  // folders do.
  std::string folder = name.text;
  if (folder.ends_with("/"))
    folder.pop_back();
  // LayerOf matches paths inside a folder, hence the added slash. Comparing with the whole folder
  // keeps "vector/controls/x" from passing as the layer "vector/controls".
  if (!folder.empty() && layering::LayerOf(folder + "/") == folder)
    return true;
  std::error_code ec;
  // Joining root with an absolute path would discard root, and ".." would leave the tree, so
  // neither is looked up on disk.
  if (!name.text.starts_with("/") && !name.text.starts_with("..") &&
      fs::exists(root / name.text, ec))
    return true;
  // The leading slash makes the match start at a folder boundary: "scene.h" does not match
  // "vector/kp_scene.h".
  const std::string tail = "/" + name.text;
  return std::any_of(words.paths.begin(), words.paths.end(), [&](const std::string &path) {
    return path.size() > tail.size() && path.ends_with(tail);
  });
}

} // namespace doc_names
