// Oracle's datetime format models, split into elements. TO_CHAR, TO_DATE and
// ALTER SESSION SET NLS_DATE_FORMAT read a model through ParseDateFormat.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace engine::detail {

enum class DateElement {
  kLiteral,  // punctuation, blanks or "quoted text"
  kFM,
  kFX,
  kSYYYY,
  kYYYY,
  kYYY,
  kYY,
  kY,
  kRRRR,
  kRR,
  kMM,
  kMON,
  kMONTH,
  kDDD,
  kDD,
  kD,
  kDY,
  kDAY,
  kHH,
  kHH12,
  kHH24,
  kMI,
  kSS,
  kSSSSS,
  kAM,
  kAMDots,  // AM / PM and A.M. / P.M.
  kQ,
  kWW,
  kW,
  kIW,
  kJ,
};

// How the format spells a name element: MONTH, Month or month.
enum class NameCase { kUpper, kCapital, kLower };

struct DateToken {
  DateElement element;
  std::string literal;  // kLiteral only
  bool quoted = false;  // kLiteral from "quoted text"
  NameCase name_case = NameCase::kUpper;
};

// The elements of `fmt`; ORA-01821 for anything Oracle does not accept.
std::vector<DateToken> ParseDateFormat(std::string_view fmt);

}  // namespace engine::detail
