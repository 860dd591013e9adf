// The texts of the translation layer's errors.
#include "i18n/errors.h"

namespace i18n::text {

std::string LanguageOutOfRange(int language, int count, std::string_view dispatcher) {
  return "Language " + std::to_string(language) + " is not one of the " + std::to_string(count) +
         " languages of " + std::string(dispatcher);
}

std::string NoLanguages(std::string_view dispatcher) {
  return std::string(dispatcher) + " needs at least one language";
}

std::string UnknownComponent(std::string_view translator, std::string_view owner,
                             std::string_view component) {
  return std::string(translator) + ": " + std::string(owner) + " has no component " +
         std::string(component);
}

std::string UnknownProperty(std::string_view translator, std::string_view component,
                            std::string_view class_name, std::string_view property) {
  return std::string(translator) + ": cannot translate property " + std::string(property) + " of " +
         std::string(component) + " (" + std::string(class_name) + ")";
}

std::string UnknownString(std::string_view translator, std::string_view name) {
  return std::string(translator) + ": no text \"" + std::string(name) + "\"";
}

std::string NoTexts(std::string_view translator, std::string_view what) {
  return std::string(translator) + ": no texts given for " + std::string(what);
}

}  // namespace i18n::text
