// The translation components: a dispatcher that holds the languages
// (numbered from 1) and the active one, and translators, each a component
// of a form (or data module) holding per-language texts for properties of
// its owner's components and named texts that code reads.
//
// A translator is bound to a dispatcher and then keeps its owner in the
// dispatcher's active language: binding applies the active language, texts
// added to a bound translator are applied at once, and setting the
// dispatcher's active language makes every bound translator apply its texts.
// So a form built while the dispatcher is on language 3 comes up in
// language 3, and a form already open follows a later change. A translator
// that was never bound stands on language 1; one whose dispatcher went away
// stays on the language it last applied.
//
// Language 1 is the language the form is built in: a text missing or empty
// for another language falls back to language 1's text, so switching back
// and forth never leaves a property blank or in the wrong language.
//
// The dispatcher lists its translators without owning them and the
// translators name their dispatcher without owning it; the links are undone
// when either side is freed. Texts are UTF-8; list properties ("Items",
// "Lines") take their lines joined by "\n".
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "vcl/component.h"

namespace i18n {

class TsiLang;

class TsiLangDispatcher : public vcl::TComponent {
 public:
  // One language, unnamed, active.
  TsiLangDispatcher();
  const char* ClassName() const override { return "TsiLangDispatcher"; }

  int NumOfLanguages() const { return static_cast<int>(lang_names_.size()); }
  const std::vector<std::string>& LangNames() const { return lang_names_; }
  // Replaces the languages (at least one, else ETranslationError). When the
  // active language is no longer among them, language 1 becomes active and
  // the bound translators apply it.
  void SetLangNames(std::vector<std::string> names);

  int ActiveLanguage() const { return active_language_; }
  // Makes `language` (1 .. NumOfLanguages) active and has every bound
  // translator apply it, in the order they were bound. A number outside the
  // languages raises ETranslationError and changes nothing. The first
  // translator error stops the round and propagates; the language stays set.
  void SetActiveLanguage(int language);

  // Bound translators, in binding order.
  const std::vector<TsiLang*>& Translators() const { return translators_; }

 protected:
  void Notification(vcl::TComponent* component, vcl::TOperation operation) override;

 private:
  friend class TsiLang;
  void Bind(TsiLang* translator);
  void Unbind(TsiLang* translator);
  void ApplyToAll();

  std::vector<std::string> lang_names_;
  int active_language_ = 1;
  std::vector<TsiLang*> translators_;
};

class TsiLang : public vcl::TComponent {
 public:
  const char* ClassName() const override { return "TsiLang"; }

  TsiLangDispatcher* LangDispatcher() const { return dispatcher_; }
  // Binds to `dispatcher` (nullptr unbinds) and applies its active language.
  void SetLangDispatcher(TsiLangDispatcher* dispatcher);

  // The dispatcher's active language; unbound, the language last applied.
  int ActiveLanguage() const;

  // Texts of `property` of the owner's component `component`, one per
  // language from language 1 (at least one). An empty component name is the
  // owner itself (a form's caption). Properties: "Caption", "Hint" and
  // "Text" of controls, "Caption" and "Hint" of menu items, "Items" of
  // combo boxes, list boxes and radio groups, "Lines" of memos. When bound,
  // the active language's text is written at once. A component missing
  // from the owner or a property it lacks raises ETranslationError when
  // the text is written.
  void AddProperty(std::string component, std::string property, std::vector<std::string> texts);
  // A named text ("IDS_0") for code to read, one per language from 1.
  void AddString(std::string name, std::vector<std::string> texts);

  // The named text in the active language (language 1's when that one is
  // empty or missing). An unknown name raises ETranslationError.
  std::string GetTextOrDefault(std::string_view name) const;

 protected:
  void Notification(vcl::TComponent* component, vcl::TOperation operation) override;
  void BeforeDestruction() override;

 private:
  friend class TsiLangDispatcher;
  struct PropertyTexts {
    std::string component;
    std::string property;
    std::vector<std::string> texts;
  };
  struct NamedTexts {
    std::string name;
    std::vector<std::string> texts;
  };

  // Writes the texts of `language` into the owner's components.
  void Apply(int language);
  void ApplyOne(const PropertyTexts& entry, int language) const;

  // The language last applied: what GetTextOrDefault reads once unbound.
  int language_ = 1;

  TsiLangDispatcher* dispatcher_ = nullptr;
  std::vector<PropertyTexts> properties_;
  std::vector<NamedTexts> strings_;
};

}  // namespace i18n
