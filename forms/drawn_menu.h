#pragma once
// TDrawnMenuPresenter: the menu presenter that draws pop-up menus itself, in windows of the
// window layer's popup kind (borderless, top-most, never activated, shown or clicked; the keys
// their owner receives come to them). The window that has the keyboard focus when a menu
// opens owns it and keeps the focus throughout.
//
// A plain look: items with their "&" hot keys underlined, separators, check marks and radio
// dots, disabled items greyed, the default item bold, shortcut texts right-aligned and an
// arrow at items with sub-items. The mouse highlights the item under it and opens sub-menus
// at once; a release over an enabled item chooses it (once the pointer has moved over the
// menu or pressed in it, so the release of the click that opened it chooses nothing), a press
// outside every open level cancels. Keys: Up/Down/Home/End move the highlight over enabled
// items, Right or Enter opens a sub-menu, Left or Esc closes the innermost sub-menu (Esc at
// the top cancels), Enter chooses, a hot key chooses its item (or opens its sub-menu; several
// items with one hot key take the highlight in turn). The menu also closes when the program
// ends its loop or loses the focus to another program.

#include "forms/menus.h"

#include <memory>
#include <string>
#include <vector>

namespace plat {
class Window;
class WindowSystem;
struct Message;
} // namespace plat

class TDrawnMenuPresenter : public TMenuPresenter {
public:
  TDrawnMenuPresenter();
  ~TDrawnMenuPresenter() override;
  TDrawnMenuPresenter(const TDrawnMenuPresenter &) = delete;
  TDrawnMenuPresenter &operator=(const TDrawnMenuPresenter &) = delete;

  // Runs the menu on the application's window system and loop; a cancel at once without
  // them, with no entries, or while another menu of this presenter runs.
  TWeakRef<TMenuItem> Run(TPopupMenu &menu, const std::vector<TMenuEntry> &entries,
                          TPoint pos) override;

  // While a menu runs: its open levels (the menu, then each open sub-menu), the window of a
  // level, its highlighted entry (-1 for none) and where an entry lies on the screen (empty
  // for no such level or entry).
  bool Running() const { return m_running; }
  int LevelCount() const { return static_cast<int>(m_levels.size()); }
  plat::Window *LevelWindow(int level) const;
  int Selected(int level) const;
  TRect EntryRect(int level, int index) const;

  // The look's colours (0xAARRGGBB), for tests that probe the drawing.
  static constexpr TColor kBackground = 0xFFF6F6F6u;
  static constexpr TColor kFrame = 0xFF8A8A8Au;
  static constexpr TColor kText = 0xFF1A1A1Au;
  static constexpr TColor kDisabledText = 0xFFA0A0A0u;
  static constexpr TColor kHighlight = 0xFF3268C8u;
  static constexpr TColor kHighlightText = 0xFFFFFFFFu;
  static constexpr TColor kDisabledHighlight = 0xFFE2E2E2u;
  static constexpr TColor kSeparator = 0xFFD0D0D0u;

private:
  struct Level;

  Level *OpenLevel(const std::vector<TMenuEntry> &entries, TRect anchor, bool submenu);
  void CloseLevelsAbove(int level);
  void Paint(int depth);
  int64_t Dispatch(const plat::Message &message);
  void MouseAt(TPoint screen, bool pressed, bool released);
  void KeyDown(int key);
  void CharTyped(WideChar c);
  // Highlights an entry of a level, closing deeper levels that do not belong to it; with
  // Open, an enabled entry's sub-menu opens (its first item highlighted when Keyboard).
  void Select(int level, int index, bool open, bool keyboard);
  // Chooses an enabled leaf entry, or opens an enabled entry's sub-menu.
  void Activate(int level, int index, bool keyboard);
  void Finish(TWeakRef<TMenuItem> chosen);
  // Which depth's window a message came to; -1 for none of ours.
  int FindDepth(uint64_t target) const;
  bool HitTest(TPoint screen, int &level, int &index) const;

  plat::WindowSystem *m_system = nullptr;
  uint64_t m_owner = 0; // the owner window's handle
  std::vector<std::unique_ptr<Level>> m_levels;
  std::vector<std::unique_ptr<plat::Window>> m_windows; // one per depth, hidden while closed
  TWeakRef<TMenuItem> m_chosen;
  bool m_running = false;
  bool m_done = false;
  bool m_armed = false; // the pointer moved over the menu or pressed in it
};

// The look drawn menus take: colours (0xAARRGGBB), the font, an item's row height and the
// padding inside the frame. Without a look installed, the presenter's plain one. A toolkit
// above installs its own at start-up; values out of range are clamped where they are used.
struct TMenuLook {
  TColor Background = TDrawnMenuPresenter::kBackground;
  TColor Frame = TDrawnMenuPresenter::kFrame;
  TColor Text = TDrawnMenuPresenter::kText;
  TColor DisabledText = TDrawnMenuPresenter::kDisabledText;
  TColor Highlight = TDrawnMenuPresenter::kHighlight;
  TColor HighlightText = TDrawnMenuPresenter::kHighlightText;
  TColor DisabledHighlight = TDrawnMenuPresenter::kDisabledHighlight;
  TColor Separator = TDrawnMenuPresenter::kSeparator;
  std::string FontFamily = "DejaVu Sans";
  int FontSize = 12;
  int ItemHeight = 22;
  int Padding = 2;
};

const TMenuLook &MenuLook();
// Menus opened from now on take Look.
void SetMenuLook(const TMenuLook &look);
// Back to the plain look.
void ResetMenuLook();

// Where a toolkit's look comes from: asked each time a drawn menu opens, so the toolkit reads
// its style only once menus are used. False leaves the look as it is.
class TMenuLookSource {
public:
  virtual bool ReadMenuLook(TMenuLook &look) = 0;

protected:
  ~TMenuLookSource() = default;
};

// Not owned; null for none (the plain look stays).
void SetMenuLookSource(TMenuLookSource *source);
