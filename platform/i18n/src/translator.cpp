// The dispatcher and the translators.
#include "i18n/translator.h"

#include <algorithm>

#include "i18n/errors.h"
#include "properties.h"
#include "vcl/component.h"

namespace i18n {
namespace {

// The name errors show: the component's name, else its class name.
std::string Label(const vcl::TComponent& component) {
  return component.Name().empty() ? component.ClassName() : component.Name();
}

// The text of `language` (from 1), falling back to language 1's.
const std::string& TextFor(const std::vector<std::string>& texts, int language) {
  auto index = static_cast<std::size_t>(language - 1);
  if (index < texts.size() && !texts[index].empty()) return texts[index];
  return texts.front();
}

}  // namespace

// ---- dispatcher ----

TsiLangDispatcher::TsiLangDispatcher() : lang_names_(1) {}

void TsiLangDispatcher::SetLangNames(std::vector<std::string> names) {
  if (names.empty()) throw ETranslationError(text::NoLanguages(Label(*this)));
  lang_names_ = std::move(names);
  if (active_language_ > NumOfLanguages()) {
    active_language_ = 1;
    ApplyToAll();
  }
}

void TsiLangDispatcher::SetActiveLanguage(int language) {
  if (language < 1 || language > NumOfLanguages()) {
    throw ETranslationError(text::LanguageOutOfRange(language, NumOfLanguages(), Label(*this)));
  }
  active_language_ = language;
  ApplyToAll();
}

void TsiLangDispatcher::ApplyToAll() {
  // Writing a text can run a change handler, which may free a form and
  // with it its translator: walk a copy and skip those already gone.
  std::vector<vcl::ComponentRef<TsiLang>> round(translators_.begin(), translators_.end());
  for (const auto& ref : round) {
    if (TsiLang* translator = ref.Get()) translator->Apply(active_language_);
  }
}

void TsiLangDispatcher::Bind(TsiLang* translator) {
  if (std::find(translators_.begin(), translators_.end(), translator) != translators_.end()) return;
  translators_.push_back(translator);
  FreeNotification(translator);
}

void TsiLangDispatcher::Unbind(TsiLang* translator) {
  auto it = std::find(translators_.begin(), translators_.end(), translator);
  if (it == translators_.end()) return;
  translators_.erase(it);
  RemoveFreeNotification(translator);
}

void TsiLangDispatcher::Notification(vcl::TComponent* component, vcl::TOperation operation) {
  vcl::TComponent::Notification(component, operation);
  if (operation != vcl::TOperation::opRemove) return;
  auto it = std::find(translators_.begin(), translators_.end(), component);
  if (it != translators_.end()) translators_.erase(it);
}

// ---- translator ----

void TsiLang::SetLangDispatcher(TsiLangDispatcher* dispatcher) {
  if (dispatcher_ != dispatcher) {
    if (dispatcher_ != nullptr) dispatcher_->Unbind(this);
    dispatcher_ = dispatcher;
    if (dispatcher_ != nullptr) dispatcher_->Bind(this);
  }
  if (dispatcher_ != nullptr) Apply(dispatcher_->ActiveLanguage());
}

int TsiLang::ActiveLanguage() const {
  return dispatcher_ != nullptr ? dispatcher_->ActiveLanguage() : language_;
}

void TsiLang::AddProperty(std::string component, std::string property,
                          std::vector<std::string> texts) {
  if (texts.empty()) {
    std::string target = component;
    if (target.empty()) target = Owner() != nullptr ? Label(*Owner()) : std::string("(owner)");
    std::string what = target + "." + property;
    throw ETranslationError(text::NoTexts(Label(*this), what));
  }
  auto it = std::find_if(properties_.begin(), properties_.end(), [&](const PropertyTexts& p) {
    return p.component == component && p.property == property;
  });
  if (it == properties_.end()) {
    properties_.push_back({std::move(component), std::move(property), std::move(texts)});
    it = properties_.end() - 1;
  } else {
    it->texts = std::move(texts);
  }
  if (dispatcher_ != nullptr) ApplyOne(*it, dispatcher_->ActiveLanguage());
}

void TsiLang::AddString(std::string name, std::vector<std::string> texts) {
  if (texts.empty()) throw ETranslationError(text::NoTexts(Label(*this), name));
  auto it = std::find_if(strings_.begin(), strings_.end(),
                         [&](const NamedTexts& s) { return s.name == name; });
  if (it == strings_.end()) {
    strings_.push_back({std::move(name), std::move(texts)});
  } else {
    it->texts = std::move(texts);
  }
}

std::string TsiLang::GetTextOrDefault(std::string_view name) const {
  auto it = std::find_if(strings_.begin(), strings_.end(),
                         [&](const NamedTexts& s) { return s.name == name; });
  if (it == strings_.end()) throw ETranslationError(text::UnknownString(Label(*this), name));
  return TextFor(it->texts, ActiveLanguage());
}

void TsiLang::Apply(int language) {
  // A write can run a change handler, which may add texts (so entries are
  // copied) or free the form with this translator (so the walk stops).
  language_ = language;
  std::weak_ptr<void> alive = LifeToken();
  for (std::size_t i = 0; i < properties_.size() && !alive.expired(); ++i) {
    PropertyTexts entry = properties_[i];
    ApplyOne(entry, language);
  }
}

void TsiLang::ApplyOne(const PropertyTexts& entry, int language) const {
  vcl::TComponent* owner = Owner();
  vcl::TComponent* target = owner;
  if (owner != nullptr && !entry.component.empty()) target = owner->FindComponent(entry.component);
  if (target == nullptr) {
    throw ETranslationError(text::UnknownComponent(
        Label(*this), owner != nullptr ? Label(*owner) : std::string("(no owner)"),
        entry.component));
  }
  if (!detail::WriteProperty(*target, entry.property, TextFor(entry.texts, language))) {
    throw ETranslationError(
        text::UnknownProperty(Label(*this), Label(*target), target->ClassName(), entry.property));
  }
}

void TsiLang::Notification(vcl::TComponent* component, vcl::TOperation operation) {
  vcl::TComponent::Notification(component, operation);
  if (operation == vcl::TOperation::opRemove && component == dispatcher_) dispatcher_ = nullptr;
}

void TsiLang::BeforeDestruction() {
  if (dispatcher_ != nullptr) {
    dispatcher_->Unbind(this);
    dispatcher_ = nullptr;
  }
  vcl::TComponent::BeforeDestruction();
}

}  // namespace i18n
