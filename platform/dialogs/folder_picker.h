#pragma once
// Choosing a folder: the desktop's own folder chooser through the xdg-desktop-portal
// FileChooser, so the user gets the dialog of their desktop. Tests install a
// RecordingFolderPicker.

#include "platform/service_slot.h"

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace plat {

struct FolderPickRequest {
  std::string title;          // UTF-8
  std::string initial_folder; // selected when the dialog opens, when it exists
};

class FolderPicker {
public:
  virtual ~FolderPicker() = default;
  // The chosen folder (a path without a trailing "/"), or nullopt when cancelled or when no
  // chooser is available. Keeps the calling thread's event loop running while it waits.
  virtual std::optional<std::string> pick(const FolderPickRequest &request) = 0;
};

std::unique_ptr<FolderPicker> make_portal_folder_picker();

// The picker in use: the portal's (made on first use) unless a test installed another
// (ScopedFolderPicker, for the lifetime of that object).
FolderPicker &portal_folder_picker();
using FolderPickerSlot = ServiceSlot<FolderPicker, portal_folder_picker>;
inline FolderPicker &CurrentFolderPicker() { return FolderPickerSlot::current(); }
using ScopedFolderPicker = FolderPickerSlot::Scoped;

// Remembers every request and answers with Answer.
class RecordingFolderPicker final : public FolderPicker {
public:
  std::optional<std::string> pick(const FolderPickRequest &request) override;
  std::vector<FolderPickRequest> requests() const;
  std::optional<std::string> answer;

private:
  mutable std::mutex m_mutex;
  std::vector<FolderPickRequest> m_requests;
};

} // namespace plat
