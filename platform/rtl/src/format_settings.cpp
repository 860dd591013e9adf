// The one set of format settings of this copy of the runtime, and reading
// them from the configuration file.
#include "rtl/format_settings.h"

#include "rtl/config.h"
#include "rtl/exceptions.h"
#include "rtl/utf8.h"

namespace rtl {
namespace {

constexpr const char* kSection = "FormatSettings";

TFormatSettings& Current() {
  static TFormatSettings settings;
  return settings;
}

void ReadSeparator(const Configuration& config, const char* key, std::string& target) {
  auto value = config.Value(kSection, key);
  if (!value) return;
  if (Utf8Length(*value) != 1) {
    throw EConfigError(std::string("Configuration [") + kSection + "] " + key +
                       ": a separator must be exactly one character");
  }
  target = *value;
}

void ReadFormat(const Configuration& config, const char* key, std::string& target) {
  auto value = config.Value(kSection, key);
  if (!value) return;
  if (value->empty()) {
    throw EConfigError(std::string("Configuration [") + kSection + "] " + key +
                       ": a format must not be empty");
  }
  target = *value;
}

}  // namespace

const TFormatSettings& FormatSettings() { return Current(); }

void SetFormatSettings(TFormatSettings settings) { Current() = std::move(settings); }

TFormatSettings FormatSettingsFrom(const Configuration& config) {
  TFormatSettings s;
  ReadSeparator(config, "DecimalSeparator", s.DecimalSeparator);
  ReadSeparator(config, "ThousandSeparator", s.ThousandSeparator);
  ReadSeparator(config, "DateSeparator", s.DateSeparator);
  ReadSeparator(config, "TimeSeparator", s.TimeSeparator);
  ReadFormat(config, "ShortDateFormat", s.ShortDateFormat);
  ReadFormat(config, "LongDateFormat", s.LongDateFormat);
  ReadFormat(config, "ShortTimeFormat", s.ShortTimeFormat);
  ReadFormat(config, "LongTimeFormat", s.LongTimeFormat);
  return s;
}

void LoadFormatSettings(const Configuration& config) {
  SetFormatSettings(FormatSettingsFrom(config));
}

}  // namespace rtl
