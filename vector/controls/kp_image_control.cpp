/*
 * Keeps a bitmap of its own and shows a fitted copy of it in the style's image part. Pictures
 * arrive from the dialog, a drop or SetData, and each way in ends by changing m_bitmap. The
 * bitmap's change event leads to DoBitmapChanged, which redraws the image part and then fires
 * OnChange. The image part exists only between ApplyStyle and FreeStyle, while the bitmap lives as
 * long as the control.
 */
#include "vector/controls/kp_image_control.h"

#include "platform/dialogs/file_dialogs.h"
#include "rtl/class_builder.h"
#include "rtl/numbers.h"
#include "rtl/text.h"
#include "util/file_utils.h"
#include "vector/core/kp_image.h"
#include "vector/graphics/kp_bitmap.h"
#include "vector/graphics/kp_canvas.h"
#include "vector/graphics/kp_geometry.h"
#include "vector/graphics/kp_matrix.h"
#include "vector/graphics/kp_object_refs.h"

#include <string>
#include <vector>

namespace {

// Splits the list at semicolons, where the last piece ends at the end of the text. For
// "*.bmp;*.jpg" the pieces start at 0 and 6, and the next start, 12, is past the length of 11 and
// ends the loop.
std::vector<std::string> Patterns() {
  std::vector<std::string> patterns;
  std::string all = TkpImageControl::FileTypes();
  size_t start = 0;
  while (start <= all.size()) {
    const size_t end = std::min(all.find(';', start), all.size());
    patterns.push_back(all.substr(start, end - start));
    start = end + 1;
  }
  return patterns;
}

} // namespace

TkpImageControl::TkpImageControl(TComponent *owner)
    : TkpControl(owner), m_bitmap(MakeOwned<TkpBitmap>(1, 1)) {
  SetCanFocused(true);
  m_bitmap->OnChange = TNotifyEvent::Bind<&TkpImageControl::BitmapNotify>(this);
}

TkpImageControl::~TkpImageControl() = default;

// A dot before the last slash belongs to a folder name, so "a.b/c" has no extension. "photo.PNG"
// gives ".png", which is compared with each pattern less its leading star.
bool TkpImageControl::IsPictureFile(WideStringView file_name) {
  const size_t dot = file_name.rfind(u'.');
  const size_t slash = file_name.find_last_of(u"/\\");
  if (dot == WideStringView::npos || (slash != WideStringView::npos && slash > dot))
    return false;
  const std::string extension = LowerCase(WideToUtf8(file_name.substr(dot)));
  for (const std::string &pattern : Patterns())
    if (pattern.size() > 1 && pattern.substr(1) == extension)
      return true;
  return false;
}

void TkpImageControl::SetBitmap(const TkpBitmap *value) {
  if (value)
    m_bitmap->Assign(value);
}

void TkpImageControl::ApplyStyle() {
  const TWeakRef<TkpImageControl> self(this);
  TkpControl::ApplyStyle();
  if (!self.Get())
    return;
  // A style without a TkpImage named "image" leaves m_image null; the control then still keeps its
  // bitmap and reports changes, but draws nothing.
  auto *image = dynamic_cast<TkpImage *>(FindResource("image"));
  m_image = image;
  if (image)
    image->SetBitmap(m_bitmap.get());
}

void TkpImageControl::FreeStyle() { m_image = nullptr; }

void TkpImageControl::DoBitmapChanged() {
  if (TkpImage *image = m_image.Get()) {
    TkpRect fitted{0, 0, static_cast<float>(m_bitmap->Width()),
                   static_cast<float>(m_bitmap->Height())};
    // The picture is scaled down to the image part with its proportions kept: 400 x 200 in a 100 x
    // 100 part becomes 100 x 50.
    plFitRect(fitted, image->GetLocalRect());
    const int64_t w = Round(fitted.Right - fitted.Left), h = Round(fitted.Bottom - fitted.Top);
    TkpBitmap *shown = image->Bitmap();
    // Rounding can bring a very thin picture to 0: 1000 x 1 fitted to a width of 100 is 0.1 high.
    // The shown bitmap is then left as it was.
    if (w >= 1 && h >= 1 && BitmapSizeAllowed(w, h)) {
      shown->SetSize(static_cast<int>(w), static_cast<int>(h));
      shown->Clear(0);
      if (TkpCanvas *canvas = shown->Canvas()) {
        const uint32_t state = canvas->SaveCanvas();
        canvas->BeginScene();
        canvas->SetMatrix(TkpMatrix{});
        canvas->DrawBitmap(
            m_bitmap.get(),
            {0, 0, static_cast<float>(m_bitmap->Width()), static_cast<float>(m_bitmap->Height())},
            {0, 0, static_cast<float>(w), static_cast<float>(h)}, 1, false);
        canvas->EndScene();
        canvas->RestoreCanvas(state);
      }
    }
    image->Repaint();
  }
  // Fires with or without an image part, so listeners hear of changes made before a style is
  // applied.
  FireHandler(OnChange, TkpHandler::OnChange_);
}

void TkpImageControl::LoadFile(WideStringView file_name) {
  // The loader leaves the bitmap as it was when the file is missing or unreadable.
  m_bitmap->LoadFromFile(file_name);
}

void TkpImageControl::Click() {
  const TWeakRef<TkpImageControl> self(this);
  TkpControl::Click();
  if (!self.Get() || !m_enable_open_dialog)
    return;
  plat::FileOpenRequest request;
  request.patterns = Patterns();
  const std::optional<std::string> chosen = plat::CurrentFileOpenDialog().open(request);
  // No value means that no file was chosen. The control may have been freed while the dialog was
  // open, so it is tested again before loading.
  if (chosen && self.Get())
    LoadFile(Utf8ToWide(*chosen));
}

void TkpImageControl::DragOver(const TkpDragObject &data, const TkpPoint &point, bool &accept) {
  TkpControl::DragOver(data, point, accept);
  // Files take precedence over the drag's source, and only the first one is looked at, the same
  // one DragDrop loads.
  if (!data.Files.empty())
    accept = FileExistsWide(data.Files[0]) && IsPictureFile(data.Files[0]);
  else
    accept = dynamic_cast<TkpImage *>(data.Source) != nullptr;
}

void TkpImageControl::DragDrop(const TkpDragObject &data, const TkpPoint &point) {
  const TWeakRef<TkpImageControl> self(this);
  TkpControl::DragDrop(data, point);
  if (!self.Get())
    return;
  if (auto *image = dynamic_cast<TkpImage *>(data.Source))
    m_bitmap->Assign(image->Bitmap());
  else if (!data.Files.empty())
    LoadFile(data.Files[0]);
}

// Refers to the control's own bitmap and not to a copy, so a holder sees later changes.
Variant TkpImageControl::GetData() const { return ObjectToVariant(m_bitmap.get()); }

void TkpImageControl::SetData(const Variant &value) {
  if (value.IsNull() || value.IsEmpty()) {
    m_bitmap->SetSize(1, 1);
  } else if (VarIsObject(value)) {
    // The object and event cases come before the text one, so that a value which also counts as
    // text is not taken for a file name. An object that is not persistent changes nothing.
    if (auto *source = dynamic_cast<TPersistent *>(VariantToObject(value)))
      m_bitmap->Assign(source);
  } else if (VarIsEvent(value)) {
    OnChange = TNotifyEvent::FromMethod(VariantToEvent(value));
  } else if (value.IsText()) {
    LoadFile(value.ToWideString());
  }
}

TAMSEL_PUBLISH(TkpImageControl, b) {
  b.Bool("CanFocused", &Self::CanFocused, &Self::SetCanFocused).Default(true);
  b.Bool("EnableOpenDialog", &Self::EnableOpenDialog, &Self::SetEnableOpenDialog).Default(true);
  b.Object("Bitmap", &Self::Bitmap, &Self::SetBitmap);
  b.Event("OnChange", &Self::OnChange);
}

TAMSEL_PUBLISH(TkpImageCell, b) {}
