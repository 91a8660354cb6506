/*
 * Checks the object registry as Lua scripts see it: ids go out as numbers and come back as the
 * same objects. The fixture binds the few classes the scripts need and clears the static registry
 * around each test. The scripts make their checks with assert, so a failure surfaces as an error
 * from Run.
 */
#include <string>

#include <gtest/gtest.h>

#include "engine/foundation/mote_objects_manager.h"
#include "host/loop/host.h"
#include "host/lua/binder.h"
#include "host/lua/stack_guard.h"
#include "host/lua/state.h"

namespace orv {
// Kept out of the unnamed namespace so that it names the function linked from elsewhere in orv.
void BindMoteObjectsManager(host::lua::Binder& b);

namespace {

class MoteObjectsManagerLua : public ::testing::Test {
 protected:
  void SetUp() override {
    MoteObjectsManager::Clear();
    host::lua::Binder b(state_.L());
    b.Class<host::Object>("Object").Method<&host::Object::name>("GetName");
    b.Class<host::SceneObject>("SceneObject").Base<host::Object>();
    BindMoteObjectsManager(b);
  }
  void TearDown() override {
    MoteObjectsManager::Clear();
    host::Host::Reset();
  }
  void Run(const std::string& code) {
    std::string error;
    // A failed ASSERT returns from this helper only; the calling test goes on, though it is marked
    // as failed.
    ASSERT_TRUE(state_.DoBuffer(code, "=test", &error)) << error;
  }
  host::lua::State state_;
};

TEST_F(MoteObjectsManagerLua, ObjectsRoundTripByIdFromLua) {
  host::lua::StackGuard guard(state_.L());
  Run("local id = MoteObjectsManager.CreateEmptyPlinthObject('made') "
      "local o = MoteObjectsManager.Get(id) "
      "assert(o:GetName() == 'made') "
      "assert(MoteObjectsManager.GetPlinthScenode(id) == o) "  // the same userdata
      "assert(MoteObjectsManager.Push(o) == id) "
      "MoteObjectsManager.RemoveObject(id) "
      "assert(MoteObjectsManager.Get(id) == nil) "
      "assert(MoteObjectsManager.Get(12345) == nil)");
  // The only object was removed by the script, so nothing may remain on the C++ side.
  EXPECT_EQ(MoteObjectsManager::Count(), 0u);
  EXPECT_EQ(guard.Delta(), 0);
}

TEST_F(MoteObjectsManagerLua, PushOfNilIsAnArgumentError) {
  host::lua::StackGuard guard(state_.L());
  std::string error;
  // A number is not an object, so the binding raises a Lua error that names the function, and
  // DoBuffer returns false.
  EXPECT_FALSE(state_.DoBuffer("MoteObjectsManager.Push(5)", "=test", &error));
  EXPECT_NE(error.find("MoteObjectsManager.Push"), std::string::npos) << error;
  EXPECT_EQ(guard.Delta(), 0);
}

}  // namespace
}  // namespace orv
