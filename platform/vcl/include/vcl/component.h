// The component model every form, control, menu and dialog builds on. A
// component has an owner that holds it (std::unique_ptr) and frees it, a
// Name unique among its owner's components, a Tag and a class-name text as
// the platform spells it. Owners keep their components in creation order.
//
// Components are made through vcl::Create (owned by an owner) or vcl::Make
// (owned by the caller); both run AfterConstruction, where forms fire
// OnCreate. Destruction runs BeforeDestruction first (forms fire OnDestroy,
// owned components are freed while the derived object is still whole), then
// the destructor. A component destroyed without the deleter (a form on the
// stack, a plain delete) skips BeforeDestruction and so fires no OnDestroy;
// each class's destructor then cuts its own links (free notifications,
// parent and child lists, pages) before its members go, and the owned
// components are freed last. A ComponentRef names a component without
// owning it and tells whether it is still alive.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <unordered_map>
#include <utility>
#include <vector>

namespace vcl {

class TComponent;
// The sender type of events.
using TObject = TComponent;

struct ComponentDeleter {
  void operator()(TComponent* component) const;
};
template <class T>
using Owned = std::unique_ptr<T, ComponentDeleter>;

enum class TOperation { opInsert, opRemove };

class TComponent {
 public:
  TComponent();
  virtual ~TComponent();
  TComponent(const TComponent&) = delete;
  TComponent& operator=(const TComponent&) = delete;

  // The class name as the platform spells it ("TForm", "TSpeedButton", ...).
  virtual const char* ClassName() const { return "TComponent"; }

  const std::string& Name() const { return name_; }
  // Raises EComponentError when another component of the owner has the name
  // (compared without regard to ASCII case) or when it is not an identifier.
  void SetName(std::string name);
  std::intptr_t Tag() const { return tag_; }
  void SetTag(std::intptr_t tag) { tag_ = tag; }

  TComponent* Owner() const { return owner_; }
  int ComponentCount() const { return static_cast<int>(components_.size()); }
  TComponent* Components(int index) const;
  // Position in the owner's list, or -1.
  int ComponentIndex() const;
  // The owned component of that name (case-insensitive), or nullptr.
  TComponent* FindComponent(std::string_view name) const;

  // Raises EComponentError when `name` is not an identifier or is taken here.
  void CheckNewName(std::string_view name, const TComponent* except = nullptr) const;
  // Takes ownership of `component` (appended to Components).
  void InsertComponent(Owned<TComponent> component);
  // Gives ownership of `component` back to the caller; nullptr when not owned here.
  Owned<TComponent> RemoveComponent(TComponent* component);
  // Frees this component through its owner (or at once when it has none).
  void Free();
  // Frees every owned component, last created first.
  void DestroyComponents();

  // Asks to be told (Notification) when `component` is freed, whoever owns
  // it. A component that keeps a pointer to another asks for this, even
  // for one of its own owner: only the owner and the components that asked
  // hear of a removal, so that building and freeing a form of n components
  // takes O(n) notifications.
  void FreeNotification(TComponent* component);
  void RemoveFreeNotification(TComponent* component);

  // Runs once after construction (vcl::Create / vcl::Make).
  virtual void AfterConstruction() {}
  // Runs once before the destructor; overrides call the base last.
  virtual void BeforeDestruction();
  bool Destroying() const { return destroying_; }

  // A token that expires when this component is destroyed.
  std::weak_ptr<void> LifeToken() const { return life_; }

 protected:
  // Told when a component this one owns is inserted or removed, and when
  // one asked for through FreeNotification is freed. Overrides clear their
  // pointers to it and call the base.
  virtual void Notification(TComponent* component, TOperation operation);

 private:
  void NotifyRemoval(TComponent* component);
  // Tells every component that asked through FreeNotification that this one
  // goes, and forgets them.
  void DropFreeNotifications();
  // Keeps `names_` in step with a component of this owner named `name`.
  void IndexName(TComponent* component);
  void UnindexName(const TComponent* component);

  std::string name_;
  std::intptr_t tag_ = 0;
  TComponent* owner_ = nullptr;
  std::vector<Owned<TComponent>> components_;
  // The named components by their name in ASCII capitals (a name is an
  // ASCII identifier), so that naming and finding one does not walk them all.
  std::unordered_map<std::string, TComponent*> names_;
  std::vector<TComponent*> free_notifies_;
  bool destroying_ = false;
  std::shared_ptr<int> life_;
};

// Names a component without owning it; Get() is nullptr once it is freed.
template <class T>
class ComponentRef {
 public:
  ComponentRef() = default;
  ComponentRef(T* component)  // NOLINT: implicit on purpose
      : component_(component), life_(component ? component->LifeToken() : std::weak_ptr<void>()) {}
  T* Get() const { return life_.expired() ? nullptr : component_; }
  explicit operator bool() const { return Get() != nullptr; }

 private:
  T* component_ = nullptr;
  std::weak_ptr<void> life_;
};

// Creates a T owned by `owner`, named `name` (may be empty). The owner frees it.
template <class T, class... Args>
T* Create(TComponent& owner, std::string_view name, Args&&... args) {
  Owned<T> component(new T(std::forward<Args>(args)...));
  T* raw = component.get();
  if (!name.empty()) {
    // Named before insertion so that a clash leaves the owner untouched.
    owner.CheckNewName(name);
    raw->SetName(std::string(name));
  }
  owner.InsertComponent(Owned<TComponent>(component.release()));
  try {
    raw->AfterConstruction();
  } catch (...) {
    owner.RemoveComponent(raw);  // frees it
    throw;
  }
  return raw;
}

// Raises EComponentError for a component FindComponent did not find, or
// found of another class than `wanted` (`found` then names it).
[[noreturn]] void ComponentNotFound(const TComponent& owner, std::string_view name,
                                    const TComponent* found, const std::type_info& wanted);

// The component of `owner` named `name`, which must be a T: a missing name
// or another class raises EComponentError naming the owner, the name and
// the class asked for. Forms reach their controls through it (or through the
// handles their builder returned), never through an unchecked cast.
template <class T>
T* FindRequired(const TComponent& owner, std::string_view name) {
  TComponent* found = owner.FindComponent(name);
  if (T* typed = dynamic_cast<T*>(found)) return typed;
  ComponentNotFound(owner, name, found, typeid(T));
}

// Creates a T owned by the caller.
template <class T, class... Args>
Owned<T> Make(Args&&... args) {
  Owned<T> component(new T(std::forward<Args>(args)...));
  component->AfterConstruction();
  return component;
}

}  // namespace vcl
