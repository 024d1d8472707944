/*
 * Keeps a row or column of check buttons in step with a page count and a current page. Setting the
 * count makes or frees buttons at the end of the list; setting the index checks the button whose
 * tag equals it and unchecks the rest. A click travels the other way: the button's OnChange
 * reaches PageButtonChanged, which passes the tag to SetPageIndex, and that raises the indicator's
 * own OnChange. The child tree owns the buttons and the list holds weak references, so an entry
 * can be null.
 */
#include "widgets/kp_page_indicator.h"

#include "rtl/class_builder.h"
#include "rtl/class_info.h"
#include "rtl/failure.h"
#include "rtl/numbers.h"
#include "rtl/text.h"
#include "widgets/kp_picture_button.h"

#include <algorithm>
#include <string>

namespace {

constexpr int32_t kMostPages = 100;

float Whole(float value) { return static_cast<float>(Round(value)); }

} // namespace

TkePageIndicator::TkePageIndicator(TComponent *owner) : TkpControlAdv(owner) { SetAutoSize(true); }

TkePageIndicator::~TkePageIndicator() = default;

void TkePageIndicator::BeforeDestruction() {
  // The buttons are children: the tree frees them; only the list goes here.
  m_buttons.clear();
  TkpControlAdv::BeforeDestruction();
}

TkeCheckButton *TkePageIndicator::Button(int index) const {
  if (index < 0 || index >= ButtonCount())
    return nullptr;
  return m_buttons[static_cast<size_t>(index)].Get();
}

void TkePageIndicator::NotifyChange() {
  if (HasState(csLoading))
    return;
  FireHandler(OnChange, TkpHandler::OnChange_);
}

// --- pages -------------------------------------------------------------------------------------

void TkePageIndicator::FreeButtonsFrom(size_t count) {
  // Frees from the back, so the remaining buttons keep their positions and tags. An entry whose
  // button is already gone is just dropped.
  while (m_buttons.size() > count) {
    TkeCheckButton *button = m_buttons.back().Get();
    m_buttons.pop_back();
    if (button)
      TObject::Free(button); // leaves the indicator's children before it goes
  }
}

void TkePageIndicator::SetPageCount(int32_t value) {
  value = std::clamp(value, 0, kMostPages);
  if (value == m_page_count)
    return;
  // Asked for 50 with the default limit of 20, this keeps 20. The 50 is forgotten, so raising the
  // limit later adds no pages by itself.
  m_page_count = std::min(value, m_max_display_page_count);
  Guarded(
      [&] {
        const auto wanted = static_cast<size_t>(m_page_count);
        const float s = static_cast<float>(m_separation);
        // Buttons already in the list stay as they are: going from 3 to 5 pages makes p = 3 and 4,
        // while going from 5 to 2 makes none here and FreeButtonsFrom drops the last three.
        for (size_t p = m_buttons.size(); p < wanted; ++p) {
          auto *button = new TkeCheckButton(nullptr);
          button->SetStored(false);
          button->SetLocked(true);
          button->SetName("bt" + std::to_string(p));
          button->SetTag(static_cast<int32_t>(p + 1));
          AddObject(button);
          // A page index set before its button existed takes effect here, since PageIndex may lie
          // above the count. Quietly, because the current page has not changed.
          button->SetCheckedQuietly(button->Tag() == m_page_index);
          button->SetMouseHotBrightness(m_hot_brightness);
          button->SetMouseDownBrightness(m_down_brightness);
          button->SetSrcChecked(m_src_checked);
          button->SetSrcUnChecked(m_src_unchecked);
          button->SetSrcComb(m_src_comb);
          const float fp = static_cast<float>(p);
          if (m_is_horz)
            button->SetBounds(2 * s + fp * (button->Width() + s), s, button->Width(),
                              button->Height());
          else
            button->SetBounds(s, 2 * s + fp * (button->Height() + s), button->Width(),
                              button->Height());
          // Connected last, so that setting up the button cannot reach SetPageIndex.
          button->OnChange = TNotifyEvent::Bind<&TkePageIndicator::PageButtonChanged>(this);
          m_buttons.emplace_back(button);
        }
        FreeButtonsFrom(wanted);
      },
      this);
  LayoutChanged();
}

void TkePageIndicator::PageButtonChanged(TObject *sender) {
  if (auto *button = dynamic_cast<TkeCheckButton *>(sender))
    SetPageIndex(button->Tag());
}

void TkePageIndicator::SetPageIndex(int32_t value) {
  value = std::max(0, value);
  if (value != m_page_index) {
    m_page_index = value;
    const TWeakRef<TkePageIndicator> self(this);
    for (size_t i = 0; i < m_buttons.size() && self.Get(); ++i) {
      TkeCheckButton *button = m_buttons[i].Get();
      if (!button)
        continue;
      button->SetTag(static_cast<int32_t>(i + 1));
      // The handler is taken off while the check mark changes. Otherwise unchecking the old page's
      // button would call PageButtonChanged with the old tag and turn the index back: from page 1
      // to 3, button 1 would ask for page 1 again.
      const TNotifyEvent handler = button->OnChange;
      button->OnChange = {};
      const TWeakRef<TkeCheckButton> alive(button);
      button->SetChecked(button->Tag() == m_page_index);
      // SetChecked can run code that frees the button, so it is touched again only when the weak
      // reference still holds.
      if (alive.Get()) {
        button->Repaint();
        button->OnChange = handler;
      }
    }
    if (self.Get())
      NotifyChange();
    return;
  }
  // A click on the current page's button unchecked it: check it again. Only a page that has a
  // button: the index may lie above the pages shown.
  if (value > 0)
    if (TkeCheckButton *button = Button(value - 1))
      button->SetChecked(true);
}

// --- settings ----------------------------------------------------------------------------------

void TkePageIndicator::SetMaxDisplayPageCount(int32_t value) {
  // The new limit has to be stored first, because SetPageCount reads it. With 8 pages, a limit of
  // 5 frees the last three.
  if (!StoreChanged(m_max_display_page_count, value))
    return;
  if (value < m_page_count)
    SetPageCount(value);
}

void TkePageIndicator::SetIsHorz(bool value) {
  if (StoreChanged(m_is_horz, value))
    LayoutChanged();
}

void TkePageIndicator::SetSeparation(int32_t value) {
  if (StoreChanged(m_separation, value))
    LayoutChanged();
}

void TkePageIndicator::SetSrcChecked(const WideString &value) {
  // The resolved name is compared, stored and handed on, so SrcChecked returns that and not the
  // text passed in. Buttons made later take it from the field.
  const WideString name = ResolvePath(value);
  if (!StoreChanged(m_src_checked, name))
    return;
  for (const auto &ref : m_buttons)
    if (TkeCheckButton *button = ref.Get())
      button->SetSrcChecked(name);
}

void TkePageIndicator::SetSrcUnChecked(const WideString &value) {
  const WideString name = ResolvePath(value);
  if (!StoreChanged(m_src_unchecked, name))
    return;
  for (const auto &ref : m_buttons)
    if (TkeCheckButton *button = ref.Get())
      button->SetSrcUnChecked(name);
}

void TkePageIndicator::SetSrcComb(const WideString &value) {
  const WideString name = ResolvePath(value);
  if (!StoreChanged(m_src_comb, name))
    return;
  for (const auto &ref : m_buttons)
    if (TkeCheckButton *button = ref.Get())
      button->SetSrcComb(name);
}

void TkePageIndicator::SetMouseHotBrightness(int32_t value) {
  m_hot_brightness = std::clamp(value, -100, 100);
}

void TkePageIndicator::SetMouseDownBrightness(int32_t value) {
  m_down_brightness = std::clamp(value, -100, 100);
}

// --- layout ------------------------------------------------------------------------------------

void TkePageIndicator::Realign() {
  TkpControlAdv::Realign();
  // A Realign that arrives while this one sets bounds or sizes ends here, so the layout cannot
  // recurse into itself.
  if (m_realigning)
    return;
  m_realigning = true;
  Guarded(
      [&] {
        std::vector<TkeCheckButton *> buttons;
        for (const auto &ref : m_buttons)
          if (TkeCheckButton *button = ref.Get())
            buttons.push_back(button);
        const float s = static_cast<float>(m_separation);
        const float n = static_cast<float>(buttons.size());
        if (AutoSize() || !m_center) {
          for (size_t i = 0; i < buttons.size(); ++i) {
            TkeCheckButton *b = buttons[i];
            const float w = Whole(b->Width()), h = Whole(b->Height()), fi = static_cast<float>(i);
            if (m_is_horz)
              b->SetBounds(2 * s + fi * (w + s), s, w, h);
            else
              b->SetBounds(s, 2 * s + fi * (h + s), w, h);
          }
          if (buttons.empty()) {
            SetWidth(15);
            SetHeight(15);
          } else if (AutoSize()) {
            const float w = Whole(buttons[0]->Width()), h = Whole(buttons[0]->Height());
            if (m_is_horz) {
              // The sum leaves 2 * s at each end: three buttons 15 wide with s = 5 start at 10, 30
              // and 50, the last ends at 65, and the width is 20 * 3 + 15 = 75. A negative
              // Separation can push the sum below zero; the floor of 5 then holds.
              SetWidth(std::max((w + s) * n + 3 * s, 5.0f));
              SetHeight(std::max(h + 2 * s, 5.0f));
            } else {
              SetWidth(std::max(w + 2 * s, 5.0f));
              SetHeight(std::max((h + s) * n + 3 * s, 5.0f));
            }
          }
          return;
        }
        if (buttons.empty())
          return;
        const float w = Whole(buttons[0]->Width()), h = Whole(buttons[0]->Height());
        for (size_t i = 0; i < buttons.size(); ++i) {
          const float fi = static_cast<float>(i);
          float x = 0, y = 0;
          if (m_is_horz) {
            const float total = (w + s) * n + 3 * s;
            // Half the spare room goes in front. At width 205 the three buttons of 15 with s = 5
            // need 75, so 65 is added and they stand at 75, 95 and 115. Without spare room the
            // offset is 0.
            x = (total < Width() ? Whole((Width() - total) / 2) : 0) + 2 * s + fi * (w + s);
            y = h + 2 * s < Height() ? Whole((Height() - (h + 2 * s)) / 2) + s : s;
          } else {
            const float total = (h + s) * n + 3 * s;
            y = (total < Height() ? Whole((Height() - total) / 2) : 0) + 2 * s + fi * (h + s);
            x = w + 2 * s < Width() ? Whole((Width() - (w + 2 * s)) / 2) + s : s;
          }
          buttons[i]->SetBounds(x, y, buttons[i]->Width(), buttons[i]->Height());
        }
      },
      this);
  m_realigning = false;
}

// Each Default repeats the starting value of its field, or for AutoSize what the constructor sets;
// change them together.
TAMSEL_PUBLISH(TkePageIndicator, b) {
  b.Integer("PageIndex", &Self::PageIndex, &Self::SetPageIndex).Default(0);
  b.Integer("PageCount", &Self::PageCount, &Self::SetPageCount).Default(0);
  b.Bool("IsHorz", &Self::IsHorz, &Self::SetIsHorz).Default(true);
  b.Bool("Center", &Self::Center, &Self::SetCenter).Default(true);
  b.Integer("Separation", &Self::Separation, &Self::SetSeparation).Default(5);
  b.Integer("MaxDisplayPageCount", &Self::MaxDisplayPageCount, &Self::SetMaxDisplayPageCount)
      .Default(20);
  b.WideText("SrcChecked", &Self::SrcChecked, &Self::SetSrcChecked);
  b.WideText("SrcUnChecked", &Self::SrcUnChecked, &Self::SetSrcUnChecked);
  b.WideText("SrcComb", &Self::SrcComb, &Self::SetSrcComb);
  b.Event("OnChange", &Self::OnChange);
  b.Integer("MouseHotBrightness", &Self::MouseHotBrightness, &Self::SetMouseHotBrightness)
      .Default(10);
  b.Integer("MouseDownBrightness", &Self::MouseDownBrightness, &Self::SetMouseDownBrightness)
      .Default(-10);
  b.Bool("AutoSize", &Self::AutoSize, &Self::SetAutoSize).Default(true);
}
