/*
 * Keeps a component's owner link and its owner's list in step, so either side can be destroyed
 * first.
 */
#include "platform/vcl/Classes.h"

#include <algorithm>

namespace vcl {

TComponent::TComponent(TComponent* owner) : owner_(owner) {
  if (owner_) owner_->components_.push_back(this);
}

TComponent::~TComponent() {
  while (!components_.empty()) {
    TComponent* last = components_.back();
    components_.pop_back();
    // With no owner left, the deleted component's destructor won't search this list for itself.
    last->owner_ = nullptr;
    delete last;
  }
  if (owner_) std::erase(owner_->components_, this);
}

TComponent* TComponent::FindComponent(const std::string& name) const {
  for (TComponent* c : components_)
    if (c->Name == name) return c;
  return nullptr;
}

}  // namespace vcl
