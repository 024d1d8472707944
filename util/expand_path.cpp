/*
 * Expands environment references in a stored path and then resolves the result against a base
 * folder.
 */
#include "util/expand_path.h"

#include "util/data_folders.h"
#include "util/file_utils.h"

#include <cstdlib>

WideString ExpandEnvVars(WideStringView path) {
  if (path.find(u'%') == WideStringView::npos)
    return WideString(path);
  WideString out;
  size_t i = 0;
  while (i < path.size()) {
    const size_t open = path.find(u'%', i);
    if (open == WideStringView::npos) {
      out.append(path.substr(i));
      break;
    }
    out.append(path.substr(i, open - i));
    const size_t close = path.find(u'%', open + 1);
    if (close == WideStringView::npos) {
      out.append(path.substr(open));
      break;
    }
    const WideStringView name = path.substr(open + 1, close - open - 1);
    // "%%" gives an empty name, which is treated like an unset variable, so both signs survive.
    const char *value = name.empty() ? nullptr : std::getenv(WideToUtf8(name).c_str());
    if (value) {
      out.append(Utf8ToWide(value));
      i = close + 1;
    } else {
      // Unset: keep "%NAME" and let the closing "%" start the next reference.
      out.append(path.substr(open, close - open));
      // With A unset and B set to x, "%A%B%" gives "%A" and then "x".
      i = close;
    }
  }
  // Strips trailing null characters; a path without "%" has already returned and keeps its own.
  while (!out.empty() && out.back() == u'\0')
    out.pop_back();
  return out;
}

WideString ExpandPath(WideStringView path, WideStringView base) {
  // Expanding first lets a variable that holds an absolute path escape the join with the base.
  const WideString expanded = ExpandEnvVars(path);
  return MakeAbsolutePath(base.empty() ? WideStringView(ProgramFolder) : base, expanded);
}
