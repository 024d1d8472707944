#pragma once
// TTrayIcon: the program's icon in the desktop's notification area. It shows Icon while
// Visible; resting the pointer on it shows Hint in the application's hint window; a press calls
// OnMouseDown with the pointer's screen position, and a right-button release opens PopupMenu
// there. Without a window system or a tray host the icon simply does not show. UI thread only.

#include "forms/control.h"
#include "platform/pixels.h"
#include "platform/window.h"
#include "rtl/component.h"
#include "rtl/wide_string.h"

#include <memory>

class THintWindow;
class TPopupMenu;

class TTrayIcon : public TComponent {
  TAMSEL_CLASS(TTrayIcon, TComponent)
public:
  explicit TTrayIcon(TComponent *owner);
  void BeforeDestruction() override;

  bool Visible() const { return m_visible; }
  void SetVisible(bool value);
  // Premultiplied; the host scales it to its slot.
  const plat::PixelBuffer &Icon() const { return m_icon; }
  void SetIcon(const plat::PixelBuffer &value);
  // The first picture of an icon or image file; false (the icon kept) when none can be read.
  bool LoadIconFromFile(WideStringView file_name);
  const WideString &Hint() const { return m_hint; }
  void SetHint(const WideString &value);
  TPopupMenu *PopupMenu() const;
  void SetPopupMenu(TPopupMenu *value);
  // X and Y are screen pixels.
  TMouseEvent OnMouseDown;

  // The notification area shows the icon now.
  bool Docked() const { return m_native && m_native->docked(); }

private:
  int64_t HandleMessage(const plat::Message &message);
  void ShowHint(int x, int y);
  void HideHint();

  bool m_visible = false;
  plat::PixelBuffer m_icon;
  WideString m_hint;
  TWeakRef<TPopupMenu> m_popup_menu;
  plat::EventLoop *m_loop = nullptr;
  plat::Handle m_target = 0;
  std::unique_ptr<plat::TrayIcon> m_native;
  THintWindow *m_hint_window = nullptr; // owned
};
