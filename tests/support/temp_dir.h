#pragma once
// Test helpers: a temporary folder removed with everything in it, and small file helpers.

#include <filesystem>
#include <string>
#include <string_view>

namespace testing_support {

class TempDir {
public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir &) = delete;
  TempDir &operator=(const TempDir &) = delete;

  const std::filesystem::path &path() const { return m_path; }
  std::filesystem::path operator/(std::string_view name) const { return m_path / name; }

private:
  std::filesystem::path m_path;
};

void WriteFile(const std::filesystem::path &path, std::string_view bytes);
std::string ReadFile(const std::filesystem::path &path);

// The folder that every test process gets as its HOME (see test_main.cpp).
const std::filesystem::path &SandboxRoot();

} // namespace testing_support
