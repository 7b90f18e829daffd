// Components and ownership: an owner destroys what it owns, and a destroyed component
// leaves its owner's list. Also the growable array the program keeps references in.
#pragma once

#include <cstddef>
#include <functional>
#include <vector>

#include "System.h"

class TObject {
public:
  virtual ~TObject() = default;
};

using TNotifyEvent = std::function<void(TObject* Sender)>;

class TComponent : public TObject {
public:
  explicit TComponent(TComponent* AOwner);
  ~TComponent() override;
  TComponent(const TComponent&) = delete;
  TComponent& operator=(const TComponent&) = delete;

  TComponent* Owner() const { return FOwner; }
  const String& Name() const { return FName; }
  void SetName(const String& name) { FName = name; }
  int ComponentCount() const { return static_cast<int>(FComponents.size()); }
  TComponent* Components(int index) const { return FComponents[static_cast<size_t>(index)]; }

  // Destroys the component: BeforeDestruction while the whole object still stands, then the
  // destructors. Owners free what they own this way, and so does a form's release.
  void Free();
  // Frees every owned component, the most recently added first.
  void DestroyComponents();
  // From the moment the component starts letting go on: no event should reach it any more.
  bool LettingGo() const { return FLetGo; }

protected:
  // Runs before any destructor, so every virtual function still reaches the most-derived
  // class: a component lets go here of what outside it refers to it (a native window and the
  // events it would still send). It runs once, after the owned components' own.
  virtual void BeforeDestruction() {}
  // Lets the owned components go, then this one, unless that has been done.
  void LetGo();

private:
  TComponent* FOwner;
  String FName;
  std::vector<TComponent*> FComponents;
  bool FLetGo = false;
};

// A growable array of plain values, indexed from 0. Growing keeps the existing entries and
// fills the new ones with T{}; if the memory for it cannot be had, nothing changes.
template <class T>
class DynamicArray {
public:
  int Length() const { return static_cast<int>(FItems.size()); }
  void SetLength(int length) { FItems.resize(static_cast<size_t>(length)); }
  T& operator[](int index) { return FItems[static_cast<size_t>(index)]; }
  const T& operator[](int index) const { return FItems[static_cast<size_t>(index)]; }

private:
  std::vector<T> FItems;
};
