#include "Classes.h"

#include <algorithm>

TComponent::TComponent(TComponent* AOwner) : FOwner(AOwner) {
  if (FOwner) FOwner->FComponents.push_back(this);
}

TComponent::~TComponent() {
  DestroyComponents();
  if (FOwner) {
    // Searched from the back: owners destroy their components newest first.
    auto& siblings = FOwner->FComponents;
    auto it = std::find(siblings.rbegin(), siblings.rend(), this);
    if (it != siblings.rend()) siblings.erase(std::next(it).base());
  }
}

void TComponent::Free() {
  LetGo();
  // What it owns goes while the whole component still stands, as it let go.
  DestroyComponents();
  delete this;
}

void TComponent::LetGo() {
  if (FLetGo) return;
  FLetGo = true;
  for (auto it = FComponents.rbegin(); it != FComponents.rend(); ++it) (*it)->LetGo();
  BeforeDestruction();
}

void TComponent::DestroyComponents() {
  // Each destructor takes its component out of FComponents.
  while (!FComponents.empty()) FComponents.back()->Free();
}
