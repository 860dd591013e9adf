// Format: specifier parsing and the conversion of each argument.
#include "rtl/format.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "rtl/exceptions.h"
#include "rtl/text.h"

namespace rtl {
namespace {

struct Specifier {
  bool left = false;
  int width = -1;
  int precision = -1;
  char type = 0;
};

class Formatter {
 public:
  Formatter(std::string_view format, std::span<const Variant> args, const TFormatSettings& s)
      : format_(format), args_(args), s_(s) {}

  std::string Run() {
    std::string out;
    std::size_t i = 0;
    while (i < format_.size()) {
      const char c = format_[i++];
      if (c != '%') {
        out.push_back(c);
        continue;
      }
      if (i < format_.size() && format_[i] == '%') {
        out.push_back('%');
        ++i;
        continue;
      }
      Specifier specifier = Parse(i);
      std::string text = Convert(specifier, NextArg());
      const int pad = specifier.width - Length(text);
      if (pad > 0) {
        if (specifier.left)
          text.append(static_cast<std::size_t>(pad), ' ');
        else
          text.insert(0, static_cast<std::size_t>(pad), ' ');
      }
      out += text;
    }
    return out;
  }

 private:
  [[noreturn]] void Invalid() const {
    throw EConvertError("Format '" + std::string(format_) +
                        "' invalid or incompatible with argument");
  }

  const Variant& NextArg() {
    if (next_ >= args_.size()) {
      throw EConvertError("No argument for format '" + std::string(format_) + "'");
    }
    return args_[next_++];
  }

  // Digits or '*' at `i`; -1 when neither is there.
  int Number(std::size_t& i) {
    if (i < format_.size() && format_[i] == '*') {
      ++i;
      const Variant& arg = NextArg();
      if (!arg.IsInteger()) Invalid();
      return static_cast<int>(arg.AsInt64());
    }
    if (i >= format_.size() || !std::isdigit(static_cast<unsigned char>(format_[i]))) return -1;
    int value = 0;
    while (i < format_.size() && std::isdigit(static_cast<unsigned char>(format_[i]))) {
      value = std::min(value * 10 + (format_[i++] - '0'), 1 << 20);
    }
    return value;
  }

  Specifier Parse(std::size_t& i) {
    Specifier specifier;
    int n = Number(i);
    if (n >= 0 && i < format_.size() && format_[i] == ':') {
      next_ = static_cast<std::size_t>(n);
      ++i;
      n = -1;
    }
    if (n < 0) {
      if (i < format_.size() && format_[i] == '-') {
        specifier.left = true;
        ++i;
      }
      n = Number(i);
    }
    specifier.width = n;
    if (i < format_.size() && format_[i] == '.') {
      ++i;
      specifier.precision = std::max(Number(i), 0);
    }
    if (i >= format_.size()) Invalid();
    specifier.type = static_cast<char>(std::tolower(static_cast<unsigned char>(format_[i++])));
    return specifier;
  }

  std::string Convert(const Specifier& specifier, const Variant& arg) {
    switch (specifier.type) {
      case 'd':
      case 'u':
      case 'x': {
        if (!arg.IsInteger()) Invalid();
        std::string digits;
        bool negative = false;
        if (specifier.type == 'd') {
          const std::int64_t v = arg.AsInt64();
          negative = v < 0;
          digits = std::to_string(negative ? 0 - static_cast<std::uint64_t>(v)
                                           : static_cast<std::uint64_t>(v));
        } else {
          std::uint64_t v = static_cast<std::uint64_t>(arg.AsInt64());
          if (arg.Type() != varInt64 && arg.Type() != varUInt64) v &= 0xFFFFFFFFu;
          char buf[24];
          std::snprintf(buf, sizeof buf, specifier.type == 'u' ? "%llu" : "%llX",
                        static_cast<unsigned long long>(v));
          digits = buf;
        }
        if (static_cast<int>(digits.size()) < specifier.precision) {
          digits.insert(0, static_cast<std::size_t>(specifier.precision) - digits.size(), '0');
        }
        return negative ? "-" + digits : digits;
      }
      case 'f':
      case 'n':
      case 'e':
      case 'g': {
        if (!arg.IsFloat()) Invalid();
        const double v = arg.AsDouble();
        if (specifier.type == 'f' || specifier.type == 'n') {
          const auto layout = specifier.type == 'f' ? TFloatFormat::Fixed : TFloatFormat::Number;
          const int decimals = specifier.precision < 0 ? 2 : specifier.precision;
          // Currency keeps its exact decimal digits.
          if (arg.Type() == varCurrency && decimals <= 4) {
            return CurrToStrF(arg.AsCurrency(), layout, decimals, s_);
          }
          return FloatToStrF(v, layout, 18, decimals, s_);
        }
        const int precision = specifier.precision < 0 ? 15 : std::clamp(specifier.precision, 1, 18);
        if (specifier.type == 'e') return FloatToStrF(v, TFloatFormat::Exponent, precision, 3, s_);
        return FloatToStrF(v, TFloatFormat::General, precision, 0, s_);
      }
      case 's': {
        if (!arg.IsText()) Invalid();
        std::string text = arg.AsString();
        return specifier.precision >= 0 ? Copy(text, 1, specifier.precision) : text;
      }
      case 'm':
      case 'p':
        throw EConvertError("Format '" + std::string(format_) + "': the type '" +
                            std::string(1, specifier.type) + "' is not supported");
      default:
        Invalid();
    }
  }

  std::string_view format_;
  std::span<const Variant> args_;
  const TFormatSettings& s_;
  std::size_t next_ = 0;
};

}  // namespace

std::string Format(std::string_view format, std::span<const Variant> args,
                   const TFormatSettings& settings) {
  return Formatter(format, args, settings).Run();
}

std::string Format(std::string_view format, std::initializer_list<Variant> args) {
  return Format(format, std::span<const Variant>(args.begin(), args.size()), FormatSettings());
}

}  // namespace rtl
