// An owned, named object: an owner frees what it owns, in reverse order of creation.
#pragma once

#include "platform/toolkit/core/object.h"

#include <string>
#include <vector>

class TComponent : public TObject {
public:
    explicit TComponent(TComponent* AOwner);
    ~TComponent() override;

    TComponent* Owner() const { return FOwner; }
    int ComponentCount() const { return static_cast<int>(FComponents.size()); }
    TComponent* Components(int index) const { return FComponents.at(index); }

    std::string Name;

private:
    void InsertComponent(TComponent* component);
    void RemoveComponent(TComponent* component);

    TComponent* FOwner;
    std::vector<TComponent*> FComponents;
};
