#include "soap/remotable.h"

#include <cctype>
#include <cstdio>

namespace soap {

namespace {

TRemotable::ReleaseHook& Hook() {
  static TRemotable::ReleaseHook hook;
  return hook;
}

// Reads exactly `width` digits at `pos`.
bool Digits(std::string_view text, std::size_t& pos, std::size_t width, int& value) {
  if (pos + width > text.size()) return false;
  value = 0;
  for (std::size_t i = 0; i < width; ++i) {
    char c = text[pos + i];
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    value = value * 10 + (c - '0');
  }
  pos += width;
  return true;
}

bool Expect(std::string_view text, std::size_t& pos, char c) {
  if (pos >= text.size() || text[pos] != c) return false;
  ++pos;
  return true;
}

int DaysInMonth(int year, int month) {
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : kDays[month - 1];
}

}  // namespace

TRemotable::~TRemotable() {
  if (Hook()) Hook()(this);
}

void TRemotable::SetReleaseHook(ReleaseHook hook) { Hook() = std::move(hook); }

void TXSDateTime::XSToNative(std::string_view text) {
  std::size_t pos = 0;
  int y, mo, d, h, mi, s, ms = 0;
  bool ok = Digits(text, pos, 4, y) && Expect(text, pos, '-') && Digits(text, pos, 2, mo) &&
            Expect(text, pos, '-') && Digits(text, pos, 2, d) && Expect(text, pos, 'T') &&
            Digits(text, pos, 2, h) && Expect(text, pos, ':') && Digits(text, pos, 2, mi) &&
            Expect(text, pos, ':') && Digits(text, pos, 2, s);
  if (ok && pos < text.size() && text[pos] == '.') {
    ++pos;
    int scale = 100, digits = 0;
    while (pos < text.size() && std::isdigit(static_cast<unsigned char>(text[pos]))) {
      ms += (text[pos] - '0') * scale;
      scale /= 10;
      ++pos;
      ++digits;
    }
    ok = digits > 0;
  }
  std::optional<int> zone;
  if (ok && pos < text.size()) {
    if (text[pos] == 'Z') {
      zone = 0;
      ++pos;
    } else if (text[pos] == '+' || text[pos] == '-') {
      int sign = text[pos] == '-' ? -1 : 1, zh, zm;
      ++pos;
      ok = Digits(text, pos, 2, zh) && Expect(text, pos, ':') && Digits(text, pos, 2, zm) &&
           zh <= 14 && zm < 60;
      zone = sign * (zh * 60 + zm);
    } else {
      ok = false;
    }
  }
  ok = ok && pos == text.size() && mo >= 1 && mo <= 12 && d >= 1 && d <= DaysInMonth(y, mo) &&
       h < 24 && mi < 60 && s < 60;
  if (!ok) throw ESOAPError(errors::InvalidDateTime(text));
  year_ = y, month_ = mo, day_ = d, hour_ = h, minute_ = mi, second_ = s, millisecond_ = ms;
  zone_ = zone;
}

std::string TXSDateTime::NativeToXS() const {
  char buffer[40];
  int n = std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02dT%02d:%02d:%02d", year_, month_, day_,
                        hour_, minute_, second_);
  std::string text(buffer, static_cast<std::size_t>(n));
  if (millisecond_ != 0) {
    std::snprintf(buffer, sizeof buffer, ".%03d", millisecond_);
    text += buffer;
  }
  if (zone_) {
    if (*zone_ == 0) {
      text += 'Z';
    } else {
      int z = *zone_ < 0 ? -*zone_ : *zone_;
      std::snprintf(buffer, sizeof buffer, "%c%02d:%02d", *zone_ < 0 ? '-' : '+', z / 60, z % 60);
      text += buffer;
    }
  }
  return text;
}

void TXSDecimal::XSToNative(std::string_view text) {
  std::size_t pos = 0;
  if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) ++pos;
  std::size_t int_digits = 0, frac_digits = 0;
  while (pos < text.size() && std::isdigit(static_cast<unsigned char>(text[pos]))) {
    ++pos;
    ++int_digits;
  }
  bool point = pos < text.size() && text[pos] == '.';
  if (point) {
    ++pos;
    while (pos < text.size() && std::isdigit(static_cast<unsigned char>(text[pos]))) {
      ++pos;
      ++frac_digits;
    }
  }
  if (pos != text.size() || int_digits + frac_digits == 0) {
    throw ESOAPError(errors::InvalidDecimal(text));
  }
  text_ = std::string(text);
}

namespace {
class TextXMLDocument : public IXMLDocument {
 public:
  explicit TextXMLDocument(std::string xml) : xml_(std::move(xml)) {}
  std::string XML() const override { return xml_; }
  void SetXML(std::string xml) override { xml_ = std::move(xml); }

 private:
  std::string xml_;
};
}  // namespace

IXMLDocumentRef NewXMLDocument(std::string xml) {
  return std::make_shared<TextXMLDocument>(std::move(xml));
}

}  // namespace soap
