/*
 * Turns the system's real time into a local date value by encoding date and time separately and
 * then joining them. A failed clock read or date gives 0; a failed time gives the date alone.
 */
#include "platform/wall_clock.h"

#include "rtl/dates.h"

#include <ctime>

namespace plat {
namespace {

class SystemWallClock final : public WallClock {
public:
  double now() const override {
    timespec ts{};
    std::tm tm{};
    double date = 0, time = 0;
    if (clock_gettime(CLOCK_REALTIME, &ts) != 0 || !localtime_r(&ts.tv_sec, &tm) ||
        !TryEncodeDate(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, date))
      return 0;
    // A leap second shows as the last second of its minute.
    if (!TryEncodeTime(tm.tm_hour, tm.tm_min, tm.tm_sec > 59 ? 59 : tm.tm_sec,
                       static_cast<int>(ts.tv_nsec / 1000000), time))
      return date;
    return ComposeDateTime(date, time);
  }
};

} // namespace

// Goes through the virtual now, so a fixed clock gives its own date.
double WallClock::today() const { return DateOf(now()); }

WallClock &system_wall_clock() {
  static SystemWallClock clock;
  return clock;
}

} // namespace plat
