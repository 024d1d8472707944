/*
 * Gives tests directories of their own and whole-file binary reading and writing. A TempDir
 * removes its directory when it goes, while the sandbox root is made on first use, shared by the
 * whole process and not removed here.
 */
#include "tests/support/temp_dir.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace testing_support {

namespace {
std::filesystem::path MakeTemp(const char *prefix) {
  std::string pattern = (std::filesystem::temp_directory_path() / prefix).string() + "XXXXXX";
  // mkdtemp overwrites the six X's in place, so pattern holds the real path afterwards.
  if (!mkdtemp(pattern.data()))
    throw std::runtime_error("mkdtemp failed");
  return pattern;
}
} // namespace

TempDir::TempDir() : m_path(MakeTemp("tamsel-tmp-")) {}

TempDir::~TempDir() {
  // The error code overload keeps a failed removal from throwing out of the destructor.
  std::error_code ec;
  std::filesystem::remove_all(m_path, ec);
}

void WriteFile(const std::filesystem::path &path, std::string_view bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string ReadFile(const std::filesystem::path &path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

const std::filesystem::path &SandboxRoot() {
  static const std::filesystem::path root = MakeTemp("tamsel-test-");
  return root;
}

} // namespace testing_support
