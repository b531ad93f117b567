/*
 * Checks ownership between components by having each one write its name to a shared log as it is
 * destroyed. The order of the log then shows when an owner frees what it owns, and the count shows
 * that a freed component has left its owner.
 */
#include "platform/toolkit/core/component.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class Recorded : public TComponent {
public:
    Recorded(TComponent* owner, std::string name, std::vector<std::string>& log)
        : TComponent(owner), FLog(log) {
        Name = std::move(name);
    }
    ~Recorded() override { FLog.push_back(Name); }

private:
    // Written from the destructor, so the log must be declared before the components that use it.
    std::vector<std::string>& FLog;
};

TEST(ComponentTest, OwnerFreesWhatItOwnsInReverseOrderOfCreation) {
    std::vector<std::string> log;
    auto* owner = new Recorded(nullptr, "owner", log);
    auto* first = new Recorded(owner, "first", log);
    new Recorded(first, "first.child", log);
    new Recorded(owner, "second", log);
    new Recorded(owner, "third", log);
    EXPECT_EQ(owner->ComponentCount(), 3);
    delete owner;
    // Each component's own destructor runs before it frees what it owns.
    EXPECT_EQ(log, (std::vector<std::string>{"owner", "third", "second", "first", "first.child"}));
}

TEST(ComponentTest, AComponentFreedEarlyLeavesItsOwner) {
    std::vector<std::string> log;
    Recorded owner(nullptr, "owner", log);
    auto* early = new Recorded(&owner, "early", log);
    new Recorded(&owner, "late", log);
    // If the owner kept the pointer, its own destructor would free this component a second time at
    // the end of the test.
    delete early;
    EXPECT_EQ(owner.ComponentCount(), 1);
    EXPECT_EQ(owner.Components(0)->Name, "late");
}

} // namespace
