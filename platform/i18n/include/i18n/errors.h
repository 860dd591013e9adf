// The exception class of the translation layer and the texts it carries.
// Every text a caller sees from this layer is built here. Translation errors
// are programmer errors of a form's translation table (a component or a text
// that does not exist, a property this layer cannot write) or a language
// number outside the dispatcher's languages.
#pragma once

#include <string>
#include <string_view>

#include "rtl/exceptions.h"

namespace i18n {

class ETranslationError : public rtl::Exception {
 public:
  using rtl::Exception::Exception;
  const char* ClassName() const override { return "ETranslationError"; }
};

namespace text {

// "Language 4 is not one of the 3 languages of siLangDispatcher_Main"
std::string LanguageOutOfRange(int language, int count, std::string_view dispatcher);
// "siLangDispatcher_Main needs at least one language"
std::string NoLanguages(std::string_view dispatcher);
// "siLang_F_X: F_X has no component B_Foo"
std::string UnknownComponent(std::string_view translator, std::string_view owner,
                             std::string_view component);
// "siLang_F_X: cannot translate property Foo of B_Novo (TButton)"
std::string UnknownProperty(std::string_view translator, std::string_view component,
                            std::string_view class_name, std::string_view property);
// "siLang_F_X: no text "IDS_9""
std::string UnknownString(std::string_view translator, std::string_view name);
// "siLang_F_X: no texts given for B_Novo.Caption"
std::string NoTexts(std::string_view translator, std::string_view what);

}  // namespace text
}  // namespace i18n
