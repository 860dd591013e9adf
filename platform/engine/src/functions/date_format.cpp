// TO_CHAR(date, fmt) and TO_DATE(text, fmt): Oracle's datetime format models,
// including the lenient reading of TO_DATE (any punctuation for any other,
// punctuation left out, time fields left off at the end, MM read as a month
// name, two-digit elements given four digits) and its ORA- errors.
#include "date_format.h"

#include <array>
#include <cctype>
#include <cstring>
#include <optional>

#include "internal.h"

namespace engine {
namespace detail {
namespace {

constexpr std::int64_t kJulianOfDayZero = 2415019;  // Julian day of 30/12/1899

bool IsAlnum(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
char Upper(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (Upper(text[i]) != Upper(prefix[i])) return false;
  }
  return true;
}

NameCase CaseOf(std::string_view spelled) {
  if (std::islower(static_cast<unsigned char>(spelled[0]))) return NameCase::kLower;
  if (spelled.size() > 1 && std::islower(static_cast<unsigned char>(spelled[1]))) {
    return NameCase::kCapital;
  }
  return NameCase::kUpper;
}

std::string Cased(std::string_view upper, NameCase name_case) {
  std::string out(upper);
  for (std::size_t i = 0; i < out.size(); ++i) {
    if (name_case == NameCase::kLower || (name_case == NameCase::kCapital && i > 0)) {
      out[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(out[i])));
    }
  }
  return out;
}

// What each element of a model is: its name, the digits it reads and writes
// (0 for names and modifiers), the field it sets in TO_DATE (-1: none; two
// elements of one field are ORA-01810) and whether a TO_DATE input may end
// before it. Longer names come first where one is the start of another.
struct ElementInfo {
  const char* name;
  DateElement element;
  int width;
  int slot;
  bool optional;
};

constexpr ElementInfo kElements[] = {
    {"SYYYY", DateElement::kSYYYY, 4, 0, false}, {"YYYY", DateElement::kYYYY, 4, 0, false},
    {"YYY", DateElement::kYYY, 3, 0, false},     {"YY", DateElement::kYY, 2, 0, false},
    {"Y", DateElement::kY, 1, 0, false},         {"RRRR", DateElement::kRRRR, 4, 0, false},
    {"RR", DateElement::kRR, 2, 0, false},       {"MONTH", DateElement::kMONTH, 0, 1, false},
    {"MON", DateElement::kMON, 0, 1, false},     {"MM", DateElement::kMM, 2, 1, false},
    {"MI", DateElement::kMI, 2, 4, true},        {"DDD", DateElement::kDDD, 3, 7, false},
    {"DAY", DateElement::kDAY, 0, 10, false},    {"DY", DateElement::kDY, 0, 10, false},
    {"DD", DateElement::kDD, 2, 2, false},       {"D", DateElement::kD, 1, 10, false},
    {"HH24", DateElement::kHH24, 2, 3, true},    {"HH12", DateElement::kHH12, 2, 3, true},
    {"HH", DateElement::kHH, 2, 3, true},        {"SSSSS", DateElement::kSSSSS, 5, 9, true},
    {"SS", DateElement::kSS, 2, 5, true},        {"A.M.", DateElement::kAMDots, 0, 6, true},
    {"P.M.", DateElement::kAMDots, 0, 6, true},  {"AM", DateElement::kAM, 0, 6, true},
    {"PM", DateElement::kAM, 0, 6, true},        {"Q", DateElement::kQ, 1, -1, false},
    {"WW", DateElement::kWW, 2, -1, false},      {"W", DateElement::kW, 1, -1, false},
    {"IW", DateElement::kIW, 2, -1, false},      {"J", DateElement::kJ, 7, 8, false},
    {"FM", DateElement::kFM, 0, -1, true},       {"FX", DateElement::kFX, 0, -1, true},
};
constexpr int kSlots = 11;

const ElementInfo& InfoOf(DateElement e) {
  static constexpr ElementInfo kLiteralInfo = {"", DateElement::kLiteral, 0, -1, true};
  for (const ElementInfo& info : kElements) {
    if (info.element == e) return info;
  }
  return kLiteralInfo;
}

int Width(DateElement e) { return InfoOf(e).width; }

std::string Padded(std::int64_t value, int width, bool fill_mode) {
  std::string digits = std::to_string(value);
  if (!fill_mode && static_cast<int>(digits.size()) < width) {
    digits.insert(0, width - digits.size(), '0');
  }
  return digits;
}

std::size_t LongestName(const char* const* names, int count) {
  std::size_t longest = 0;
  for (int i = 0; i < count; ++i) longest = std::max(longest, std::strlen(names[i]));
  return longest;
}

// Reads TO_DATE input against a model.
class DateReader {
 public:
  DateReader(std::string_view text, const std::vector<DateToken>& tokens,
             const DateLanguage& language, const Clock& clock)
      : text_(text), tokens_(tokens), language_(language), clock_(clock) {}

  double Read() {
    CheckModel();
    for (index_ = 0; index_ < tokens_.size(); ++index_) {
      const DateToken& token = tokens_[index_];
      if (token.element == DateElement::kFM) {
        fill_mode_ = !fill_mode_;
        continue;
      }
      if (token.element == DateElement::kFX) {
        exact_ = !exact_;
        continue;
      }
      if (token.element == DateElement::kLiteral) {
        ReadLiteral(token);
        continue;
      }
      if (!exact_) SkipBlanks();
      if (pos_ >= text_.size()) {
        EndOfInput();
        break;
      }
      ReadElement(token);
    }
    SkipBlanks();
    if (pos_ < text_.size()) ThrowOra(1830);
    return Resolve();
  }

 private:
  void CheckModel() {
    std::array<bool, kSlots> seen{};
    bool hh24 = false, meridian = false;
    for (const DateToken& t : tokens_) {
      switch (t.element) {
        case DateElement::kQ:
        case DateElement::kWW:
        case DateElement::kW:
        case DateElement::kIW:
          ThrowOra(1820);
        default:
          break;
      }
      int slot = InfoOf(t.element).slot;
      if (slot >= 0) {
        if (seen[slot]) ThrowOra(1810);
        seen[slot] = true;
      }
      hh24 = hh24 || t.element == DateElement::kHH24;
      meridian = meridian || t.element == DateElement::kAM || t.element == DateElement::kAMDots;
    }
    if (hh24 && meridian) ThrowOra(1818);
  }

  void SkipBlanks() {
    while (pos_ < text_.size() && text_[pos_] == ' ') ++pos_;
  }

  // The input ended: what is left of the model must be optional.
  void EndOfInput() {
    for (std::size_t i = index_; i < tokens_.size(); ++i) {
      if (!InfoOf(tokens_[i].element).optional) ThrowOra(1840);
    }
  }

  void ReadLiteral(const DateToken& token) {
    if (token.quoted || exact_) {
      if (pos_ >= text_.size() && !token.quoted) return;
      if (!StartsWithNoCase(text_.substr(pos_), token.literal)) ThrowOra(1861);
      pos_ += token.literal.size();
      return;
    }
    // Any run of punctuation and blanks (or none) stands for the model's.
    bool previous_literal = index_ > 0 && tokens_[index_ - 1].element == DateElement::kLiteral &&
                            !tokens_[index_ - 1].quoted;
    if (previous_literal) return;
    while (pos_ < text_.size() && !IsAlnum(text_[pos_])) ++pos_;
  }

  // The element after the current one, FM and FX passed over.
  const DateToken* NextToken() const {
    for (std::size_t i = index_ + 1; i < tokens_.size(); ++i) {
      if (tokens_[i].element != DateElement::kFM && tokens_[i].element != DateElement::kFX) {
        return &tokens_[i];
      }
    }
    return nullptr;
  }

  std::int64_t ReadNumber(const DateToken& token, int& digits_read) {
    int width = Width(token.element);
    bool two_digit_year = token.element == DateElement::kYY || token.element == DateElement::kRR;
    if (two_digit_year) {
      const DateToken* next = NextToken();
      if (next == nullptr || Width(next->element) == 0) width = 4;
    }
    bool negative = false;
    if (token.element == DateElement::kSYYYY && pos_ < text_.size() &&
        (text_[pos_] == '-' || text_[pos_] == '+')) {
      negative = text_[pos_++] == '-';
    }
    std::int64_t value = 0;
    digits_read = 0;
    while (digits_read < width && pos_ < text_.size() && IsDigit(text_[pos_])) {
      value = value * 10 + (text_[pos_++] - '0');
      ++digits_read;
    }
    if (digits_read == 0) ThrowOra(1858);
    if (exact_ && !fill_mode_ && digits_read != Width(token.element) && !two_digit_year) {
      ThrowOra(1862);
    }
    return negative ? -value : value;
  }

  // Index of the name of `names` the input starts with, longest first.
  std::optional<int> ReadName(const char* const* names, int count) {
    std::optional<int> best;
    std::size_t best_length = 0;
    for (int i = 0; i < count; ++i) {
      std::size_t length = std::strlen(names[i]);
      if (length > best_length && StartsWithNoCase(text_.substr(pos_), names[i])) {
        best = i;
        best_length = length;
      }
    }
    if (best) pos_ += best_length;
    return best;
  }

  int ReadMonthName() {
    std::optional<int> month = ReadName(language_.months, 12);
    if (!month) month = ReadName(language_.month_abbrs, 12);
    if (!month) ThrowOra(1843);
    return *month + 1;
  }

  void ReadElement(const DateToken& token) {
    int digits = 0;
    switch (token.element) {
      case DateElement::kMON:
      case DateElement::kMONTH:
        month_ = ReadMonthName();
        return;
      case DateElement::kMM:
        if (std::isalpha(static_cast<unsigned char>(text_[pos_]))) {
          month_ = ReadMonthName();
          return;
        }
        month_ = static_cast<int>(ReadNumber(token, digits));
        if (*month_ < 1 || *month_ > 12) ThrowOra(1843);
        return;
      case DateElement::kDY:
      case DateElement::kDAY:
        if (!ReadName(language_.days, 7) && !ReadName(language_.day_abbrs, 7)) ThrowOra(1846);
        return;
      case DateElement::kAM:
      case DateElement::kAMDots: {
        static const char* const kMeridians[] = {"AM", "PM", "A.M.", "P.M."};
        std::optional<int> m = ReadName(kMeridians, 4);
        if (!m) ThrowOra(1855);
        pm_ = *m % 2 == 1;
        return;
      }
      default:
        break;
    }
    std::int64_t value = ReadNumber(token, digits);
    switch (token.element) {
      case DateElement::kSYYYY:
      case DateElement::kYYYY:
      case DateElement::kYYY:
      case DateElement::kYY:
      case DateElement::kY:
      case DateElement::kRRRR:
      case DateElement::kRR:
        if (value == 0 && digits > 2) ThrowOra(1841);
        year_ = static_cast<int>(value);
        year_digits_ = digits;
        year_element_ = token.element;
        return;
      case DateElement::kDD:
        if (value < 1 || value > 31) ThrowOra(1847);
        day_ = static_cast<int>(value);
        return;
      case DateElement::kDDD:
        if (value < 1 || value > 366) ThrowOra(1848);
        day_of_year_ = static_cast<int>(value);
        return;
      case DateElement::kD:
        if (value < 1 || value > 7) ThrowOra(1846);
        return;
      case DateElement::kHH:
      case DateElement::kHH12:
        if (value < 1 || value > 12) ThrowOra(1849);
        hour12_ = static_cast<int>(value);
        return;
      case DateElement::kHH24:
        if (value > 23) ThrowOra(1850);
        hour_ = static_cast<int>(value);
        return;
      case DateElement::kMI:
        if (value > 59) ThrowOra(1851);
        minute_ = static_cast<int>(value);
        return;
      case DateElement::kSS:
        if (value > 59) ThrowOra(1852);
        second_ = static_cast<int>(value);
        return;
      case DateElement::kSSSSS:
        if (value > 86399) ThrowOra(1853);
        hour_ = static_cast<int>(value / 3600);
        minute_ = static_cast<int>(value / 60 % 60);
        second_ = static_cast<int>(value % 60);
        return;
      case DateElement::kJ:
        if (value < 1 || value > 5373484) ThrowOra(1854);
        julian_ = value;
        return;
      default:
        ThrowOra(1821);
    }
  }

  int FullYear(int current) const {
    int y = *year_;
    switch (year_element_) {
      case DateElement::kYYY:
        return year_digits_ > 3 ? y : current / 1000 * 1000 + y;
      case DateElement::kYY:
        return year_digits_ > 2 ? y : current / 100 * 100 + y;
      case DateElement::kY:
        return current / 10 * 10 + y;
      case DateElement::kRR:
      case DateElement::kRRRR: {
        if (year_digits_ > 2) return y;
        // Oracle's RR: the century that puts the year nearest to now.
        int century = current / 100 * 100, now = current % 100;
        if (y < 50) return now < 50 ? century + y : century + 100 + y;
        return now < 50 ? century - 100 + y : century + y;
      }
      default:
        return y;
    }
  }

  double Resolve() {
    DateParts now = PartsFromDate(clock_.Now());
    int year = year_ ? FullYear(now.year) : now.year;
    int month = month_.value_or(now.month), day = day_.value_or(1);
    if (julian_) {
      int y, m, d;
      CivilFromDays(*julian_ - kJulianOfDayZero, y, m, d);
      if (y < 1) ThrowOra(1841);
      year = y, month = m, day = d;
    }
    if (day_of_year_) {
      if (year < 1 || year > 9999) ThrowOra(1841);
      if (*day_of_year_ > (IsLeapYear(year) ? 366 : 365)) ThrowOra(1848);
      int y, m, d;
      CivilFromDays(DaysFromCivil(year, 1, 1) + *day_of_year_ - 1, y, m, d);
      month = m, day = d;
    }
    int hour = hour_.value_or(0);
    if (hour12_) hour = *hour12_ % 12 + (pm_.value_or(false) ? 12 : 0);
    return DateFromParts(year, month, day, hour, minute_.value_or(0), second_.value_or(0));
  }

  std::string_view text_;
  const std::vector<DateToken>& tokens_;
  const DateLanguage& language_;
  const Clock& clock_;
  std::size_t pos_ = 0;
  std::size_t index_ = 0;
  bool fill_mode_ = false;
  bool exact_ = false;
  std::optional<int> year_, month_, day_, day_of_year_, hour_, hour12_, minute_, second_;
  std::optional<std::int64_t> julian_;
  std::optional<bool> pm_;
  int year_digits_ = 0;
  DateElement year_element_ = DateElement::kYYYY;
};

}  // namespace

std::vector<DateToken> ParseDateFormat(std::string_view fmt) {
  std::vector<DateToken> tokens;
  std::size_t pos = 0;
  while (pos < fmt.size()) {
    char c = fmt[pos];
    if (c == '"') {
      std::size_t close = fmt.find('"', pos + 1);
      if (close == std::string_view::npos) ThrowOra(1821);
      tokens.push_back(
          {DateElement::kLiteral, std::string(fmt.substr(pos + 1, close - pos - 1)), true});
      pos = close + 1;
      continue;
    }
    if (std::strchr("-/,.;: ", c) != nullptr) {
      tokens.push_back({DateElement::kLiteral, std::string(1, c)});
      ++pos;
      continue;
    }
    bool found = false;
    for (const ElementInfo& k : kElements) {
      if (StartsWithNoCase(fmt.substr(pos), k.name)) {
        std::size_t length = std::strlen(k.name);
        tokens.push_back({k.element, {}, false, CaseOf(fmt.substr(pos, length))});
        pos += length;
        found = true;
        break;
      }
    }
    if (!found) ThrowOra(1821);
  }
  return tokens;
}

}  // namespace detail

std::string FormatDate(double date, std::string_view fmt, const NlsSettings& nls,
                       std::string_view nlsparam) {
  using detail::DateElement;
  NlsSettings settings = detail::WithNlsParam(nls, nlsparam);
  const detail::DateLanguage& language = detail::FindDateLanguage(settings.date_language);
  std::vector<detail::DateToken> tokens =
      detail::ParseDateFormat(fmt.empty() ? std::string_view(settings.date_format) : fmt);
  DateParts p = PartsFromDate(date);
  std::int64_t day_number = detail::DaysFromCivil(p.year, p.month, p.day);
  int day_of_year = static_cast<int>(day_number - detail::DaysFromCivil(p.year, 1, 1)) + 1;
  int weekday = detail::DayOfWeek(day_number);
  int hour12 = p.hour % 12 == 0 ? 12 : p.hour % 12;
  bool fm = false;
  std::string out;
  auto name = [&](const char* upper, std::size_t pad, detail::NameCase name_case) {
    std::string text = detail::Cased(upper, name_case);
    if (!fm && text.size() < pad) text.append(pad - text.size(), ' ');
    out += text;
  };
  for (const detail::DateToken& t : tokens) {
    auto number = [&](std::int64_t value) {
      out += detail::Padded(value, detail::Width(t.element), fm);
    };
    switch (t.element) {
      case DateElement::kLiteral:
        out += t.literal;
        break;
      case DateElement::kFM:
        fm = !fm;
        break;
      case DateElement::kFX:
        break;
      case DateElement::kSYYYY:
        if (!fm || p.year < 0) out += p.year < 0 ? '-' : ' ';
        number(p.year < 0 ? -p.year : p.year);
        break;
      case DateElement::kYYYY:
      case DateElement::kRRRR:
        number(p.year);
        break;
      case DateElement::kYYY:
        number(p.year % 1000);
        break;
      case DateElement::kYY:
      case DateElement::kRR:
        number(p.year % 100);
        break;
      case DateElement::kY:
        number(p.year % 10);
        break;
      case DateElement::kMM:
        number(p.month);
        break;
      case DateElement::kMON:
        name(language.month_abbrs[p.month - 1], 0, t.name_case);
        break;
      case DateElement::kMONTH:
        name(language.months[p.month - 1], detail::LongestName(language.months, 12), t.name_case);
        break;
      case DateElement::kDDD:
        number(day_of_year);
        break;
      case DateElement::kDD:
        number(p.day);
        break;
      case DateElement::kD:
        number(weekday);
        break;
      case DateElement::kDY:
        name(language.day_abbrs[weekday - 1], 0, t.name_case);
        break;
      case DateElement::kDAY:
        name(language.days[weekday - 1], detail::LongestName(language.days, 7), t.name_case);
        break;
      case DateElement::kHH:
      case DateElement::kHH12:
        number(hour12);
        break;
      case DateElement::kHH24:
        number(p.hour);
        break;
      case DateElement::kMI:
        number(p.minute);
        break;
      case DateElement::kSS:
        number(p.second);
        break;
      case DateElement::kSSSSS:
        number(p.hour * 3600 + p.minute * 60 + p.second);
        break;
      case DateElement::kAM:
        name(p.hour < 12 ? "AM" : "PM", 0, t.name_case);
        break;
      case DateElement::kAMDots:
        name(p.hour < 12 ? "A.M." : "P.M.", 0, t.name_case);
        break;
      case DateElement::kQ:
        number((p.month + 2) / 3);
        break;
      case DateElement::kWW:
        number((day_of_year - 1) / 7 + 1);
        break;
      case DateElement::kW:
        number((p.day - 1) / 7 + 1);
        break;
      case DateElement::kIW:
        number(detail::IsoWeek(day_number));
        break;
      case DateElement::kJ:
        number(day_number + detail::kJulianOfDayZero);
        break;
    }
  }
  return out;
}

double ParseDate(std::string_view text, const NlsSettings& nls, const Clock& clock,
                 std::string_view fmt, std::string_view nlsparam) {
  NlsSettings settings = detail::WithNlsParam(nls, nlsparam);
  const detail::DateLanguage& language = detail::FindDateLanguage(settings.date_language);
  std::vector<detail::DateToken> tokens =
      detail::ParseDateFormat(fmt.empty() ? std::string_view(settings.date_format) : fmt);
  return detail::DateReader(text, tokens, language, clock).Read();
}

}  // namespace engine
