#pragma once
// The calendar and the two date boxes. TkpCalendar shows one month as 42 day items under a
// header (previous, today and next buttons, month and year boxes), day-name captions and
// optional week numbers; it is made entirely of other controls, none of them stored. Names, the
// first weekday and date texts come from the locale service (plat::CurrentLocale()), "now" from
// the wall clock (plat::CurrentWallClock()). TkpCalendarBox (a captioned control) and
// TkpCalendarTextBox (a text box) show a date as the locale's text and drop a calendar down.
//
// Dates are days since 30 December 1899 (rtl/dates.h). A date that cannot be encoded (a day
// the chosen month lacks, a value that is no date) leaves the stored date as it was.

#include "rtl/enum_info.h"
#include "vector/controls/kp_text_box.h"
#include "vector/controls/kp_text_control.h"

class TkpButton;
class TkpGridLayout;
class TkpLayout;
class TkpListBox;
class TkpPopup;
class TkpPopupBox;

TAMSEL_ENUM(TkpCalDayOfWeek, plMonday, plTuesday, plWednesday, plThursday, plFriday, plSaturday,
            plSunday, plLocaleDefault);

class TkpCalendar : public TkpControl {
  TAMSEL_CLASS(TkpCalendar, TkpControl)
public:
  static constexpr int kItemCount = 42;

  explicit TkpCalendar(TComponent *owner);

  double Date() const { return m_date; }
  // The value at the stored date's time of day (taken whole while a stream is read), stored.
  void SetDate(double value);
  // Value as it is, time of day included (what a stream holds), stored.
  void TakeDate(double value);
  TkpCalDayOfWeek FirstDayOfWeek() const { return m_first_day_of_week; }
  void SetFirstDayOfWeek(TkpCalDayOfWeek value);
  bool TodayDefault() const { return m_today_default; }
  // Stored; true moves the calendar to now.
  void SetTodayDefault(bool value);
  bool WeekNumbers() const { return m_week_numbers; }
  void SetWeekNumbers(bool value);

  // The parts, for tests and the boxes.
  TkpButton *PrevButton() const { return m_prev.Get(); }
  TkpButton *TodayButton() const { return m_today.Get(); }
  TkpButton *NextButton() const { return m_next.Get(); }
  TkpPopupBox *MonthBox() const { return m_month_box.Get(); }
  TkpPopupBox *YearBox() const { return m_year_box.Get(); }
  TkpGridLayout *DayNames() const { return m_day_names.Get(); }
  TkpGridLayout *WeekGrid() const { return m_week_grid.Get(); }
  TkpListBox *Days() const { return m_days.Get(); }
  // The grid's offset q (the days list's Tag) and the first weekday F (0 = Sunday) in use.
  int Offset() const;
  int FirstDay() const { return m_first_day; }
  // Raised while the calendar refills itself or sets its date.
  int UpdateCounter() const { return m_update_counter; }

  // Date as a date Variant.
  Variant GetData() const override;
  // A date sets Date, as does a text the locale reads as a date; anything else is ignored.
  void SetData(const Variant &value) override;
  // Down (or 0) goes a month on, up a month back; the wheel counts as handled.
  void MouseWheel(TShiftState shift, int32_t wheel_delta, bool &handled) override;
  void Realign() override;
  // The parts are made by the calendar, never written.
  void GetChildren(const TGetChildProc &proc, TComponent *root) override;

  TNotifyEvent OnChange;
  // A day clicked or the today button, never a refill or a Date set from code.
  TNotifyEvent OnDayChange;

private:
  class Updating;
  // Equal: nothing; else stored, the grid refilled, the bound controls told and OnChange.
  void StoreDate(double value);
  // Stores (Y, M, D) at midnight; a day that does not exist keeps the date.
  void StoreDay(int year, int month, int day);
  void Refill();
  void FireDayChange();
  void PrevClick(TObject *);
  void NextClick(TObject *);
  void TodayClick(TObject *);
  void MonthChange(TObject *);
  void YearChange(TObject *);
  void DayChange(TObject *);

  TWeakRef<TkpLayout> m_header;
  TWeakRef<TkpButton> m_prev, m_today, m_next;
  TWeakRef<TkpPopupBox> m_month_box, m_year_box;
  TWeakRef<TkpGridLayout> m_day_names, m_week_grid;
  TWeakRef<TkpListBox> m_days;
  double m_date = 0;
  int m_first_day = 0;
  int m_update_counter = 0;
  TkpCalDayOfWeek m_first_day_of_week = plLocaleDefault;
  bool m_today_default = false;
  bool m_week_numbers = false;
};

class TkpCalendarBox : public TkpTextControl {
  TAMSEL_CLASS(TkpCalendarBox, TkpTextControl)
public:
  explicit TkpCalendarBox(TComponent *owner);

  TkpPopup *Popup() const { return m_popup.Get(); }
  TkpCalendar *Calendar() const { return m_calendar.Get(); }
  double Date() const;
  // Through the calendar's Date; the text follows.
  void SetDate(double value);

  // An open drop-down closes; otherwise it opens below the box.
  void DropDown();
  void MouseDown(TMouseButton button, TShiftState shift, float x, float y) override;
  // The part "Content" draws the text.
  void ApplyStyle() override;
  void FreeStyle() override;
  // The drop-down is made by the box, never written.
  void GetChildren(const TGetChildProc &proc, TComponent *root) override;

private:
  void CalendarChange(TObject *);
  void CalendarDayChange(TObject *);
  void PaintContent(TObject *sender, TkpCanvas *canvas, const TkpRect &rect);
  TWeakRef<TkpPopup> m_popup;
  TWeakRef<TkpCalendar> m_calendar;
  TWeakRef<TkpVisualObject> m_content;
};

class TkpCalendarTextBox : public TkpCustomTextBox {
  TAMSEL_CLASS(TkpCalendarTextBox, TkpCustomTextBox)
public:
  explicit TkpCalendarTextBox(TComponent *owner);

  TkpPopup *Popup() const { return m_popup.Get(); }
  TkpCalendar *Calendar() const { return m_calendar.Get(); }
  double Date() const;
  // Through the calendar's Date; the text follows. Typed text is not read back into it.
  void SetDate(double value);

  // An open drop-down closes; otherwise the caret hides and it opens below the box.
  void DropDown();
  // A left press outside the content rectangle opens or closes the drop-down.
  void MouseDown(TMouseButton button, TShiftState shift, float x, float y) override;
  void GetChildren(const TGetChildProc &proc, TComponent *root) override;

private:
  void CalendarChange(TObject *);
  void PopupClosed(TObject *);
  TWeakRef<TkpPopup> m_popup;
  TWeakRef<TkpCalendar> m_calendar;
};
