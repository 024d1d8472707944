#include "platform/dialogs/folder_picker.h"

#include "platform/dialogs/portal_file_chooser.h"

namespace plat {
namespace {

class PortalFolderPicker final : public FolderPicker {
public:
  std::optional<std::string> pick(const FolderPickRequest &request) override {
    // True asks for a folder, so the filter name and patterns stay empty.
    return portal::open_file({request.title, request.initial_folder, true, {}, {}});
  }
};

} // namespace

FolderPicker &portal_folder_picker() {
  static const std::unique_ptr<FolderPicker> portal = make_portal_folder_picker();
  return *portal;
}

std::unique_ptr<FolderPicker> make_portal_folder_picker() {
  return std::make_unique<PortalFolderPicker>();
}

std::optional<std::string> RecordingFolderPicker::pick(const FolderPickRequest &request) {
  std::lock_guard lock(m_mutex);
  m_requests.push_back(request);
  return answer;
}

// Returns a copy, which stays valid while other threads go on calling pick.
std::vector<FolderPickRequest> RecordingFolderPicker::requests() const {
  std::lock_guard lock(m_mutex);
  return m_requests;
}

} // namespace plat
