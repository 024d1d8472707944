#pragma once
// The built-in style: a style tree (a TkpBackground whose children are the templates) kept as a
// binary component stream inside the program, built from the readable sources in data/style/.
// It is read once, by the first control that needs it, and kept until the toolkit shuts down.
// UI thread only.

#include <cstdint>
#include <span>
#include <string_view>

class TkpObject;

// The loaded built-in style; null while it is not loaded (or could not be read).
TkpObject *DefaultStyle();
// Reads the built-in style when it is not loaded yet; null when it cannot be read (the next call
// tries again).
TkpObject *LoadDefaultStyle();
// What DefaultStyle()->FindResource(Name) gives, from an index of the style; null while the style
// is not loaded.
TkpObject *FindInDefaultStyle(std::string_view name);
// Frees the loaded style (the toolkit's shutdown); the next LoadDefaultStyle reads it again.
void FreeDefaultStyle();
// The embedded stream.
std::span<const uint8_t> EmbeddedDefaultStyle();
// For tests: the stream LoadDefaultStyle reads from now on (empty: the embedded one again).
// Frees a loaded style. The bytes must outlive their use.
void SetDefaultStyleStream(std::span<const uint8_t> bytes);
