/*
 * Represents UTC instants as whole seconds since 1970-01-01 plus nanoseconds, and converts them to
 * and from RFC 3339 text. Formatting splits the seconds into a day number and a second of day,
 * turns the day into a calendar date with civil_from_days, and prints the fraction with 3, 6 or 9
 * digits. Parsing walks the text with TimeReader and checks ranges only after the whole text is
 * read. It then turns date, time and offset into UTC seconds with days_from_civil. A leap second
 * is carried as second 59 plus one second or more of nanoseconds.
 */
#include "quorvix/graph/snapshot.hpp"

#include <chrono>
#include <cstdio>
#include <utility>

#include "quorvix/plugin_api/error.hpp"

namespace quorvix::graph {

namespace {

constexpr std::int64_t kSecondsPerDay = 86400;
constexpr std::uint32_t kNanosPerSecond = 1'000'000'000;

// Days since 1970-01-01 of a proleptic Gregorian date, and back (H. Hinnant's algorithms).
std::int64_t days_from_civil(std::int64_t year, unsigned month, unsigned day) {
  // Counts years from March so the leap day ends the year; for 1970-01-01, year becomes 1969, era
  // 4, year_of_era 369, day_of_year 306, day_of_era 135080, and 4 * 146097 + 135080 - 719468 gives
  // 0.
  year -= month <= 2;
  // Subtracting 399 first makes the division round down for negative years, so each 400-year era
  // starts on a multiple of 400.
  const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
  const auto year_of_era = static_cast<unsigned>(year - era * 400);
  const unsigned day_of_year = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
  const unsigned day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
  return era * 146097 + static_cast<std::int64_t>(day_of_era) - 719468;
}

struct CivilDate {
  std::int64_t year;
  unsigned month;
  unsigned day;
};

// Inverse of days_from_civil: adding 719468 makes the count start at 0000-03-01, then the era,
// year and March-based month are recovered, and months 1 and 2 are moved into the following year.
CivilDate civil_from_days(std::int64_t days) {
  days += 719468;
  const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const auto day_of_era = static_cast<unsigned>(days - era * 146097);
  const unsigned year_of_era = (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
  const unsigned day_of_year = day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
  const unsigned mp = (5 * day_of_year + 2) / 153;
  const unsigned day = day_of_year - (153 * mp + 2) / 5 + 1;
  const unsigned month = mp < 10 ? mp + 3 : mp - 9;
  return {static_cast<std::int64_t>(year_of_era) + era * 400 + (month <= 2), month, day};
}

bool is_leap_year(std::int64_t year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

unsigned days_in_month(std::int64_t year, unsigned month) {
  static constexpr unsigned kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // month must be 1 to 12 because it indexes kDays directly; parse_utc_time checks the month
  // before calling this.
  return month == 2 && is_leap_year(year) ? 29 : kDays[month - 1];
}

// Rounds towards negative infinity: floor_div(-1, 86400) is -1, where plain division gives 0.
std::int64_t floor_div(std::int64_t a, std::int64_t b) { return a / b - (a % b != 0 && (a < 0) != (b < 0)); }

// A cursor over the text that fails with the date reader's messages.
class TimeReader {
 public:
  explicit TimeReader(std::string_view text) : text_(text) {}

  // Reads exactly count digits with no sign; any non-digit, or the end of the text, fails.
  unsigned digits(std::size_t count) {
    unsigned number = 0;
    for (std::size_t i = 0; i < count; ++i) number = number * 10 + digit();
    return number;
  }
  unsigned digit() {
    const char c = next();
    if (c < '0' || c > '9') fail("input contains invalid characters");
    return static_cast<unsigned>(c - '0');
  }
  // Consumes one character, which must be one of accepted.
  void expect(std::string_view accepted) {
    if (accepted.find(next()) == std::string_view::npos) fail("input contains invalid characters");
  }
  // Every read goes through here, so running past the end always fails with the same message.
  char next() {
    if (pos_ == text_.size()) fail("premature end of input");
    return text_[pos_++];
  }
  bool peek_digit() const { return pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '9'; }
  bool at_end() const { return pos_ == text_.size(); }

  [[noreturn]] static void fail(const char* message) { throw plugin_api::Error(message); }

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
};

}  // namespace

UtcTime UtcTime::now() {
  using namespace std::chrono;
  const auto since_epoch = duration_cast<nanoseconds>(system_clock::now().time_since_epoch());
  // Flooring to whole seconds keeps the nanoseconds within 0 to 999999999 even for a clock before
  // the epoch.
  const auto whole = floor<std::chrono::seconds>(since_epoch);
  return {whole.count(), static_cast<std::uint32_t>((since_epoch - whole).count())};
}

std::string utc_time_text(const UtcTime& time) {
  // floor_div keeps second_of_day in 0 to 86399 for times before the epoch: -1 second gives day -1
  // and second 86399, printed as 1969-12-31T23:59:59Z.
  const std::int64_t days = floor_div(time.seconds, kSecondsPerDay);
  const std::int64_t second_of_day = time.seconds - days * kSecondsPerDay;
  const CivilDate date = civil_from_days(days);
  std::uint32_t nanos = time.nanos;
  auto second = static_cast<int>(second_of_day % 60);
  // Nanoseconds of a second or more mark a leap second, printed as second 60 with the remainder as
  // its fraction.
  if (nanos >= kNanosPerSecond) {
    second += 1;
    nanos -= kNanosPerSecond;
  }

  char buffer[96];
  int length = 0;
  if (date.year >= 0 && date.year <= 9999) {
    length = std::snprintf(buffer, sizeof buffer, "%04lld", static_cast<long long>(date.year));
  } else {
    // Years outside 0 to 9999 get an explicit sign and at least four digits, for example -0001 or
    // +10000.
    length = std::snprintf(buffer, sizeof buffer, "%+05lld", static_cast<long long>(date.year));
  }
  length += std::snprintf(buffer + length, sizeof buffer - length, "-%02u-%02uT%02d:%02d:%02d", date.month,
                          date.day, static_cast<int>(second_of_day / 3600),
                          static_cast<int>(second_of_day / 60 % 60), second);
  // The fraction uses the shortest of 3, 6 or 9 digits that loses nothing: 500000000 prints .500,
  // 250000 prints .000250, 1500 prints .000001500, and zero prints no fraction.
  if (nanos % 1'000'000 == 0 && nanos != 0) {
    length += std::snprintf(buffer + length, sizeof buffer - length, ".%03u", nanos / 1'000'000);
  } else if (nanos % 1'000 == 0 && nanos != 0) {
    length += std::snprintf(buffer + length, sizeof buffer - length, ".%06u", nanos / 1'000);
  } else if (nanos != 0) {
    length += std::snprintf(buffer + length, sizeof buffer - length, ".%09u", nanos);
  }
  return std::string(buffer, static_cast<std::size_t>(length)) + "Z";
}

UtcTime parse_utc_time(std::string_view text) {
  TimeReader in(text);
  const auto year = static_cast<std::int64_t>(in.digits(4));
  in.expect("-");
  const unsigned month = in.digits(2);
  in.expect("-");
  const unsigned day = in.digits(2);
  // The date and time may be separated by T, t or a space.
  in.expect("Tt ");
  const unsigned hour = in.digits(2);
  in.expect(":");
  const unsigned minute = in.digits(2);
  in.expect(":");
  const unsigned second = in.digits(2);

  std::uint32_t nanos = 0;
  char next = in.next();
  if (next == '.') {
    if (!in.peek_digit()) TimeReader::fail("input contains invalid characters");
    // Each digit takes a tenth of the previous scale: .25 gives 2 * 100000000 + 5 * 10000000 =
    // 250000000; from the tenth digit on, scale is 0 and the digit adds nothing.
    std::uint32_t scale = kNanosPerSecond;
    while (in.peek_digit()) {
      const unsigned d = in.digit();
      scale /= 10;  // digits beyond nanoseconds are dropped
      nanos += d * scale;
    }
    next = in.next();
  }

  std::int64_t offset = 0;
  if (next == '+' || next == '-') {
    const unsigned offset_hours = in.digits(2);
    in.expect(":");
    const unsigned offset_minutes = in.digits(2);
    if (offset_hours > 23 || offset_minutes > 59) TimeReader::fail("input is out of range");
    // The offset is local time minus UTC, so it is subtracted below: 10:00:00+02:00 becomes
    // 08:00:00 UTC.
    offset = (next == '-' ? -1 : 1) * static_cast<std::int64_t>(offset_hours * 3600 + offset_minutes * 60);
  } else if (next != 'Z' && next != 'z') {
    TimeReader::fail("input contains invalid characters");
  }
  if (!in.at_end()) TimeReader::fail("trailing input");

  // Ranges are checked only once the syntax is complete, and the month before the day, since
  // days_in_month indexes by month.
  if (month < 1 || month > 12 || hour > 23 || minute > 59 || second > 60) TimeReader::fail("input is out of range");
  if (day < 1 || day > days_in_month(year, month)) TimeReader::fail("input is out of range");

  // A leap second is held as second 59 with a second's worth of extra nanoseconds.
  const unsigned kept_second = second == 60 ? 59 : second;
  // The extra second goes into nanos, which utc_time_text prints back as second 60.
  if (second == 60) nanos += kNanosPerSecond;
  const std::int64_t seconds = days_from_civil(year, month, day) * kSecondsPerDay + hour * 3600 + minute * 60 +
                               kept_second - offset;
  return {seconds, nanos};
}

}  // namespace quorvix::graph
