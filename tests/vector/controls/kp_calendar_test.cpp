// The calendar with a fixed "now" and locale: the grid for several months and first days, week
// numbers, the time of day kept, the wheel and buttons, day clicks, the month and year boxes,
// TodayDefault while loading; and the two date boxes' texts and drop-downs.

#include "forms/form.h"
#include "forms/forms_classes.h"
#include "platform/headless/headless_window_system.h"
#include "platform/locale.h"
#include "platform/wall_clock.h"
#include "rtl/dates.h"
#include "tests/vector/controls/controls_fixture.h"
#include "vector/controls/kp_buttons.h"
#include "vector/controls/kp_calendar.h"
#include "vector/controls/kp_layouts.h"
#include "vector/controls/kp_list_box.h"
#include "vector/controls/kp_popup.h"
#include "vector/controls/kp_popup_box.h"
#include "vector/core/kp_background.h"
#include "vector/graphics/kp_wide_strings.h"

using namespace controls_testing;

namespace {

// Whole days and the time fraction are encoded separately and added, so 14 May 2021 09:15 is that
// day's number plus 0.385. A bad argument is reported as a failed expectation, and that part then
// counts as 0 while the test runs on.
double Day(int y, int m, int d, int hh = 0, int mm = 0) {
  double date = 0, time = 0;
  EXPECT_TRUE(TryEncodeDate(y, m, d, date));
  EXPECT_TRUE(TryEncodeTime(hh, mm, 0, 0, time));
  return date + time;
}

std::string Iso(double value) { return DateTimeToIsoText(value); }

class CalendarTest : public ControlsTest {
protected:
  CalendarTest() {
    RegisterFormsClasses();
    app.SetWindowSystem(&screen);
    form = CreateNew<TForm>(&app);
    form->SetBounds(300, 200, 200, 120);
    host = new TkpOffscreenScene(form, 200, 120);
    host->SetScreenOrigin({300, 200});
    root = new TkpLayout(nullptr);
    root->SetBounds(0, 0, 200, 120);
    host->AddObject(root);
    form->Show();
    Pump();
  }
  // Popups go first, then the form. Each step is followed by a pump so that messages it left are
  // handled while the screen, locale and clock members still exist; they are destroyed only after
  // this body.
  ~CalendarTest() override {
    CloseAllPopups();
    Pump();
    TObject::Free(form);
    Pump();
  }
  void Pump() { loop.process_messages(); }
  // The date is set before the handlers are attached, so both counters start at 0. SetDate keeps
  // the calendar's own time of day, which is the fixed clock's 09:15 for a new calendar, so the
  // hours given in date are lost. A test that needs an exact time calls TakeDate afterwards.
  TkpCalendar *Calendar(double date) {
    auto *calendar = new TkpCalendar(nullptr);
    calendar->SetBounds(0, 0, 180, 160);
    root->AddObject(calendar);
    calendar->SetDate(date);
    calendar->OnChange = TNotifyEvent::FromFunction([this](TObject *) { ++changes; });
    calendar->OnDayChange = TNotifyEvent::FromFunction([this](TObject *) { ++day_changes; });
    return calendar;
  }
  // A missing item gives "?", which shows up as a readable mismatch. ItemOpacity below has no such
  // fallback, so its index must name an existing item.
  static WideString ItemText(TkpCalendar *calendar, int index) {
    TkpListBoxItem *item = calendar->Days()->ItemByIndex(index);
    return item ? item->Text() : u"?";
  }
  static float ItemOpacity(TkpCalendar *calendar, int index) {
    return calendar->Days()->ItemByIndex(index)->Opacity();
  }
  // Child i must exist and be a TkpLabel, since the cast is not checked.
  static WideString Label(TkpGridLayout *grid, int i) {
    return dynamic_cast<TkpLabel *>(grid->Children(i))->Text();
  }

  // "Now" is 14 May 2021, 09:15; the week begins on Sunday unless a test says otherwise.
  plat::FixedWallClock wall{Day(2021, 5, 14, 9, 15)};
  plat::ScopedWallClock scoped_wall{wall};
  plat::FixedLocale locale{u'.', 6};
  plat::ScopedLocale scoped_locale{locale};
  plat::HeadlessWindowSystem screen{loop};
  TForm *form = nullptr;
  TkpOffscreenScene *host = nullptr;
  TkpLayout *root = nullptr;
  int changes = 0;
  int day_changes = 0;
};

struct GridCase {
  const char *name;
  int year, month;
  TkpCalDayOfWeek first;
  // In every row q is the weekday number of the 1st counted from Sunday as 1, plus 7 where the
  // grid starts a week earlier: a Wednesday gives 4, a Sunday 1 + 7 = 8.
  int q; // the offset
  const char16_t *first_item, *last_item, *first_label;
  // Follows from the offset as q - 1 - FirstDay, with Sunday as 0. March 2010 from Monday gives 9
  // - 1 - 1 = 7, February 2009 from Saturday 8 - 1 - 6 = 1. It must be at least 1, because the
  // test also reads the item before it.
  int day_one; // the item showing the 1st
};
class CalendarGrid : public CalendarTest, public testing::WithParamInterface<GridCase> {};

TEST_P(CalendarGrid, PlacesTheMonthBetweenFadedNeighbours) {
  const GridCase &c = GetParam();
  TkpCalendar *calendar = Calendar(Day(c.year, c.month, 1));
  // Changed after the date is set, so the grid, the day names and the selected item must all be
  // laid out again for the month already shown.
  calendar->SetFirstDayOfWeek(c.first);
  EXPECT_EQ(calendar->Offset(), c.q);
  EXPECT_EQ(ItemText(calendar, 0), c.first_item);
  // The grid has 42 items. For December 2010 the 1st is item 3, the 31st item 33, and item 41 is
  // therefore 8 January.
  EXPECT_EQ(ItemText(calendar, 41), c.last_item);
  EXPECT_EQ(Label(calendar->DayNames(), 0), c.first_label);
  EXPECT_EQ(ItemText(calendar, c.day_one), u"1");
  EXPECT_FLOAT_EQ(ItemOpacity(calendar, c.day_one), 1);
  EXPECT_FLOAT_EQ(ItemOpacity(calendar, c.day_one - 1), 0.3f);
  EXPECT_EQ(calendar->Days()->ItemIndex(), c.day_one); // the 1st is the current day
  EXPECT_EQ(calendar->MonthBox()->ItemIndex(), c.month - 1);
  EXPECT_EQ(calendar->YearBox()->Text(), Utf8ToWide(std::to_string(c.year)));
  // The list runs from ten years before the current year to ten years after it, so the current
  // year is item 10.
  EXPECT_EQ(calendar->YearBox()->Items()->GetCount(), 21);
  EXPECT_EQ(calendar->YearBox()->Items()->Get(0), Utf8ToWide(std::to_string(c.year - 10)));
}
// The name of each row becomes part of the test's name, so it has to be unique and made of letters
// and digits.
INSTANTIATE_TEST_SUITE_P(
    Calendar, CalendarGrid,
    testing::Values(
        // December 2010 begins on a Wednesday after a 30-day month: 28, 29, 30 faded first.
        GridCase{"WednesdaySunday", 2010, 12, plSunday, 4, u"28", u"8", u"Sun", 3},
        // August 2010 begins on a Sunday: a whole faded week first.
        GridCase{"SundaySunday", 2010, 8, plSunday, 8, u"25", u"4", u"Sun", 7},
        // March 2010 (31 days) begins on a Monday: 9 would leave 2 items, so 2.
        GridCase{"MondaySunday", 2010, 3, plSunday, 2, u"28", u"10", u"Sun", 1},
        GridCase{"MondayMonday", 2010, 3, plMonday, 9, u"22", u"4", u"Mon", 7},
        GridCase{"SundayMonday", 2010, 8, plMonday, 8, u"26", u"5", u"Mon", 6},
        GridCase{"LocaleSunday", 2010, 12, plLocaleDefault, 4, u"28", u"8", u"Sun", 3},
        // February 2009: 28 days beginning on a Sunday, Saturday first.
        GridCase{"FebruarySaturday", 2009, 2, plSaturday, 8, u"31", u"13", u"Sat", 1}),
    [](const auto &case_info) { return std::string(case_info.param.name); });

TEST_F(CalendarTest, TheLocalesFirstWeekdayDecidesByDefault) {
  // The locale counts weekdays from Monday as 0, which makes the fixture's 6 a Sunday. FirstDay
  // counts from Sunday as 0, so the same Monday reads as 1 there.
  locale.set_first_weekday(0);
  TkpCalendar *calendar = Calendar(Day(2010, 3, 15));
  EXPECT_EQ(calendar->FirstDay(), 1);
  EXPECT_EQ(Label(calendar->DayNames(), 0), u"Mon");
  EXPECT_EQ(Label(calendar->DayNames(), 6), u"Sun");
  EXPECT_EQ(calendar->MonthBox()->Items()->Get(2), u"March");
}

struct WeekCase {
  int year, month;
  const char16_t *labels[6];
};
class CalendarWeeks : public CalendarTest, public testing::WithParamInterface<WeekCase> {};

// Counted from the month's first day whatever the first weekday; a 53rd week shows as 1.
TEST_P(CalendarWeeks, NumberTheRowsFromTheFirstDaysWeek) {
  // The 10th lies in a later row than the 1st, which shows that the labels do not start from the
  // selected day: for March 2010 the first label is 9, although the 10th is in week 10.
  TkpCalendar *calendar = Calendar(Day(GetParam().year, GetParam().month, 10));
  EXPECT_FALSE(calendar->WeekGrid()->Visible());
  calendar->SetWeekNumbers(true);
  EXPECT_TRUE(calendar->WeekGrid()->Visible());
  for (int r = 0; r < 6; ++r)
    EXPECT_EQ(Label(calendar->WeekGrid(), r), GetParam().labels[r]) << r;
}
INSTANTIATE_TEST_SUITE_P(
    Calendar, CalendarWeeks,
    testing::Values(WeekCase{2010, 3, {u"9", u"10", u"11", u"12", u"13", u"14"}},
                    WeekCase{2010, 1, {u"52", u"1", u"2", u"3", u"4", u"5"}},
                    WeekCase{2010, 12, {u"48", u"49", u"50", u"51", u"52", u"1"}}));

TEST_F(CalendarTest, ADateKeepsTheTimeOfDayAndAClickedDayHasNone) {
  TkpCalendar *calendar = Calendar(Day(2010, 3, 1, 8, 30));
  ASSERT_EQ(Iso(calendar->Date()), "2010-03-01 09:15:00"); // created at "now"'s time of day
  // TakeDate stores the value with its time, unlike SetDate. It may count as a change, so the
  // counter is cleared afterwards.
  calendar->TakeDate(Day(2010, 3, 1, 8, 30));
  changes = 0;
  calendar->SetDate(Day(2010, 3, 15, 12));
  EXPECT_EQ(Iso(calendar->Date()), "2010-03-15 08:30:00");
  EXPECT_EQ(changes, 1);
  // 17:00 is replaced by the kept 08:30, which gives the value already held, so OnChange stays
  // silent.
  calendar->SetDate(Day(2010, 3, 15, 17)); // the same value once the time is kept
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(day_changes, 0);
  // The item of day d is Offset + d - 2 - FirstDay. Here that is 2 + 20 - 2 - 0 = 20, and the 1st
  // is item 1. Selecting the item from code takes the same path as a click and drops the time of
  // day.
  calendar->Days()->SetItemIndex(calendar->Offset() + 20 - 2 - calendar->FirstDay());
  EXPECT_EQ(Iso(calendar->Date()), "2010-03-20 00:00:00");
  EXPECT_EQ(changes, 2);
  EXPECT_EQ(day_changes, 1);
}

TEST_F(CalendarTest, AFadedDayChangesNothingButIsADayChange) {
  TkpCalendar *calendar = Calendar(Day(2010, 12, 15));
  // Item 0 is 28 November, so item 1 is the 29th. A day outside the month leaves the date and
  // OnChange alone, but OnDayChange still fires.
  calendar->Days()->SetItemIndex(1); // 29 November
  EXPECT_EQ(Iso(calendar->Date()), "2010-12-15 09:15:00");
  EXPECT_EQ(changes, 0);
  EXPECT_EQ(day_changes, 1);
  calendar->Days()->SetItemIndex(40); // 7 January
  EXPECT_EQ(Iso(calendar->Date()), "2010-12-15 09:15:00");
  EXPECT_EQ(day_changes, 2);
}

TEST_F(CalendarTest, TheWheelStepsMonthsWithinTheirLength) {
  TkpCalendar *calendar = Calendar(Day(2010, 1, 31));
  bool handled = false;
  // A negative delta goes forward a month. February 2010 has no 31st, so the day is cut to 28.
  calendar->MouseWheel({}, -120, handled);
  EXPECT_TRUE(handled);
  EXPECT_EQ(Iso(calendar->Date()), "2010-02-28 09:15:00");
  // The 31st has to be put back, because the cut day is not remembered. The step back from January
  // then also crosses into the previous year.
  calendar->TakeDate(Day(2010, 1, 31, 9, 15));
  // Cleared so that the second call has to set it itself.
  handled = false;
  calendar->MouseWheel({}, 120, handled);
  EXPECT_TRUE(handled);
  EXPECT_EQ(Iso(calendar->Date()), "2009-12-31 09:15:00");
  EXPECT_EQ(day_changes, 0);
}

TEST_F(CalendarTest, TheHeaderButtonsStepAndGoToToday) {
  TkpCalendar *calendar = Calendar(Day(2010, 3, 31));
  EXPECT_TRUE(calendar->PrevButton()->RepeatClick());
  calendar->PrevButton()->Click();
  EXPECT_EQ(Iso(calendar->Date()), "2010-02-28 09:15:00");
  // The day cut to 28 in February stays 28: two steps forward give 28 April, not the 30th or 31st.
  // Month steps never count as day changes here.
  calendar->NextButton()->Click();
  calendar->NextButton()->Click();
  EXPECT_EQ(Iso(calendar->Date()), "2010-04-28 09:15:00");
  EXPECT_EQ(day_changes, 0);
  // The clock moves to 18:00 to show that the button takes only the day from "now"; the calendar
  // keeps its own 09:15. Unlike the month steps, it counts as a day change.
  wall.set(Day(2021, 5, 14, 18));
  calendar->TodayButton()->Click();
  EXPECT_EQ(Iso(calendar->Date()), "2021-05-14 09:15:00");
  EXPECT_EQ(day_changes, 1);
}

TEST_F(CalendarTest, TheMonthAndYearBoxesKeepADayTheyCannotHave) {
  TkpCalendar *calendar = Calendar(Day(2012, 2, 29, 8));
  // Item 5 is June. A choice in the box builds a new date from year, month and day, so the 09:15
  // is lost and the result is midnight.
  calendar->MonthBox()->SetItemIndex(5);
  EXPECT_EQ(Iso(calendar->Date()), "2012-06-29 00:00:00");
  calendar->TakeDate(Day(2012, 3, 31));
  calendar->MonthBox()->SetItemIndex(3); // no 31 April
  EXPECT_EQ(Iso(calendar->Date()), "2012-03-31 00:00:00");
  EXPECT_EQ(calendar->MonthBox()->ItemIndex(), 2); // the box shows the date in force again
  calendar->TakeDate(Day(2012, 2, 29));
  // The list starts at 2002 for the year 2012, so item 11 is 2013 and item 14 is 2016. Only the
  // leap year can take 29 February; the refused choice puts 2012 back in the box.
  calendar->YearBox()->SetItemIndex(11); // 2013 has no 29 February
  EXPECT_EQ(Iso(calendar->Date()), "2012-02-29 00:00:00");
  EXPECT_EQ(calendar->YearBox()->Text(), u"2012");
  calendar->YearBox()->SetItemIndex(14);
  EXPECT_EQ(Iso(calendar->Date()), "2016-02-29 00:00:00");
  calendar->YearBox()->SetItemIndex(-1);                   // no text: the year 2010
  EXPECT_EQ(Iso(calendar->Date()), "2016-02-29 00:00:00"); // no 29 February in 2010 either
  // The 15th exists in each year, so this time the fallback to 2010 goes through and can be seen
  // in the date.
  calendar->TakeDate(Day(2000, 6, 15));
  calendar->YearBox()->SetItemIndex(-1);
  EXPECT_EQ(Iso(calendar->Date()), "2010-06-15 00:00:00");
  EXPECT_EQ(day_changes, 0);
}

TEST_F(CalendarTest, DataIsTheDateAndTakesDatesAndTheLocalesTexts) {
  TkpCalendar *calendar = Calendar(Day(2010, 3, 1));
  EXPECT_TRUE(calendar->GetData().IsDate());
  EXPECT_EQ(calendar->GetData().ToDouble(), calendar->Date());
  calendar->SetData(Variant(TVarDate{Day(2011, 7, 4)}));
  EXPECT_EQ(Iso(calendar->Date()), "2011-07-04 09:15:00");
  // The text is parsed as a date, but its 10:00 gives way to the kept 09:15, just as with SetDate.
  calendar->SetData(Variant(u"2012-01-02 10:00"));
  EXPECT_EQ(Iso(calendar->Date()), "2012-01-02 09:15:00");
  // Unreadable text, a plain number and Null are ignored. The number is refused even though a date
  // is itself a double: only a variant typed as a date counts.
  for (const Variant &ignored : {Variant(u"soon"), Variant(40000.0), Variant::Null()})
    calendar->SetData(ignored);
  EXPECT_EQ(Iso(calendar->Date()), "2012-01-02 09:15:00");
}

TEST_F(CalendarTest, TodayDefaultWhileLoadingTakesNow) {
  TkpCalendar *calendar = Calendar(Day(2010, 3, 1));
  calendar->SetTodayDefault(true);
  EXPECT_EQ(Iso(calendar->Date()), "2021-05-14 09:15:00");
  // The clock moves before the copy is made, so the copy's date can only have come from the clock
  // at load time and not from the original's 2021 value. The copy takes the time of day as well.
  wall.set(Day(2022, 8, 9, 23, 45));
  TOwned<TkpObject> copy(calendar->Clone(nullptr));
  auto *loaded = dynamic_cast<TkpCalendar *>(copy.get());
  ASSERT_NE(loaded, nullptr);
  EXPECT_TRUE(loaded->TodayDefault());
  EXPECT_EQ(Iso(loaded->Date()), "2022-08-09 23:45:00");
  // With the flag off the copy must carry the stored date and time unchanged, whatever the clock
  // says.
  calendar->SetTodayDefault(false);
  calendar->TakeDate(Day(2001, 2, 3, 4, 5));
  TOwned<TkpObject> plain(calendar->Clone(nullptr));
  EXPECT_EQ(Iso(dynamic_cast<TkpCalendar *>(plain.get())->Date()), "2001-02-03 04:05:00");
}

TEST_F(CalendarTest, TheCalendarBoxShowsTheDateAndClosesOnADay) {
  auto *box = new TkpCalendarBox(nullptr);
  box->SetBounds(20, 20, 100, 22);
  root->AddObject(box);
  EXPECT_EQ(box->Text(), u"2021-05-14 09:15:00");
  box->SetDate(Day(2010, 3, 15, 8, 30));
  EXPECT_EQ(box->Text(), u"2010-03-15 09:15:00");
  // Taken directly on the inner calendar: the box's text follows it even while the popup is
  // closed.
  box->Calendar()->TakeDate(Day(2010, 3, 15));
  EXPECT_EQ(box->Text(), u"2010-03-15"); // midnight: the date alone
  box->MouseDown(mbLeft, {}, 5, 5);
  ASSERT_TRUE(box->Popup()->IsOpen());
  EXPECT_FLOAT_EQ(box->Popup()->Width(), 186);
  TkpCalendar *calendar = box->Calendar();
  // The popup closes on OnDayChange and not on OnChange. A month step changes the date and the
  // text, yet leaves the popup open.
  calendar->NextButton()->Click(); // not a day change: stays open
  EXPECT_TRUE(box->Popup()->IsOpen());
  EXPECT_EQ(box->Text(), u"2010-04-15");
  // The offset is read again because the month is now April, whose 1st falls on a different
  // weekday; March's item number would select another day.
  calendar->Days()->SetItemIndex(calendar->Offset() + 20 - 2 - calendar->FirstDay());
  EXPECT_FALSE(box->Popup()->IsOpen());
  EXPECT_EQ(box->Text(), u"2010-04-20");
  // DropDown works as a toggle: the first call opens the popup and the second one closes it.
  box->DropDown();
  ASSERT_TRUE(box->Popup()->IsOpen());
  box->DropDown();
  EXPECT_FALSE(box->Popup()->IsOpen());
}

TEST_F(CalendarTest, TheCalendarTextBoxTakesAChosenDayOnlyFromItsDropDown) {
  auto *box = new TkpCalendarTextBox(nullptr);
  box->SetBounds(20, 20, 100, 22);
  root->AddObject(box);
  int box_changes = 0;
  box->OnChange = TNotifyEvent::FromFunction([&](TObject *) { ++box_changes; });
  // Setting the date from code rewrites the text without firing OnChange, as the count of 0 below
  // shows.
  box->SetDate(Day(2010, 3, 15));
  EXPECT_EQ(box->Text(), u"2010-03-15 09:15:00");
  // Here the text does not follow the inner calendar while the popup is closed, in contrast to
  // TkpCalendarBox.
  box->Calendar()->TakeDate(Day(2010, 3, 16)); // closed: the text stays
  EXPECT_EQ(box->Text(), u"2010-03-15 09:15:00");
  EXPECT_EQ(box_changes, 0);
  box->DropDown();
  ASSERT_TRUE(box->Popup()->IsOpen());
  TkpCalendar *calendar = box->Calendar();
  calendar->Days()->SetItemIndex(calendar->Offset() + 20 - 2 - calendar->FirstDay());
  EXPECT_EQ(box->Text(), u"2010-03-20");
  // The caret goes to the end of the text, after the ten characters of 2010-03-20.
  EXPECT_EQ(box->CaretPosition(), 10);
  EXPECT_EQ(box_changes, 1);
  // A chosen day fires OnChange once but is not treated as typing, so the box is not marked as
  // modified.
  EXPECT_FALSE(box->Modified());
  EXPECT_FALSE(box->Popup()->IsOpen());
  // The date lives in the calendar and is not derived from the text, so the two may differ after
  // an edit.
  box->SetText(u"1999-01-01"); // typing is not read back
  EXPECT_EQ(Iso(box->Date()), "2010-03-20 00:00:00");
}

} // namespace
