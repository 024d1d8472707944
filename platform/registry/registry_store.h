#pragma once
// A small tree of keys with named values, in place of the system registry. A key is a path of
// names separated by '\' whose first name is the root ("HKEY_CURRENT_USER\Software\Tamsel");
// a leading '\' is ignored. Key and value names are compared without regard to case; the empty
// value name is the key's default value. Values are texts (UTF-8) or 32-bit numbers.
//
// A file-backed store reads its file when made, notices when another process rewrote it, and
// writes every change at once, atomically. Changes hold an exclusive lock on "<file>.lock" from
// the re-read to the rename, so stores in several processes never drop each other's changes.
// A file that exists but cannot be read is never overwritten: changes then fail.
// All operations are thread-safe and never throw.

#include "platform/service_slot.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <variant>
#include <vector>

namespace plat {

class RegistryStore {
public:
  using Value = std::variant<std::string, uint32_t>;

  RegistryStore();                          // in memory only
  explicit RegistryStore(std::string file); // backed by this file
  ~RegistryStore();
  RegistryStore(const RegistryStore &) = delete;
  RegistryStore &operator=(const RegistryStore &) = delete;

  const std::string &file() const { return m_file; }

  bool key_exists(std::string_view key) const;
  // Names as first written, in the order they were created.
  std::vector<std::string> subkeys(std::string_view key) const;
  std::vector<std::string> value_names(std::string_view key) const;
  std::optional<Value> read(std::string_view key, std::string_view name) const;
  std::optional<std::string> read_string(std::string_view key, std::string_view name) const;
  std::optional<uint32_t> read_dword(std::string_view key, std::string_view name) const;

  // Create the key and its parents as needed. False when the key is blank or the file could
  // not be written (the change is then undone).
  bool write(std::string_view key, std::string_view name, Value value);
  bool write_string(std::string_view key, std::string_view name, std::string_view value);
  bool write_dword(std::string_view key, std::string_view name, uint32_t value);
  bool create_key(std::string_view key);
  // False when there was nothing to delete.
  bool delete_value(std::string_view key, std::string_view name);
  bool delete_key(std::string_view key); // with everything below it

  // The text of the whole store as its file holds it. Key paths and value names are quoted
  // with '\' escapes, so no name (line breaks, brackets, quotes, blanks) can change the lines.
  std::string serialize() const;
  // Replaces the contents with those of a file's text; lines that cannot be read are skipped.
  void deserialize(std::string_view text);

private:
  struct Node;
  class FileLock;
  enum class Change { Done, Unchanged, Refused };

  Node *find(std::string_view key, bool create) const;
  // Re-reads the file when it changed; Verify compares the bytes too, not only the file's
  // identity and times.
  void refresh(bool verify) const;
  void parse(std::string_view text) const;
  bool commit() const;
  template <typename Fn> bool modify(Fn change);

  std::string m_file;
  mutable std::mutex m_mutex;
  mutable std::unique_ptr<Node> m_root;
  struct FileStamp {
    dev_t dev = 0;
    ino_t ino = 0;
    int64_t mtime_ns = 0;
    int64_t ctime_ns = 0;
    int64_t size = -1;
    bool operator==(const FileStamp &) const = default;
  };
  mutable FileStamp m_stamp;
  mutable uint64_t m_hash = 0;       // of the bytes the tree was last read from or written as
  mutable bool m_unreadable = false; // the file exists but could not be read
  mutable int m_lock_fd = -1;
};

// The store of this user: registry.reg in the Tamsel folder of the configuration folder, made
// on first use, unless a test installed another (ScopedRegistry, an in-memory store for the
// lifetime of that object).
RegistryStore &user_registry();
using RegistrySlot = ServiceSlot<RegistryStore, user_registry>;
inline RegistryStore &CurrentRegistry() { return RegistrySlot::current(); }
using ScopedRegistry = RegistrySlot::Scoped;

} // namespace plat
