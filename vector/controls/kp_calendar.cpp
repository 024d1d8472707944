/*
 * Shows a month as a grid of day cells under month and year boxes, and offers two box controls
 * that open such a calendar as a drop-down. The date lives in m_date; an accepted change from a
 * click, a box, the wheel or a setter goes through StoreDate, which has Refill rewrite the parts,
 * updates the bound controls and then fires OnChange. While Refill sets the list and the boxes,
 * m_update_counter is raised so that their change events are not taken for a user's choice. The
 * list's Tag keeps the offset that turns day numbers into cell indexes and back. The two box
 * controls keep no date of their own but ask their calendar. Handlers may free a control, so weak
 * references to it are tested after calls that can run them.
 */
#include "vector/controls/kp_calendar.h"

#include "platform/locale.h"
#include "platform/wall_clock.h"
#include "rtl/class_builder.h"
#include "rtl/dates.h"
#include "rtl/failure.h"
#include "rtl/numbers.h"
#include "rtl/text.h"
#include "vector/controls/kp_buttons.h"
#include "vector/controls/kp_ellipses.h"
#include "vector/controls/kp_layouts.h"
#include "vector/controls/kp_list_box.h"
#include "vector/controls/kp_popup.h"
#include "vector/controls/kp_popup_box.h"
#include "vector/core/kp_background.h"
#include "vector/core/kp_scroll_arrows.h"
#include "vector/graphics/kp_bounds.h"
#include "vector/graphics/kp_brush.h"
#include "vector/graphics/kp_canvas.h"
#include "vector/graphics/kp_font.h"
#include "vector/graphics/kp_wide_strings.h"

#include <algorithm>
#include <cmath>

namespace {

// Opacity of the cells that belong to the neighbouring months. The same cells serve every month,
// so Refill must also put the shown month's cells back to 1.
constexpr float kFaded = 0.3f;

WideString IntToWide(int value) { return Utf8ToWide(IntToStr(value)); }

// A glyph of a header button: drawn by its fill only, centred, never hit.
template <class Shape> void AddGlyph(TkpButton *button) {
  auto *glyph = new Shape(nullptr);
  glyph->SetBounds(0, 0, 5, 5);
  glyph->Stroke()->SetStyle(plBrushNone);
  glyph->SetAlign(vaCenter);
  glyph->SetHitTest(false);
  glyph->SetLocked(true);
  button->AddObject(glyph);
}

TkpButton *HeaderButton(TkpLayout *header, float x) {
  auto *button = new TkpButton(nullptr);
  button->SetBounds(x, 0, 19, 19);
  button->SetAlign(vaLeft);
  button->Padding()->SetRight(2);
  button->SetResource("transparentcirclebuttonstyle");
  // A held button keeps clicking, so a held arrow runs on through the months.
  button->SetRepeatClick(true);
  header->AddObject(button);
  return button;
}

TkpPopupBox *HeaderBox(TkpLayout *header) {
  auto *box = new TkpPopupBox(nullptr);
  box->SetResource("labelstyle");
  box->Font()->SetStyle(plFontBold);
  box->SetDisableFocusEffect(true);
  box->SetLocked(true);
  header->AddObject(box);
  return box;
}

// The item width is left to the caller, and it decides the shape: a seventh of the grid's width
// gives a row of day names, the full width gives a column of week numbers.
TkpGridLayout *LabelGrid(int labels) {
  auto *grid = new TkpGridLayout(nullptr);
  grid->SetItemHeight(19);
  grid->SetLocked(true);
  for (int i = 0; i < labels; ++i) {
    auto *label = new TkpLabel(nullptr);
    label->SetTextAlign(plTextAlignCenter);
    label->SetWordWrap(false);
    grid->AddObject(label);
  }
  return grid;
}

// The I-th visual child of Grid; null past them.
TkpLabel *GridLabel(TkpGridLayout *grid, int i) {
  return grid ? dynamic_cast<TkpLabel *>(grid->Children(i)) : nullptr;
}

// Days of the month before Month, counted in Year (December for January).
int DaysOfPreviousMonth(int year, int month) {
  // January can use the same year for December, which has 31 days in any year.
  return DaysInAMonth(year, month == 1 ? 12 : month - 1);
}

// The week number of the month's first day as the calendar shows it: counted from 1 January
// whatever the first weekday.
int WeekOfFirst(double first, double january) {
  const int weekday = DayOfWeek(january);
  // The term (weekday + 1) % 7 - 3 is 0 to 3 when 1 January is a Monday to Thursday and -3 to -1
  // when it is a Friday to Sunday. For January itself a Monday gives trunc(0 / 7 + 1) = 1, while a
  // Friday gives trunc(-3 / 7 + 1) = 0, meaning that the day still belongs to the last week of the
  // year before.
  const double w = std::trunc((first - january + ((weekday + 1) % 7) - 3) / 7.0 + 1);
  return w > 0 ? static_cast<int>(w) & 0xFF : 0;
}

// Turns the week of the month's first day and a row, counted from 0, into a label. Week 0 is shown
// as 52 in the first row, and numbers past 52 start again: a December with w = 48 reads 48 to 52
// and then 1.
WideString WeekLabel(int w, int row) {
  if (w + row == 0)
    return u"52";
  if (w == 0)
    return IntToWide(row);
  if (w + row > 52)
    return IntToWide(w + row - 52);
  return IntToWide(w + row);
}

WideString DateText(double value) {
  return Utf8ToWide(plat::CurrentLocale().date_time_text(value));
}

// The drop-down of a date box: closed by a press elsewhere, never written.
TkpPopup *MakeCalendarDropDown(TkpControl *box, TWeakRef<TkpCalendar> &calendar) {
  // Besides returning the popup, this fills the caller's weak reference to the calendar inside it,
  // so a constructor must call it before it touches that calendar.
  auto *popup = new TkpPopup(nullptr);
  popup->SetResource("combopopupstyle");
  popup->SetPlacementTarget(box);
  popup->SetStaysOpen(false);
  popup->SetLocked(true);
  popup->SetDesignHide(true);
  popup->SetBounds(0, 0, 186, 166);
  auto *cal = new TkpCalendar(nullptr);
  cal->Padding()->SetRect({3, 3, 3, 3});
  cal->SetAlign(vaClient);
  popup->AddObject(cal);
  popup->SetStored(false);
  // The qualified call uses TkpControl's own AddObject even if the class of the box overrides it.
  box->TkpControl::AddObject(popup);
  calendar = TWeakRef<TkpCalendar>(cal);
  return popup;
}

// Keeps a box's drop-down out of its child enumeration, since the constructor makes a new one each
// time. The result refers to proc instead of copying it, so it must not outlive the call it is
// passed to. A null part filters nothing out.
TGetChildProc WithoutPart(const TGetChildProc &proc, const TkpObject *part) {
  return [&proc, part](TComponent *child) {
    if (child != part)
      proc(child);
  };
}

} // namespace

// Raises the calendar's update counter for a scope.
class TkpCalendar::Updating {
public:
  // Scopes may nest, as when SetDate holds one and Refill opens another; events count again only
  // when the outermost one ends.
  explicit Updating(TkpCalendar &calendar) : m_calendar(&calendar) { ++calendar.m_update_counter; }
  ~Updating() {
    // OnChange can run inside the scope and free the calendar, so the counter is lowered only if
    // the calendar still exists.
    if (TkpCalendar *calendar = m_calendar.Get())
      --calendar->m_update_counter;
  }
  // A copy would lower the counter a second time for a single raise.
  Updating(const Updating &) = delete;
  Updating &operator=(const Updating &) = delete;

private:
  TWeakRef<TkpCalendar> m_calendar;
};

// --- calendar ------------------------------------------------------------------------------------

TkpCalendar::TkpCalendar(TComponent *owner) : TkpControl(owner) {
  // Refill at the end of the constructor reads this date, so it must be set before then.
  m_date = plat::CurrentWallClock().now();
  SetSizeWithoutChange(180, 160);

  auto *header = new TkpLayout(nullptr);
  header->SetBounds(0, 0, 180, 19);
  header->SetAlign(vaMostTop);
  header->Padding()->SetBottom(2);
  header->SetLocked(true);
  AddObject(header);
  m_header = TWeakRef<TkpLayout>(header);
  TkpButton *prev = HeaderButton(header, 0);
  AddGlyph<TkpScrollArrowLeft>(prev);
  prev->OnClick = TNotifyEvent::Bind<&TkpCalendar::PrevClick>(this);
  TkpButton *today = HeaderButton(header, 30);
  AddGlyph<TkpEllipse>(today);
  today->OnClick = TNotifyEvent::Bind<&TkpCalendar::TodayClick>(this);
  TkpButton *next = HeaderButton(header, 50);
  AddGlyph<TkpScrollArrowRight>(next);
  next->OnClick = TNotifyEvent::Bind<&TkpCalendar::NextClick>(this);
  m_prev = TWeakRef<TkpButton>(prev);
  m_today = TWeakRef<TkpButton>(today);
  m_next = TWeakRef<TkpButton>(next);

  TkpPopupBox *month = HeaderBox(header);
  month->SetAlign(vaClient);
  month->Padding()->SetLeft(5);
  month->Padding()->SetRight(5);
  month->SetTextAlign(plTextAlignFar);
  // The names go in by month number, so an item's index plus 1 is its month. MonthChange and
  // Refill both rely on this.
  for (int m = 1; m <= 12; ++m)
    month->Items()->Add(Utf8ToWide(plat::CurrentLocale().long_month_name(m)));
  month->OnChange = TNotifyEvent::Bind<&TkpCalendar::MonthChange>(this);
  TkpPopupBox *year = HeaderBox(header);
  year->SetBounds(0, 0, 40, 19);
  year->SetAlign(vaRight);
  year->SetTextAlign(plTextAlignNear);
  year->OnChange = TNotifyEvent::Bind<&TkpCalendar::YearChange>(this);
  m_month_box = TWeakRef<TkpPopupBox>(month);
  m_year_box = TWeakRef<TkpPopupBox>(year);

  TkpGridLayout *names = LabelGrid(7);
  names->SetBounds(0, 20, 180, 19);
  names->SetAlign(vaTop);
  names->Padding()->SetBottom(2);
  names->SetItemWidth(names->Width() / 7);
  AddObject(names);
  m_day_names = TWeakRef<TkpGridLayout>(names);

  TkpGridLayout *weeks = LabelGrid(6);
  weeks->SetBounds(0, 0, 23, 160);
  weeks->SetAlign(vaMostLeft);
  // The 21 is the height of the day-name row, 19, plus its bottom padding of 2. It starts the week
  // numbers level with the first row of days, and the shared item height of 19 keeps the rows in
  // step.
  weeks->Padding()->SetTop(21);
  weeks->SetItemWidth(weeks->Width());
  weeks->SetVisible(false);
  AddObject(weeks);
  m_week_grid = TWeakRef<TkpGridLayout>(weeks);

  auto *days = new TkpListBox(nullptr);
  // Six rows of 19 make up the height of 114.
  days->SetBounds(0, 50, 180, 114);
  days->SetAlign(vaTop);
  days->SetColumns(7);
  days->SetItemHeight(19);
  days->SetAlternatingRowBackground(true);
  // The current day stays marked while the focus is elsewhere, for example in the month box.
  days->SetHideSelectionUnfocused(false);
  days->SetShowScrollBars(false);
  days->SetResource("transparentlistboxstyle");
  // The cells are created once; from here on Refill only changes their text and opacity.
  for (int i = 0; i < kItemCount; ++i) {
    auto *item = new TkpListBoxItem(nullptr);
    item->SetTextAlign(plTextAlignFar);
    item->SetWordWrap(false);
    days->AddObject(item);
  }
  days->OnChange = TNotifyEvent::Bind<&TkpCalendar::DayChange>(this);
  AddObject(days);
  m_days = TWeakRef<TkpListBox>(days);

  // The parts are made here every time: none is written.
  for (TkpObject *part : {static_cast<TkpObject *>(header), static_cast<TkpObject *>(names),
                          static_cast<TkpObject *>(weeks), static_cast<TkpObject *>(days)})
    part->SetStored(false);
  Refill();
}

// The offset q that Refill last stored in the list's Tag, or 0 when the list is gone.
int TkpCalendar::Offset() const { return m_days.Get() ? m_days.Get()->Tag() : 0; }

void TkpCalendar::SetDate(double value) {
  if (!std::isfinite(value))
    return;
  // A stream holds the exact value; anything else keeps the stored time of day.
  if (HasState(csLoading))
    return TakeDate(value);
  Updating updating(*this);
  // Joins the day of the new value with the time in force: with 45000.75 stored, a value of
  // 45010.25 gives 45010.75.
  StoreDate(ComposeDateTime(DateOf(value), TimeOf(m_date)));
}

// Takes the value whole, including its time of day. The boxes call it directly while they are
// loading, because their calendar need not be in the loading state itself.
void TkpCalendar::TakeDate(double value) {
  if (!std::isfinite(value))
    return;
  Updating updating(*this);
  StoreDate(value);
}

// A value equal to the current one, or one that cannot be decoded, changes nothing and fires
// nothing. The parts are refilled before the bound controls and OnChange hear of the date, so that
// they find the calendar already showing it.
void TkpCalendar::StoreDate(double value) {
  TDateParts parts;
  if (value == m_date || !DecodeDateTime(value, parts))
    return;
  const TWeakRef<TkpCalendar> self(this);
  m_date = value;
  Refill();
  if (!self.Get())
    return;
  UpdateBoundControls();
  if (self.Get())
    FireHandler(OnChange, TkpHandler::OnChange_);
}

// Used for choices made in the month box, the year box and the day grid. The encoded date is a
// whole day, so unlike SetDate this stores midnight instead of keeping the time. A combination
// that does not exist is refused: choosing February while the date is 31 January leaves the date
// alone and sets the month box back to January.
void TkpCalendar::StoreDay(int year, int month, int day) {
  double date = 0;
  if (TryEncodeDate(year, month, day, date))
    StoreDate(date);
  else
    Refill(); // the boxes show the date in force again
}

void TkpCalendar::SetFirstDayOfWeek(TkpCalDayOfWeek value) {
  if (value == m_first_day_of_week)
    return;
  m_first_day_of_week = value;
  Refill();
}

// Setting true moves the date to the present day each time, even if the flag was already true;
// setting false leaves the date as it is.
void TkpCalendar::SetTodayDefault(bool value) {
  m_today_default = value;
  if (value)
    SetDate(plat::CurrentWallClock().now());
}

void TkpCalendar::SetWeekNumbers(bool value) {
  if (value == m_week_numbers)
    return;
  m_week_numbers = value;
  Refill();
}

// Rebuilds the contents of the parts from m_date and the settings, without changing the date or
// firing OnChange. If the date cannot be decoded, only the day names are renewed.
void TkpCalendar::Refill() {
  const TWeakRef<TkpCalendar> self(this);
  Updating updating(*this);
  // 1. F, from Monday-based settings to 0 = Sunday.
  int f = m_first_day_of_week == plLocaleDefault ? plat::CurrentLocale().first_weekday()
                                                 : static_cast<int>(m_first_day_of_week);
  // Monday, 0, becomes (0 + 8) % 7 = 1, and Sunday, 6, becomes 14 % 7 = 0.
  f = ((f % 7) + 8) % 7;
  m_first_day = f;
  // 2. Day names.
  for (int i = 0; i < 7; ++i)
    if (TkpLabel *label = GridLabel(m_day_names.Get(), i))
      label->SetText(Utf8ToWide(plat::CurrentLocale().short_day_name((i + f) % 7)));
  // 3. The offset q of the month's first day in the grid.
  TDateParts p;
  double first = 0, january = 0;
  if (!DecodeDateTime(m_date, p) || !TryEncodeDate(p.year, p.month, 1, first) ||
      !TryEncodeDate(p.year, 1, 1, january))
    return;
  // DayOfWeek counts from 1 = Sunday, and day d goes into the cell with index q + d - 2 - f. For a
  // month that starts on a Wednesday in a week that starts on Monday, q = 4 and f = 1, so day 1
  // lands in cell 2, the third column.
  int q = DayOfWeek(first);
  // Here q - f can be as low as -5, which would put day 1 before the first cell. Adding a week
  // turns -5 to 2 into 2 to 9 and leaves the column unchanged.
  if (q - f < 3)
    q += 7;
  const int n = DaysInAMonth(p.year, p.month);
  // Moves the month up a row again when fewer than four cells would remain after its last day. In
  // a grid of 6 by 7 this happens for 31 days with q - f = 9: the next month would start at cell
  // 39 and leave only three.
  if (kItemCount - (n + q - f) < 3)
    q -= 7;
  TkpListBox *days = m_days.Get();
  // DayChange needs this offset to turn a clicked cell back into a day, so it has to be renewed
  // whenever the cells are.
  if (days)
    days->SetTag(q);
  auto item = [days](int index) { return days ? days->ItemByIndex(index) : nullptr; };
  // 4. The end of the previous month, faded.
  const int previous = DaysOfPreviousMonth(p.year, p.month);
  for (int i = 1; i <= q; ++i)
    if (TkpListBoxItem *it = item(i - 1)) {
      it->SetOpacity(kFaded);
      // If a month of 30 days is followed by one starting on a Monday, with f = 1 and q = 9, the
      // first cell shows 30 - 9 + 1 + 1 + 1 = 24 and the seventh shows 30. The loop runs f + 1
      // cells too far, here with 31 and 32, and the next step overwrites those, so this step must
      // come first.
      it->SetText(IntToWide(previous - q + i + 1 + f));
    }
  // 5. This month.
  for (int d = 1; d <= n; ++d)
    if (TkpListBoxItem *it = item(q + d - 2 - f)) {
      it->SetOpacity(1);
      it->SetText(IntToWide(d));
    }
  // 6. The next month, faded.
  for (int i = n + q - 1 - f, d = 1; i < kItemCount; ++i, ++d)
    if (TkpListBoxItem *it = item(i)) {
      it->SetOpacity(kFaded);
      it->SetText(IntToWide(d));
    }
  // 7. Week numbers.
  if (TkpGridLayout *weeks = m_week_grid.Get()) {
    weeks->SetVisible(m_week_numbers);
    const int w = WeekOfFirst(first, january);
    for (int r = 0; r < 6; ++r)
      if (TkpLabel *label = GridLabel(weeks, r))
        label->SetText(WeekLabel(w, r));
  }
  if (!self.Get())
    return;
  // 8. The current day, month and years around this one.
  if (days)
    days->SetItemIndex(p.day + q - 2 - f);
  if (!self.Get())
    return;
  if (TkpPopupBox *month = m_month_box.Get())
    month->SetItemIndex(p.month - 1);
  if (!self.Get())
    return;
  if (TkpPopupBox *year = m_year_box.Get()) {
    year->Items()->BeginUpdate();
    year->Items()->Clear();
    // The list is centred anew on each refill: 2024 offers 2014 to 2034.
    for (int y = p.year - 10; y <= p.year + 10; ++y)
      year->Items()->Add(IntToWide(y));
    year->Items()->EndUpdate();
    year->SetText(IntToWide(p.year));
  }
}

// Reports that a day was picked, by a click in the grid or by the today button, as opposed to a
// mere change of date. It stays silent while the counter is raised.
void TkpCalendar::FireDayChange() {
  if (m_update_counter == 0)
    FireHandler(OnDayChange, [] { return true; });
}

// Paging does not fire OnDayChange, so the drop-down of a TkpCalendarBox stays open while the user
// moves through the months.
void TkpCalendar::PrevClick(TObject *) { SetDate(IncMonth(m_date, -1)); }
void TkpCalendar::NextClick(TObject *) { SetDate(IncMonth(m_date, 1)); }

// OnDayChange fires even when the date was already today, so the button also closes an open
// TkpCalendarBox drop-down.
void TkpCalendar::TodayClick(TObject *) {
  const TWeakRef<TkpCalendar> self(this);
  SetDate(plat::CurrentWallClock().now());
  if (self.Get())
    FireDayChange();
}

void TkpCalendar::MonthChange(TObject *) {
  TkpPopupBox *month = m_month_box.Get();
  TDateParts p;
  if (m_update_counter > 0 || !month || month->ItemIndex() < 0 || !DecodeDateTime(m_date, p))
    return; // the refill sets the box itself
  StoreDay(p.year, month->ItemIndex() + 1, p.day);
}

void TkpCalendar::YearChange(TObject *) {
  TkpPopupBox *year = m_year_box.Get();
  TDateParts p;
  if (m_update_counter > 0 || !year || !DecodeDateTime(m_date, p))
    return;
  int32_t value = 0;
  // Text that is not a number counts as the year 2010. A year that cannot be combined with the
  // current month and day, such as a common year with 29 February, is turned down by StoreDay.
  if (!TryStrToInt(year->Text(), value))
    value = 2010;
  StoreDay(value, p.month, p.day);
}

void TkpCalendar::DayChange(TObject *) {
  TkpListBox *days = m_days.Get();
  if (m_update_counter > 0 || !days)
    return; // the refill chose the item
  const TWeakRef<TkpCalendar> self(this);
  // The reverse of Refill's index formula: with q = 9 and f = 1, cell 7 gives 7 + 1 - 9 + 2 = 1.
  // Cell 6 gives 0, a day of the previous month; such a result, or one past the month's end,
  // leaves the date alone, though OnDayChange still fires.
  const int d = days->ItemIndex() + m_first_day - days->Tag() + 2;
  TDateParts p;
  if (DecodeDateTime(m_date, p) && d >= 1 && d <= DaysInAMonth(p.year, p.month))
    StoreDay(p.year, p.month, d);
  if (self.Get())
    FireDayChange();
}

Variant TkpCalendar::GetData() const { return Variant(TVarDate{m_date}); }

// Accepts a date, or text that the locale can parse; other values are ignored. Both go through
// SetDate, so outside loading a time of day in the value is dropped in favour of the stored one.
void TkpCalendar::SetData(const Variant &value) {
  if (value.IsDate()) {
    SetDate(value.ToDouble());
  } else if (value.IsText()) {
    double parsed = 0;
    if (plat::CurrentLocale().parse_date_time(WideToUtf8(value.ToWideString()), parsed))
      SetDate(parsed);
  }
}

void TkpCalendar::MouseWheel(TShiftState shift, int32_t wheel_delta, bool &handled) {
  const TWeakRef<TkpCalendar> self(this);
  TkpControl::MouseWheel(shift, wheel_delta, handled);
  if (!self.Get() || handled)
    return;
  // Each wheel event moves one month whatever the size of its delta: forward for a negative or
  // zero delta, back for a positive one. It runs only if the base class left the event unhandled.
  SetDate(IncMonth(m_date, wheel_delta <= 0 ? 1 : -1));
  handled = true;
}

// Taking 0.1 off each label leaves 0.7 of slack in the row, so rounding cannot make seven labels
// wider than the grid: a width of 180 gives about 25.61 each. The lower bound keeps a very narrow
// calendar from getting a negative width.
void TkpCalendar::Realign() {
  TkpControl::Realign();
  if (TkpGridLayout *names = m_day_names.Get())
    names->SetItemWidth(std::max(names->Width() / 7 - 0.1f, 0.0f));
}

// Passes on the children except the four parts the constructor makes. A part that is already gone
// is a null entry here and excludes nothing.
void TkpCalendar::GetChildren(const TGetChildProc &proc, TComponent *root) {
  const TkpObject *parts[] = {m_header.Get(), m_day_names.Get(), m_week_grid.Get(), m_days.Get()};
  TkpControl::GetChildren(
      [&proc, &parts](TComponent *child) {
        if (std::find(std::begin(parts), std::end(parts), child) == std::end(parts))
          proc(child);
      },
      root);
}

TAMSEL_PUBLISH(TkpCalendar, b) {
  b.Object("BindingSource", &Self::BindingSource, &Self::SetBindingSource);
  b.Float("Date", &Self::Date, &Self::SetDate);
  b.Enum("FirstDayOfWeek", &Self::FirstDayOfWeek, &Self::SetFirstDayOfWeek)
      .Default(plLocaleDefault);
  b.Bool("TodayDefault", &Self::TodayDefault, &Self::SetTodayDefault).Default(false);
  b.Bool("WeekNumbers", &Self::WeekNumbers, &Self::SetWeekNumbers).Default(false);
  b.Event("OnChange", &Self::OnChange);
  b.Event("OnDayChange", &Self::OnDayChange);
}

// --- calendar box --------------------------------------------------------------------------------

TkpCalendarBox::TkpCalendarBox(TComponent *owner) : TkpTextControl(owner) {
  SetCanFocused(true);
  SetTextAlign(plTextAlignNear);
  SetResource("combotextboxstyle");
  SetSizeWithoutChange(100, 22);
  // This call also fills m_calendar, which the lines below use.
  m_popup = TWeakRef<TkpPopup>(MakeCalendarDropDown(this, m_calendar));
  m_popup.Get()->OnClosePopup = TNotifyEvent::FromFunction([](TObject *) {});
  TkpCalendar *calendar = m_calendar.Get();
  calendar->OnChange = TNotifyEvent::Bind<&TkpCalendarBox::CalendarChange>(this);
  calendar->OnDayChange = TNotifyEvent::Bind<&TkpCalendarBox::CalendarDayChange>(this);
  SetText(DateText(calendar->Date()));
}

// The calendar in the drop-down holds the date; without it the result is 0.
double TkpCalendarBox::Date() const { return m_calendar.Get() ? m_calendar.Get()->Date() : 0; }

void TkpCalendarBox::SetDate(double value) {
  TkpCalendar *calendar = m_calendar.Get();
  if (!calendar)
    return;
  if (HasState(csLoading))
    calendar->TakeDate(value); // a stream's value is taken whole
  else
    calendar->SetDate(value);
  // The text comes from the calendar and not from value, because the calendar may have refused the
  // value or kept its own time. It is set here as well as in CalendarChange, since an unchanged
  // date fires no OnChange.
  SetText(DateText(calendar->Date()));
}

void TkpCalendarBox::CalendarChange(TObject *) {
  if (TkpCalendar *calendar = m_calendar.Get())
    SetText(DateText(calendar->Date()));
}

void TkpCalendarBox::CalendarDayChange(TObject *) {
  if (TkpPopup *popup = m_popup.Get(); popup && popup->IsOpen())
    popup->ClosePopup();
}

// Works as a toggle: a second call closes the open drop-down.
void TkpCalendarBox::DropDown() {
  TkpPopup *popup = m_popup.Get();
  if (!popup)
    return;
  if (popup->IsOpen()) {
    popup->ClosePopup();
    return;
  }
  popup->SetPlacement(plPlacementBottom);
  popup->Popup();
}

void TkpCalendarBox::MouseDown(TMouseButton button, TShiftState shift, float x, float y) {
  const TWeakRef<TkpCalendarBox> self(this);
  TkpTextControl::MouseDown(button, shift, x, y);
  if (self.Get() && button == mbLeft)
    DropDown();
}

void TkpCalendarBox::ApplyStyle() {
  const TWeakRef<TkpCalendarBox> self(this);
  TkpTextControl::ApplyStyle();
  if (!self.Get())
    return;
  if (auto *content = dynamic_cast<TkpContent *>(FindResource("content"))) {
    content->OnPaint = TOnPaintEvent::Bind<&TkpCalendarBox::PaintContent>(this);
    m_content = TWeakRef<TkpVisualObject>(content);
  }
}

// The paint handler is bound to this box, so it is removed from the style's content part before
// the reference is dropped. The reference is weak, so a part that is already freed is simply
// skipped.
void TkpCalendarBox::FreeStyle() {
  if (TkpVisualObject *content = m_content.Get())
    content->OnPaint = TOnPaintEvent();
  m_content = TWeakRef<TkpVisualObject>();
}

void TkpCalendarBox::PaintContent(TObject *, TkpCanvas *canvas, const TkpRect &rect) {
  if (!canvas)
    return;
  // The clip set below is meant for this text alone and is undone by RestoreCanvas at the end.
  const uint32_t state = canvas->SaveCanvas();
  Guarded(
      [&] {
        canvas->IntersectClipRect(rect);
        canvas->Font()->Assign(Font());
        canvas->Fill()->Assign(FontFill());
        canvas->FillText(rect, rect, Text(), false, GetAbsoluteOpacity(), TextAlign(),
                         plTextAlignCenter);
      },
      this);
  canvas->RestoreCanvas(state);
}

void TkpCalendarBox::GetChildren(const TGetChildProc &proc, TComponent *root) {
  TkpTextControl::GetChildren(WithoutPart(proc, m_popup.Get()), root);
}

// The defaults repeat what the constructor sets, so the two have to be changed together.
TAMSEL_PUBLISH(TkpCalendarBox, b) {
  b.Bool("CanFocused", &Self::CanFocused, &Self::SetCanFocused).Default(true);
  b.String("Resource", &Self::Resource, &Self::SetResource)
      .Default(std::string("combotextboxstyle"));
  b.Float("Date", &Self::Date, &Self::SetDate);
  b.Enum("TextAlign", &Self::TextAlign, &Self::SetTextAlign).Default(plTextAlignNear);
}

// --- calendar text box ---------------------------------------------------------------------------

TkpCalendarTextBox::TkpCalendarTextBox(TComponent *owner) : TkpCustomTextBox(owner) {
  SetCursor(crDefault);
  // The user can type digits, full stops and slashes.
  SetFilterChar(u"0123456789./");
  SetResource("combotextboxstyle");
  m_popup = TWeakRef<TkpPopup>(MakeCalendarDropDown(this, m_calendar));
  m_popup.Get()->OnClosePopup = TNotifyEvent::Bind<&TkpCalendarTextBox::PopupClosed>(this);
  m_calendar.Get()->OnChange = TNotifyEvent::Bind<&TkpCalendarTextBox::CalendarChange>(this);
  StoreTextQuietly(DateText(m_calendar.Get()->Date()));
}

double TkpCalendarTextBox::Date() const { return m_calendar.Get() ? m_calendar.Get()->Date() : 0; }

void TkpCalendarTextBox::SetDate(double value) {
  TkpCalendar *calendar = m_calendar.Get();
  if (!calendar)
    return;
  if (HasState(csLoading))
    calendar->TakeDate(value);
  else
    calendar->SetDate(value);
  SetText(DateText(calendar->Date()));
}

// Handles dates picked in the open drop-down only; with it closed, the change comes from SetDate,
// which writes the text itself. Because it listens to OnChange and not OnDayChange, changing the
// month or year also closes the drop-down.
void TkpCalendarTextBox::CalendarChange(TObject *) {
  TkpPopup *popup = m_popup.Get();
  TkpCalendar *calendar = m_calendar.Get();
  if (!popup || !calendar || !popup->IsOpen())
    return;
  const TWeakRef<TkpCalendarTextBox> self(this);
  SetText(DateText(calendar->Date()));
  SetCaretPosition(static_cast<int32_t>(Text().size()));
  // The flag is up only while Change runs, so that its handlers see the picked date as an edit.
  SetModified(true);
  Change();
  if (!self.Get())
    return;
  SetModified(false);
  // Change may have run code that freed the popup, so the pointer is fetched again.
  if (TkpPopup *open = m_popup.Get())
    open->ClosePopup();
}

// Brings back the caret that DropDown hid, but only if the box still has the focus.
void TkpCalendarTextBox::PopupClosed(TObject *) {
  if (ShowCaret() && IsFocused())
    ShowCaretProc();
}

void TkpCalendarTextBox::DropDown() {
  TkpPopup *popup = m_popup.Get();
  if (!popup)
    return;
  if (popup->IsOpen()) {
    popup->ClosePopup();
    return;
  }
  if (ShowCaret())
    HideCaret();
  popup->SetPlacement(plPlacementBottom);
  popup->Popup();
}

void TkpCalendarTextBox::MouseDown(TMouseButton button, TShiftState shift, float x, float y) {
  // A left press outside the content rectangle opens or closes the drop-down and never reaches the
  // text box, so it moves no caret. Presses inside it, edges included, and those of other buttons
  // are handled as ordinary editing.
  const TkpRect content = ContentRect();
  if (button == mbLeft &&
      !(x >= content.Left && x <= content.Right && y >= content.Top && y <= content.Bottom)) {
    DropDown();
    return;
  }
  TkpCustomTextBox::MouseDown(button, shift, x, y);
}

void TkpCalendarTextBox::GetChildren(const TGetChildProc &proc, TComponent *root) {
  TkpCustomTextBox::GetChildren(WithoutPart(proc, m_popup.Get()), root);
}

TAMSEL_PUBLISH(TkpCalendarTextBox, b) {
  b.Integer("Cursor", &Self::Cursor, &Self::SetCursor).Default(crDefault);
  // The text is not stored, because SetDate builds it again from the stored date.
  b.WideText("Text", &Self::Text, &Self::SetText).Stored(false);
  b.WideText("FilterChar", &Self::FilterChar, &Self::SetFilterChar)
      .Default(WideString(u"0123456789./"));
  b.String("Resource", &Self::Resource, &Self::SetResource)
      .Default(std::string("combotextboxstyle"));
  b.Float("Date", &Self::Date, &Self::SetDate);
}
