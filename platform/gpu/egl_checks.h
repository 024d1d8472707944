#pragma once
// Checks to make before calling into EGL through libepoxy, which aborts the process when a
// library or an entry point is missing: the GL back end and the window systems' surface code
// make them before their first call.

namespace plat::gpu {

// Whether libepoxy can open the EGL library.
bool egl_library_available();
// Whether the space-separated extension list holds Name as a whole word (false for null).
bool has_extension_word(const char *list, const char *name);

} // namespace plat::gpu
