#pragma once
// Paths as the launcher stores them: with %NAME% environment references and relative to a
// base folder. Safe on any thread.

#include "rtl/wide_string.h"

// Replaces every %NAME% whose variable is set by its value; a reference to an unset variable
// stays as written. The path unchanged when it holds no "%". No length limit.
WideString ExpandEnvVars(WideStringView path);
// ExpandEnvVars, then MakeAbsolutePath against Base (the program folder when Base is empty).
WideString ExpandPath(WideStringView path, WideStringView base);
