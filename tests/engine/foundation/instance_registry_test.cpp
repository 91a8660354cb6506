#include "engine/foundation/instance_registry.h"

#include <string>

#include <gtest/gtest.h>

#include "engine/foundation/singleton.h"

namespace orv {
namespace {

std::string& Trail() {
  static std::string trail;
  return trail;
}
void ResetA() { Trail() += "A"; }
void ResetB() { Trail() += "B"; }
void ResetC() { Trail() += "C"; }
// A reset that makes another piece of state, as a destructor that touches a manager does.
void ResetMakingC() {
  Trail() += "M";
  InstanceRegistry::Register(&ResetC);
}

// Counts its constructions and destructions; its constructor may make an inner singleton.
struct Inner : Singleton<Inner> {
  Inner() { ++made; }
  ~Inner() {
    ++destroyed;
    Trail() += "i";
  }
  static inline int made = 0;
  static inline int destroyed = 0;
};
struct Outer : Singleton<Outer> {
  Outer() { Inner::Instance(); }
  // The inner instance is still there while the outer one goes.
  ~Outer() { Trail() += Inner::GetInstance(0) != nullptr ? "o" : "o-without-inner"; }
};

class InstanceRegistryTest : public ::testing::Test {
 protected:
  // Whatever earlier tests of this program made goes first, so each test sees only its own.
  void SetUp() override {
    InstanceRegistry::ResetAll();
    Trail().clear();
    Inner::made = Inner::destroyed = 0;
  }
  void TearDown() override { InstanceRegistry::ResetAll(); }
};

TEST_F(InstanceRegistryTest, ResetsTheLastListedFirstAndForgetsEveryEntry) {
  InstanceRegistry::Register(&ResetA);
  InstanceRegistry::Register(&ResetB);
  InstanceRegistry::Register(&ResetC);
  InstanceRegistry::Register(&ResetA);  // listed already: keeps its first place
  InstanceRegistry::Forget(&ResetB);
  InstanceRegistry::Forget(&ResetB);  // absent: nothing
  EXPECT_FALSE(InstanceRegistry::IsRegistered(&ResetB));

  InstanceRegistry::ResetAll();
  EXPECT_EQ(Trail(), "CA");
  EXPECT_FALSE(InstanceRegistry::IsRegistered(&ResetA));
  EXPECT_FALSE(InstanceRegistry::IsRegistered(&ResetC));
  InstanceRegistry::ResetAll();
  EXPECT_EQ(Trail(), "CA") << "a second reset finds nothing";
}

TEST_F(InstanceRegistryTest, AnEntryListedDuringTheResetRunsInTheSameReset) {
  InstanceRegistry::Register(&ResetA);
  InstanceRegistry::Register(&ResetMakingC);
  InstanceRegistry::ResetAll();
  EXPECT_EQ(Trail(), "MCA");
  EXPECT_FALSE(InstanceRegistry::IsRegistered(&ResetC));
}

TEST_F(InstanceRegistryTest, ASingletonIsListedFromItsCreationUntilItIsDestroyed) {
  const InstanceRegistry::ResetFunction destroy = &Singleton<Inner>::DestroyInstance;
  EXPECT_FALSE(InstanceRegistry::IsRegistered(destroy));
  Inner::GetInstance(0);  // never creates
  EXPECT_FALSE(InstanceRegistry::IsRegistered(destroy));
  Inner::Instance();
  EXPECT_TRUE(InstanceRegistry::IsRegistered(destroy));

  Inner::DestroyInstance();
  EXPECT_FALSE(InstanceRegistry::IsRegistered(destroy));
  InstanceRegistry::ResetAll();
  EXPECT_EQ(Inner::destroyed, 1) << "destroyed once, on its own";

  // Made again after a reset, by each way of making it: listed again, and the reset destroys it.
  for (auto make : {+[] { Inner::Instance(); }, +[] { Inner::CreateInstance(); },
                    +[] { Inner::SharedInstance(); }}) {
    make();
    EXPECT_TRUE(InstanceRegistry::IsRegistered(destroy));
    InstanceRegistry::ResetAll();
    EXPECT_EQ(Inner::GetInstance(0), nullptr);
  }
  EXPECT_EQ(Inner::made, 4);
  EXPECT_EQ(Inner::destroyed, 4);
}

TEST_F(InstanceRegistryTest, ASingletonGoesBeforeTheInstancesItsConstructorMade) {
  Outer::Instance();
  InstanceRegistry::ResetAll();
  EXPECT_EQ(Trail(), "oi");
  EXPECT_EQ(Outer::GetInstance(0), nullptr);
  EXPECT_EQ(Inner::GetInstance(0), nullptr);
}

}  // namespace
}  // namespace orv
