/*
 * Keeps a tree of keys and values in memory and mirrors it to a text file. Lookups take the mutex,
 * let refresh() reload the tree if the file's stamp changed, then walk to the key with find().
 * Changes pass a lambda to modify(), which holds the cross-process file lock around a forced
 * re-read, the change and commit(). Even const lookups may replace the whole tree, hence the
 * mutable members, and a Node pointer is good only while the mutex is held.
 */
#include "platform/registry/registry_store.h"

#include "platform/shell/user_folders.h"
#include "rtl/file_stream.h"
#include "rtl/text.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>

namespace plat {

// One key of the tree. The children are held by unique_ptr, so the addresses in child_index stay
// valid when the vector grows. Each vector and its index must change together.
struct RegistryStore::Node {
  std::string name;
  std::vector<std::pair<std::string, Value>> values; // in writing order
  std::vector<std::unique_ptr<Node>> children;       // in creation order
  // Folded names, so that a file of many keys loads in linear time.
  std::unordered_map<std::string, size_t> value_index;
  std::unordered_map<std::string, Node *> child_index;

  Node *child(std::string_view n) const {
    const auto it = child_index.find(Fold(n));
    return it == child_index.end() ? nullptr : it->second;
  }
  // Callers look with child() first: for a name already present, emplace would leave the index
  // pointing at the older node.
  Node *add_child(std::string_view n) {
    children.push_back(std::make_unique<Node>());
    Node *added = children.back().get();
    added->name = std::string(n);
    child_index.emplace(Fold(n), added);
    return added;
  }
  void remove_child(Node *c) {
    // The index entry goes first because its key is computed from c->name; erasing the vector
    // entry destroys the node and everything below it.
    child_index.erase(Fold(c->name));
    std::erase_if(children, [c](const auto &p) { return p.get() == c; });
  }
  Value *value(std::string_view n) {
    const auto it = value_index.find(Fold(n));
    return it == value_index.end() ? nullptr : &values[it->second].second;
  }
  void set_value(std::string_view n, Value v) {
    // values.size() is the position a new value is about to get. An existing name keeps its
    // position and first spelling, and just its value is replaced.
    const auto [it, added] = value_index.try_emplace(Fold(n), values.size());
    if (added)
      values.emplace_back(std::string(n), std::move(v));
    else
      values[it->second].second = std::move(v);
  }
  bool remove_value(std::string_view n) {
    const auto it = value_index.find(Fold(n));
    if (it == value_index.end())
      return false;
    values.erase(values.begin() + static_cast<std::ptrdiff_t>(it->second));
    // Erasing moves the later values down (of three, removing position 1 moves 2 to 1), so the
    // stored positions are rebuilt.
    value_index.clear();
    for (size_t i = 0; i < values.size(); ++i)
      value_index.emplace(Fold(values[i].first), i);
    return true;
  }

  // Names compare as AnsiSameText does; plain ASCII names skip the conversion.
  static std::string Fold(std::string_view n) {
    std::string out(n);
    for (char &c : out) {
      // One byte outside ASCII hands the whole original name to AnsiLowerCase and drops the partly
      // lowered copy.
      if (static_cast<unsigned char>(c) >= 0x80)
        return AnsiLowerCase(n);
      if (c >= 'A' && c <= 'Z')
        c = static_cast<char>(c + 32);
    }
    return out;
  }
};

// An exclusive flock on the store's lock file for the life of the object; nothing when the
// store has no file or the lock file cannot be opened (the change then fails on its own).
class RegistryStore::FileLock {
public:
  // Waits until the lock is granted; a wait broken by a signal starts over. After another error
  // m_fd is -1, so the destructor does not unlock what was never locked.
  explicit FileLock(int fd) : m_fd(fd) {
    while (m_fd >= 0 && flock(m_fd, LOCK_EX) != 0) {
      if (errno != EINTR) {
        m_fd = -1;
        break;
      }
    }
  }
  // The descriptor stays open: it belongs to the store, which uses it again for the next change.
  ~FileLock() {
    if (m_fd >= 0)
      flock(m_fd, LOCK_UN);
  }
  FileLock(const FileLock &) = delete;
  FileLock &operator=(const FileLock &) = delete;

private:
  int m_fd;
};

namespace {

// Written as the first line. parse() does not compare it; the line is skipped because no key is
// open yet.
constexpr std::string_view kSignature = "Tamsel registry 2";
// 16 MiB. A larger file counts as unreadable; it is not loaded in part.
constexpr size_t kMaxFileSize = size_t{16} << 20;

// Empty parts are dropped, so "\A\\B" gives A and B, and a key of backslashes alone gives no
// parts. The views point into the key, which must outlive them.
std::vector<std::string_view> SplitKey(std::string_view key) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  while (start <= key.size()) {
    // For the last part find gives npos, which min turns into key.size(); start then becomes size
    // + 1 and the loop ends.
    const size_t end = std::min(key.find('\\', start), key.size());
    if (end > start)
      parts.push_back(key.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

// Line breaks must be escaped because parse() cuts the text at each '\n' before it looks at
// quotes.
void AppendQuoted(std::string &out, std::string_view text) {
  out.push_back('"');
  for (const char c : text) {
    switch (c) {
    case '\\':
      out += "\\\\";
      break;
    case '"':
      out += "\\\"";
      break;
    case '\n':
      out += "\\n";
      break;
    case '\r':
      out += "\\r";
      break;
    default:
      out.push_back(c);
    }
  }
  out.push_back('"');
}

// Reads a quoted text at the start of Text; the rest after it is left in Text.
bool Unquote(std::string_view &text, std::string &out) {
  out.clear();
  if (text.empty() || text.front() != '"')
    return false;
  size_t i = 1;
  for (;;) {
    // Copies the run up to the next quote or backslash in one piece. On failure the text is not
    // advanced, which lets parse() try the same characters as a number.
    const size_t stop = text.find_first_of("\"\\", i);
    if (stop == std::string_view::npos)
      return false;
    out.append(text.substr(i, stop - i));
    if (text[stop] == '"') {
      text.remove_prefix(stop + 1);
      return true;
    }
    // A backslash at the very end has nothing to escape; stopping here also keeps text[stop + 1]
    // in range.
    if (stop + 1 == text.size()) {
      out.push_back('\\');
      return false;
    }
    const char e = text[stop + 1];
    out.push_back(e == 'n' ? '\n' : e == 'r' ? '\r' : e);
    i = stop + 2;
  }
}

// The key path of a key line: ["quoted\\path"], or the unquoted [path] of older files.
bool KeyLine(std::string_view line, std::string &path) {
  // The caller has already seen the '[' at the front.
  line.remove_prefix(1);
  if (!line.empty() && line.front() == '"')
    return Unquote(line, path) && line == "]";
  if (line.empty() || line.back() != ']')
    return false;
  // No escapes are undone in this form: single backslashes are the path separators as they stand.
  path.assign(line.substr(0, line.size() - 1));
  return true;
}

bool ParseDword(std::string_view text, uint32_t &number) {
  // 14 is the six characters of "dword:" plus exactly eight hex digits, so the number cannot
  // overflow 32 bits.
  if (!text.starts_with("dword:") || text.size() != 14)
    return false;
  number = 0;
  for (const char c : text.substr(6)) {
    const int digit = c >= '0' && c <= '9'   ? c - '0'
                      : c >= 'a' && c <= 'f' ? c - 'a' + 10
                      : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                             : -1;
    if (digit < 0)
      return false;
    // Each digit moves the earlier ones up four bits: "0000001f" ends as 1 * 16 + 15 = 31.
    number = number << 4 | static_cast<uint32_t>(digit);
  }
  return true;
}

void Serialize(const RegistryStore::Value &value, std::string &out) {
  if (const auto *text = std::get_if<std::string>(&value)) {
    AppendQuoted(out, *text);
  } else {
    char hex[16];
    // Padding to eight digits gives the exact length ParseDword() demands: 31 becomes
    // "dword:0000001f". Its 14 characters and the null fit the buffer.
    std::snprintf(hex, sizeof hex, "dword:%08x", std::get<uint32_t>(value));
    out += hex;
  }
}

// For comparisons within one run of the program only: std::hash need not give the same result in
// another run.
uint64_t Hash(std::string_view bytes) { return std::hash<std::string_view>{}(bytes); }

} // namespace

RegistryStore::RegistryStore() : m_root(std::make_unique<Node>()) {}

RegistryStore::RegistryStore(std::string file)
    : m_file(std::move(file)), m_root(std::make_unique<Node>()) {
  std::lock_guard lock(m_mutex);
  // A missing file gives the default stamp, which equals the initial m_stamp, so the new tree
  // simply stays empty.
  refresh(false);
}

RegistryStore::~RegistryStore() {
  if (m_lock_fd >= 0)
    close(m_lock_fd);
}

// Callers that share the store hold m_mutex, since this may replace the tree. With an unchanged
// stamp a lookup costs an open and an fstat, and no reading or parsing.
void RegistryStore::refresh(bool verify) const {
  if (m_file.empty())
    return;
  // The stamp and the bytes come from one open file, so a rename in between cannot pair the
  // new file's identity with the old file's contents.
  const int fd = open(m_file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  struct stat st {};
  FileStamp stamp;
  if (fd >= 0 && fstat(fd, &st) == 0)
    stamp = {st.st_dev, st.st_ino,
             static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec,
             static_cast<int64_t>(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec,
             static_cast<int64_t>(st.st_size)};
  // A missing file has the default stamp with size -1, so both its removal and its return show up
  // as a change.
  if (stamp == m_stamp && !verify) {
    if (fd >= 0)
      close(fd);
    return;
  }
  std::string text;
  // A missing file or folder is a normal empty store. Another open error, something other than a
  // regular file, or a size above the limit makes the store unreadable. O_NONBLOCK above keeps the
  // open from waiting on a FIFO, which is then refused here.
  bool ok = fd < 0 ? errno == ENOENT || errno == ENOTDIR
                   : S_ISREG(st.st_mode) && static_cast<uint64_t>(st.st_size) <= kMaxFileSize;
  if (fd >= 0 && ok) {
    try {
      text.reserve(static_cast<size_t>(st.st_size));
      char chunk[64 * 1024];
      for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR)
          continue;
        // The limit is checked again because the file may have grown since fstat. Only reaching
        // the end of the file (n == 0) counts as success.
        if (n <= 0 || text.size() + static_cast<size_t>(n) > kMaxFileSize) {
          ok = n == 0;
          break;
        }
        text.append(chunk, static_cast<size_t>(n));
      }
    } catch (...) {
      ok = false;
    }
  }
  if (fd >= 0)
    close(fd);
  // Recorded on failure too, so lookups do not retry an unreadable file until its stamp changes;
  // modify() always retries.
  m_stamp = stamp;
  m_unreadable = !ok;
  if (!ok) {
    // Without this reset, the same bytes becoming readable again would match the old hash and
    // leave the tree empty.
    m_hash = 0;
    parse({});
    return;
  }
  const uint64_t hash = Hash(text);
  if (hash == m_hash)
    return; // the bytes the tree already holds, under a new stamp
  m_hash = hash;
  parse(text);
}

// Starts from an empty tree. A key line selects the current node and the value lines after it are
// stored there. A key listed twice is merged, and of a value listed twice the last one stays.
void RegistryStore::parse(std::string_view text) const {
  m_root = std::make_unique<Node>();
  std::string_view rest = text;
  Node *current = nullptr;
  std::string name, path, text_value;
  // Files list sibling keys one after another: their parent is found once.
  std::string parent_path;
  Node *parent = nullptr;
  while (!rest.empty()) {
    const size_t end = std::min(rest.find('\n'), rest.size());
    std::string_view line = TrimView(rest.substr(0, end));
    // On a last line without '\n', end + 1 would pass the end of the text; min keeps the prefix
    // within it.
    rest.remove_prefix(std::min(end + 1, rest.size()));
    if (!line.empty() && line.front() == '[') {
      // A key line that cannot be read ends the key before it: its values must not land there.
      current = nullptr;
      if (!KeyLine(line, path))
        continue;
      // For "A\B\C" cut is 3, last is "C" and the parent path is "A\B", so a following "A\B\D"
      // needs one child lookup instead of a walk from the root. Without a backslash cut is npos,
      // cut + 1 wraps to 0 and last is the whole path.
      const size_t cut = path.rfind('\\');
      const std::string_view last = std::string_view(path).substr(cut + 1);
      if (cut != std::string::npos && !last.empty() && parent &&
          std::string_view(path).substr(0, cut) == parent_path) {
        current = parent->child(last);
        if (!current)
          current = parent->add_child(last);
      } else {
        // A path without names gives null here, and the value lines below it are then skipped.
        current = find(path, true);
        parent =
            cut != std::string::npos && !last.empty() ? find(path.substr(0, cut), false) : nullptr;
        parent_path = parent ? path.substr(0, cut) : std::string();
      }
      continue;
    }
    if (!current || line.empty())
      continue;
    name.clear();
    // '@' stands for the key's default value, so the name stays empty.
    if (line.front() == '@') {
      line.remove_prefix(1);
    } else if (!Unquote(line, name)) {
      continue;
    }
    if (line.empty() || line.front() != '=')
      continue;
    line.remove_prefix(1);
    uint32_t number = 0;
    if (Unquote(line, text_value))
      current->set_value(name, std::move(text_value));
    else if (ParseDword(line, number))
      current->set_value(name, number);
  }
}

// modify() calls this with the mutex held and the file lock requested. On false it is modify()
// that undoes the change in memory.
bool RegistryStore::commit() const {
  if (m_file.empty())
    return true;
  if (m_unreadable)
    return false; // never replace what could not be read
  const std::string text = serialize();
  if (!WriteFileAtomic(m_file, std::string_view(text)))
    return false;
  // Remembering the hash and stamp of this write spares the next refresh() from parsing what the
  // tree already holds. If stat fails, the default stamp makes it read the file again.
  m_hash = Hash(text);
  m_stamp = {};
  struct stat st {};
  if (stat(m_file.c_str(), &st) == 0)
    m_stamp = {st.st_dev, st.st_ino,
               static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec,
               static_cast<int64_t>(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec,
               static_cast<int64_t>(st.st_size)};
  return true;
}

// The mutex orders the threads of this store, the file lock orders processes. The refresh may
// replace the tree, so the change must look up its nodes itself, inside the lambda.
template <typename Fn> bool RegistryStore::modify(Fn change) {
  try {
    std::lock_guard lock(m_mutex);
    // Opened at the first change and then kept, so a store that is only read creates no lock file.
    // The lock has a file of its own because the atomic write replaces the data file, and a lock
    // on the replaced one would hold nobody back.
    if (!m_file.empty() && m_lock_fd < 0) {
      const size_t slash = m_file.rfind('/');
      // Makes just the last folder of the path; the folders above it must exist.
      if (slash != std::string::npos && slash > 0)
        mkdir(m_file.substr(0, slash).c_str(), 0700);
      m_lock_fd = open((m_file + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    }
    // Declared after the mutex guard and so released before it, once the commit or the undo is
    // finished.
    const FileLock file_lock(m_file.empty() ? -1 : m_lock_fd);
    refresh(true);
    // Only Done goes on to the file. The other two skip both the commit and the undo, so the
    // lambda must have left the tree as it was.
    switch (change()) {
    case Change::Unchanged:
      return true;
    case Change::Refused:
      return false;
    case Change::Done:
      break;
    }
    if (commit())
      return true;
    // The file is as it was: read it again to undo the change in memory.
    m_stamp = {};
    // With the old hash kept, the unchanged file would look already loaded and refresh() would
    // leave the altered tree in place.
    m_hash = 0;
    refresh(true);
    return false;
  } catch (...) {
    return false;
  }
}

// Walks down from the unnamed root, one name at a time. A key without names gives null even with
// create, so the root itself is never returned. On an empty tree, creating "A\B\C" adds three
// nodes.
RegistryStore::Node *RegistryStore::find(std::string_view key, bool create) const {
  Node *node = m_root.get();
  const auto parts = SplitKey(key);
  if (parts.empty())
    return nullptr;
  for (const std::string_view part : parts) {
    Node *next = node->child(part);
    if (!next) {
      if (!create)
        return nullptr;
      next = node->add_child(part);
    }
    node = next;
  }
  return node;
}

std::string RegistryStore::serialize() const {
  std::string out = std::string(kSignature) + "\n";
  // An explicit stack instead of recursion keeps deep trees off the call stack. Children are
  // pushed in reverse: X, Y go on as Y, X and are written as X, Y, which preserves creation order
  // across a reload.
  std::vector<std::pair<std::string, const Node *>> stack;
  for (auto it = m_root->children.rbegin(); it != m_root->children.rend(); ++it)
    stack.emplace_back((*it)->name, it->get());
  while (!stack.empty()) {
    // Taken out before pop_back destroys the entry; the path is still needed below to build the
    // children's paths.
    const auto [path, node] = std::move(stack.back());
    stack.pop_back();
    out += "\n[";
    AppendQuoted(out, path);
    out += "]\n";
    for (const auto &[name, value] : node->values) {
      if (name.empty())
        out += "@";
      else
        AppendQuoted(out, name);
      out += "=";
      Serialize(value, out);
      out += "\n";
    }
    for (auto it = node->children.rbegin(); it != node->children.rend(); ++it)
      stack.emplace_back(path + "\\" + (*it)->name, it->get());
  }
  return out;
}

// Runs as a change like any other, so in a file-backed store the text also goes to the file.
void RegistryStore::deserialize(std::string_view text) {
  modify([&] {
    parse(text);
    return Change::Done;
  });
}

// --- the store in use ----------------------------------------------------------------------------

RegistryStore &user_registry() {
  // A function-local static is built once, on the first call, even when several threads arrive
  // together.
  static RegistryStore user_store(shell::config_folder() + "/tamsel/registry.reg");
  return user_store;
}

// --- operations ----------------------------------------------------------------------------------

bool RegistryStore::key_exists(std::string_view key) const {
  std::lock_guard lock(m_mutex);
  refresh(false);
  return find(key, false) != nullptr;
}

// An unknown key and a key without subkeys both give an empty list.
std::vector<std::string> RegistryStore::subkeys(std::string_view key) const {
  std::lock_guard lock(m_mutex);
  refresh(false);
  std::vector<std::string> names;
  if (const Node *node = find(key, false))
    for (const auto &c : node->children)
      names.push_back(c->name);
  return names;
}

std::vector<std::string> RegistryStore::value_names(std::string_view key) const {
  std::lock_guard lock(m_mutex);
  refresh(false);
  std::vector<std::string> names;
  if (const Node *node = find(key, false))
    for (const auto &v : node->values)
      names.push_back(v.first);
  return names;
}

std::optional<RegistryStore::Value> RegistryStore::read(std::string_view key,
                                                        std::string_view name) const {
  std::lock_guard lock(m_mutex);
  refresh(false);
  Node *node = find(key, false);
  const Value *value = node ? node->value(name) : nullptr;
  // The value is copied while the mutex is held; the pointer may not outlive it.
  return value ? std::optional<Value>(*value) : std::nullopt;
}

std::optional<std::string> RegistryStore::read_string(std::string_view key,
                                                      std::string_view name) const {
  // read() takes the mutex, which is not recursive, so it must not be held here.
  const auto value = read(key, name);
  if (!value)
    return std::nullopt;
  if (const auto *text = std::get_if<std::string>(&*value))
    return *text;
  // Numbers come back in decimal: a stored dword:0000001f reads as "31".
  return std::to_string(std::get<uint32_t>(*value));
}

std::optional<uint32_t> RegistryStore::read_dword(std::string_view key,
                                                  std::string_view name) const {
  const auto value = read(key, name);
  // A text is not converted, even one that looks like a number.
  if (!value || !std::holds_alternative<uint32_t>(*value))
    return std::nullopt;
  return std::get<uint32_t>(*value);
}

bool RegistryStore::write(std::string_view key, std::string_view name, Value value) {
  return modify([&] {
    Node *node = find(key, true);
    if (!node)
      return Change::Refused;
    // Moving the value out is fine because modify() runs the lambda at most once.
    node->set_value(name, std::move(value));
    return Change::Done;
  });
}

bool RegistryStore::write_string(std::string_view key, std::string_view name,
                                 std::string_view value) {
  return write(key, name, std::string(value));
}

bool RegistryStore::write_dword(std::string_view key, std::string_view name, uint32_t value) {
  return write(key, name, value);
}

bool RegistryStore::create_key(std::string_view key) {
  return modify([&] {
    // An existing key is a success that does not rewrite the file.
    if (find(key, false))
      return Change::Unchanged;
    return find(key, true) ? Change::Done : Change::Refused;
  });
}

bool RegistryStore::delete_value(std::string_view key, std::string_view name) {
  return modify([&] {
    Node *node = find(key, false);
    return node && node->remove_value(name) ? Change::Done : Change::Refused;
  });
}

bool RegistryStore::delete_key(std::string_view key) {
  return modify([&] {
    const auto parts = SplitKey(key);
    if (parts.empty())
      return Change::Refused;
    // Stops one name early, because the removal goes through the parent: for "A\B\C" it reaches B
    // and removes C. With a single name the loop does not run and the tree's root is the parent.
    Node *parent = m_root.get();
    for (size_t i = 0; i + 1 < parts.size() && parent; ++i)
      parent = parent->child(parts[i]);
    Node *node = parent ? parent->child(parts.back()) : nullptr;
    if (!node)
      return Change::Refused;
    parent->remove_child(node);
    return Change::Done;
  });
}

} // namespace plat
