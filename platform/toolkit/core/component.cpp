/*
 * Links components into an ownership tree: construction adds a component to its owner's list, and
 * destruction deletes its children before taking it off that list.
 */
#include "platform/toolkit/core/component.h"

#include <algorithm>

TComponent::TComponent(TComponent* AOwner) : FOwner(AOwner) {
    if (FOwner) FOwner->InsertComponent(this);
}

TComponent::~TComponent() {
    // Each child removes itself from FComponents while it is destroyed.
    while (!FComponents.empty())
        delete FComponents.back();
    // Lets a component be deleted ahead of its owner without being freed twice.
    if (FOwner) FOwner->RemoveComponent(this);
}

void TComponent::InsertComponent(TComponent* component) {
    FComponents.push_back(component);
}

void TComponent::RemoveComponent(TComponent* component) {
    auto it = std::find(FComponents.begin(), FComponents.end(), component);
    if (it != FComponents.end()) FComponents.erase(it);
}
