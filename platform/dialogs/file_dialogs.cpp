/*
 * Supplies the dialogs used by default and the scripted ones for tests. The default file dialog
 * forwards its request to the portal, while the default colour dialog answers as if cancelled. The
 * scripted ones record the request, run the hook and only then look at the queue, so the hook can
 * still queue the answer to the request being served.
 */
#include "platform/dialogs/file_dialogs.h"

#include "platform/dialogs/portal_file_chooser.h"
#include "rtl/failure.h"

#include <memory>

namespace plat {
namespace {

class PortalFileOpenDialog final : public FileOpenDialog {
public:
  std::optional<std::string> open(const FileOpenRequest &request) override {
    // False asks for a file; the folder picker passes true to the same function.
    return portal::open_file(
        {request.title, request.initial_folder, false, request.filter_name, request.patterns});
  }
};

// Cancels every request until a colour dialog is installed.
class CancellingColorDialog final : public ColorDialog {
public:
  std::optional<uint32_t> choose(uint32_t) override { return std::nullopt; }
};

} // namespace

FileOpenDialog &portal_file_open_dialog() {
  static PortalFileOpenDialog dialog;
  return dialog;
}

ColorDialog &display_color_dialog() {
  static CancellingColorDialog dialog;
  return dialog;
}

std::optional<std::string> ScriptedFileOpenDialog::open(const FileOpenRequest &request) {
  requests.push_back(request);
  if (on_request)
    on_request();
  if (answers.empty()) {
    ReportFailure("an open-file dialog was shown that no answer was queued for");
    return std::nullopt;
  }
  // A queued nullopt plays a user's Cancel, without the failure report that an empty queue brings.
  std::optional<std::string> answer = std::move(answers.front());
  answers.pop_front();
  return answer;
}

std::optional<uint32_t> ScriptedColorDialog::choose(uint32_t initial) {
  requests.push_back(initial);
  if (on_request)
    on_request();
  if (answers.empty()) {
    ReportFailure("a colour dialog was shown that no answer was queued for");
    return std::nullopt;
  }
  const std::optional<uint32_t> answer = answers.front();
  answers.pop_front();
  return answer;
}

} // namespace plat
