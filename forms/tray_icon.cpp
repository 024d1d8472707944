/*
 * Ties a tray icon component to the window system's native icon. The first successful show creates
 * a message target on the main event loop and a native icon that reports to it; later changes of
 * visibility or picture go straight to the native object. Messages for the target arrive in
 * HandleMessage, which turns them into hint, mouse-down and popup-menu actions. Picture and hint
 * are kept here, so both can be set before a native icon exists.
 */
#include "forms/tray_icon.h"

#include "forms/application.h"
#include "forms/hint_window.h"
#include "forms/menus.h"
#include "forms/message_views.h"
#include "platform/gfx/image_codec.h"
#include "platform/messages.h"
#include "rtl/class_builder.h"

namespace {

// The hint sits below and right of the pointer, as a control's hint does.
constexpr int kHintOffset = 16;

} // namespace

TTrayIcon::TTrayIcon(TComponent *owner) : TComponent(owner) {}

void TTrayIcon::BeforeDestruction() {
  // The native icon goes before the target it reports to. The stored loop is only compared until
  // it proves to be the current main loop, and only then is it used.
  m_native.reset();
  if (m_target && m_loop && m_loop == plat::EventLoop::main())
    m_loop->destroy_target(m_target);
  m_target = 0;
  HideHint();
  Super::BeforeDestruction();
}

void TTrayIcon::SetVisible(bool value) {
  if (!StoreChanged(m_visible, value))
    return;
  if (!m_native && value) {
    plat::WindowSystem *system = Application ? Application->WindowSystem() : nullptr;
    plat::EventLoop *loop = plat::EventLoop::main();
    if (!system || !loop)
      return;
    m_loop = loop;
    // The target dies with the icon, before it; the weak reference covers messages queued
    // for it meanwhile.
    m_target = loop->create_target([self = TWeakRef<TTrayIcon>(this)](const plat::Message &m) {
      TTrayIcon *icon = self.Get();
      return icon ? icon->HandleMessage(m) : int64_t{0};
    });
    m_native = system->create_tray_icon(m_target);
    if (!m_native)
      return;
    // A picture set earlier was only stored, so it is handed over now, before the icon is shown.
    m_native->set_picture(m_icon);
  }
  if (m_native)
    m_native->set_visible(value);
  if (!value)
    HideHint();
}

void TTrayIcon::SetIcon(const plat::PixelBuffer &value) {
  m_icon = value;
  if (m_native)
    m_native->set_picture(m_icon);
}

bool TTrayIcon::LoadIconFromFile(WideStringView file_name) {
  plat::gfx::Image image;
  if (!plat::gfx::load_image_file(WideToUtf8(file_name), image) || image.empty())
    return false;
  SetIcon(image.pixels());
  return true;
}

void TTrayIcon::SetHint(const WideString &value) {
  // A hint already on screen keeps its old text until the next pointer move calls ShowHint; only
  // an empty text acts at once.
  m_hint = value;
  if (m_hint.empty())
    HideHint();
}

TPopupMenu *TTrayIcon::PopupMenu() const { return m_popup_menu.Get(); }

void TTrayIcon::SetPopupMenu(TPopupMenu *value) { m_popup_menu = value; }

void TTrayIcon::ShowHint(int x, int y) {
  if (m_hint.empty() || !Application)
    return;
  // Made on first use and then reused, since HideHint releases the window's handle and keeps the
  // object.
  if (!m_hint_window)
    m_hint_window = new THintWindow(this);
  m_hint_window->ActivateHint({x + kHintOffset, y + kHintOffset}, m_hint);
}

void TTrayIcon::HideHint() {
  if (m_hint_window)
    m_hint_window->ReleaseHandle();
}

int64_t TTrayIcon::HandleMessage(const plat::Message &message) {
  const int x = plat::PointX(message.lparam), y = plat::PointY(message.lparam);
  const TShiftState shift = MouseFlagsToShiftState(message.wparam);
  switch (message.id) {
  case plat::msg::MouseMove:
    ShowHint(x, y);
    break;
  case plat::msg::MouseLeave:
    HideHint();
    break;
  case plat::msg::LButtonDown:
  case plat::msg::RButtonDown:
  case plat::msg::MButtonDown: {
    HideHint();
    const TMouseButton button = message.id == plat::msg::LButtonDown   ? mbLeft
                                : message.id == plat::msg::RButtonDown ? mbRight
                                                                       : mbMiddle;
    OnMouseDown(this, button, shift, x, y);
    break;
  }
  case plat::msg::RButtonUp:
    // The menu is held weakly, so one that has been freed reads as null here and nothing opens.
    if (TPopupMenu *menu = PopupMenu()) {
      menu->SetPopupComponent(this);
      menu->Popup(x, y);
    }
    break;
  default:
    break;
  }
  return 0;
}

TAMSEL_PUBLISH(TTrayIcon, b) {
  b.Bool("Visible", &Self::Visible, &Self::SetVisible).Default(false);
  b.WideText("Hint", &Self::Hint, &Self::SetHint);
  b.Object("PopupMenu", &Self::PopupMenu, &Self::SetPopupMenu);
  b.Event("OnMouseDown", &Self::OnMouseDown);
}
