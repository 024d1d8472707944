#pragma once
// Internal: picture libraries loaded with dlopen when a picture of theirs is first read or
// written, so that a program that never opens one neither maps nor relocates them (and the
// libraries behind them) at start-up. Only sources under platform/gfx/codecs/ include this.

#include <dlfcn.h>

#include <type_traits>

namespace plat::gfx::codec {

// The table of functions of the library Soname, which Fill(table, bind) fills by calling
// bind(field, "name") for each; null when the library or one of the functions is missing. The
// library stays loaded for the process's life. Call once per table (from a function-local
// static).
template <class Table, class Fill> const Table *load_library(const char *soname, Fill fill) {
  void *handle = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
  if (!handle)
    return nullptr;
  static Table table;
  bool complete = true;
  auto bind = [&](auto &function, const char *name) {
    function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(dlsym(handle, name));
    complete = complete && function;
  };
  fill(table, bind);
  return complete ? &table : nullptr;
}

} // namespace plat::gfx::codec
