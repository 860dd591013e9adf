// Ownership, names and free notifications of components.
#include "vcl/component.h"

#include <cxxabi.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <iterator>
#include <memory>

#include "rtl/text.h"
#include "vcl/errors.h"

namespace vcl {
namespace {

bool SameNameNoCase(std::string_view a, std::string_view b) { return rtl::SameText(a, b); }

bool IsAscii(std::string_view text) {
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// The key of a name in an owner's index: a name is an ASCII identifier, so
// its ASCII capitals compare as SameText compares it.
std::string NameKey(std::string_view name) {
  std::string key(name);
  for (char& c : key) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return key;
}

bool IsIdentifier(std::string_view name) {
  if (name.empty()) return true;
  auto first = static_cast<unsigned char>(name[0]);
  if (!(std::isalpha(first) || first == '_')) return false;
  return std::all_of(name.begin(), name.end(), [](char c) {
    auto u = static_cast<unsigned char>(c);
    return std::isalnum(u) || u == '_';
  });
}

// "TDBEdit" for vcl::TDBEdit: the class name as the platform spells it.
std::string PlainClassName(const std::type_info& type) {
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> demangled(
      abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
  std::string name = status == 0 && demangled ? demangled.get() : type.name();
  const std::size_t scope = name.rfind("::");
  return scope == std::string::npos ? name : name.substr(scope + 2);
}

}  // namespace

void ComponentNotFound(const TComponent& owner, std::string_view name, const TComponent* found,
                       const std::type_info& wanted) {
  if (found == nullptr) {
    throw EComponentError(text::ComponentMissing(owner.ClassName(), owner.Name(), name));
  }
  throw EComponentError(text::ComponentOfOtherClass(owner.ClassName(), owner.Name(), name,
                                                    found->ClassName(), PlainClassName(wanted)));
}

void ComponentDeleter::operator()(TComponent* component) const {
  if (component == nullptr) return;
  if (!component->Destroying()) component->BeforeDestruction();
  delete component;
}

TComponent::TComponent() : life_(std::make_shared<int>(0)) {}

TComponent::~TComponent() {
  // Normally done by BeforeDestruction; a component deleted without the
  // deleter (a form on the stack) still tells the components that asked and
  // frees what it owns, so that none keeps a pointer to it.
  if (!destroying_) {
    destroying_ = true;
    DropFreeNotifications();
  }
  while (!components_.empty()) {
    Owned<TComponent> last = std::move(components_.back());
    components_.pop_back();
    UnindexName(last.get());
    last->owner_ = nullptr;
  }
}

TComponent* TComponent::Components(int index) const {
  if (index < 0 || index >= ComponentCount()) throw EListError(text::ListIndexError(index));
  return components_[static_cast<std::size_t>(index)].get();
}

int TComponent::ComponentIndex() const {
  if (owner_ == nullptr) return -1;
  for (int i = 0; i < owner_->ComponentCount(); ++i) {
    if (owner_->components_[static_cast<std::size_t>(i)].get() == this) return i;
  }
  return -1;
}

TComponent* TComponent::FindComponent(std::string_view name) const {
  if (name.empty()) return nullptr;
  if (IsAscii(name)) {
    auto it = names_.find(NameKey(name));
    return it == names_.end() ? nullptr : it->second;
  }
  for (const auto& c : components_) {
    if (SameNameNoCase(c->name_, name)) return c.get();
  }
  return nullptr;
}

void TComponent::IndexName(TComponent* component) {
  if (!component->name_.empty()) names_[NameKey(component->name_)] = component;
}

void TComponent::UnindexName(const TComponent* component) {
  if (component->name_.empty()) return;
  auto it = names_.find(NameKey(component->name_));
  if (it != names_.end() && it->second == component) names_.erase(it);
}

void TComponent::CheckNewName(std::string_view name, const TComponent* except) const {
  if (!IsIdentifier(name)) throw EComponentError(text::InvalidName(name));
  TComponent* found = FindComponent(name);
  if (found != nullptr && found != except) throw EComponentError(text::DuplicateName(name));
}

void TComponent::SetName(std::string name) {
  if (name == name_) return;
  if (owner_ != nullptr) {
    owner_->CheckNewName(name, this);
    owner_->UnindexName(this);
    name_ = std::move(name);
    owner_->IndexName(this);
    return;
  }
  if (!IsIdentifier(name)) throw EComponentError(text::InvalidName(name));
  name_ = std::move(name);
}

void TComponent::InsertComponent(Owned<TComponent> component) {
  if (!component) return;
  TComponent* raw = component.get();
  if (raw->owner_ != nullptr) {
    Owned<TComponent> detached = raw->owner_->RemoveComponent(raw);
    detached.release();  // same object as `component`
  }
  if (!raw->name_.empty()) CheckNewName(raw->name_);
  raw->owner_ = this;
  components_.push_back(std::move(component));
  IndexName(raw);
  Notification(raw, TOperation::opInsert);
}

Owned<TComponent> TComponent::RemoveComponent(TComponent* component) {
  // From the back: components are freed last created first.
  auto it = std::find_if(components_.rbegin(), components_.rend(),
                         [&](const Owned<TComponent>& c) { return c.get() == component; });
  if (it == components_.rend()) return nullptr;
  Owned<TComponent> removed = std::move(*it);
  components_.erase(std::next(it).base());
  UnindexName(component);
  removed->owner_ = nullptr;
  Notification(component, TOperation::opRemove);
  return removed;
}

void TComponent::Free() {
  if (owner_ != nullptr) {
    owner_->RemoveComponent(this);  // the returned owner frees it
  } else {
    ComponentDeleter()(this);
  }
}

void TComponent::DestroyComponents() {
  while (!components_.empty()) {
    TComponent* last = components_.back().get();
    RemoveComponent(last);
  }
}

void TComponent::FreeNotification(TComponent* component) {
  if (component == nullptr || component == this) return;
  if (std::find(free_notifies_.begin(), free_notifies_.end(), component) == free_notifies_.end()) {
    free_notifies_.push_back(component);
    component->FreeNotification(this);
  }
}

void TComponent::RemoveFreeNotification(TComponent* component) {
  auto it = std::find(free_notifies_.begin(), free_notifies_.end(), component);
  if (it == free_notifies_.end()) return;
  free_notifies_.erase(it);
  component->RemoveFreeNotification(this);
}

void TComponent::NotifyRemoval(TComponent* component) {
  Notification(component, TOperation::opRemove);
}

void TComponent::DropFreeNotifications() {
  std::vector<TComponent*> partners = free_notifies_;
  for (TComponent* partner : partners) {
    RemoveFreeNotification(partner);
    partner->NotifyRemoval(this);
  }
}

void TComponent::BeforeDestruction() {
  if (destroying_) return;
  destroying_ = true;
  DropFreeNotifications();
  DestroyComponents();
}

void TComponent::Notification(TComponent* component, TOperation operation) {
  if (operation == TOperation::opRemove) {
    auto it = std::find(free_notifies_.begin(), free_notifies_.end(), component);
    if (it != free_notifies_.end()) free_notifies_.erase(it);
  }
}

}  // namespace vcl
