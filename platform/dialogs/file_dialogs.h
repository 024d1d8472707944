#pragma once
// The system dialogs the controls open: choosing a file to open (the desktop's chooser through
// the portal, portal_file_chooser.h) and choosing a colour (Cancel on a display until the
// colour controls bring a dialog of their own). Tests install scripted ones that answer from a
// queue and report any request they were given no answer for.

#include "platform/service_slot.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace plat {

struct FileOpenRequest {
  std::string title;                 // UTF-8
  std::string initial_folder;        // when it exists
  std::string filter_name;           // shown for Patterns
  std::vector<std::string> patterns; // "*.png" ...; none: every file
};

class FileOpenDialog {
public:
  virtual ~FileOpenDialog() = default;
  // The chosen file, or nullopt when cancelled or when no chooser is available. Keeps the
  // calling thread's event loop running while it waits, so anything may happen meanwhile.
  virtual std::optional<std::string> open(const FileOpenRequest &request) = 0;
};

FileOpenDialog &portal_file_open_dialog();
using FileOpenDialogSlot = ServiceSlot<FileOpenDialog, portal_file_open_dialog>;
inline FileOpenDialog &CurrentFileOpenDialog() { return FileOpenDialogSlot::current(); }
using ScopedFileOpenDialog = FileOpenDialogSlot::Scoped;

class ColorDialog {
public:
  virtual ~ColorDialog() = default;
  // The chosen colour (ARGB), or nullopt when cancelled.
  virtual std::optional<uint32_t> choose(uint32_t initial) = 0;
};

ColorDialog &display_color_dialog();
using ColorDialogSlot = ServiceSlot<ColorDialog, display_color_dialog>;
inline ColorDialog &CurrentColorDialog() { return ColorDialogSlot::current(); }
using ScopedColorDialog = ColorDialogSlot::Scoped;

// Answers each request with the next queued answer, after running OnRequest (where a test does
// what may happen while a real dialog is up). A request without a queued answer is reported
// as a failure (rtl/failure.h) and cancelled. UI thread only.
class ScriptedFileOpenDialog final : public FileOpenDialog {
public:
  std::optional<std::string> open(const FileOpenRequest &request) override;
  std::deque<std::optional<std::string>> answers;
  std::vector<FileOpenRequest> requests;
  std::function<void()> on_request;
};

class ScriptedColorDialog final : public ColorDialog {
public:
  std::optional<uint32_t> choose(uint32_t initial) override;
  std::deque<std::optional<uint32_t>> answers;
  std::vector<uint32_t> requests;
  std::function<void()> on_request;
};

} // namespace plat
