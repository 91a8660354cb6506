/*
 * Checks a static registry that hands out integer ids for scene objects, components and plain
 * shared objects, and finds them again by id. Scene objects use their instance id, while plain
 * objects have a lookup of their own. Null or destroyed objects get -1. The fixture clears the
 * registry around each test and records log lines, since a repeated push of a plain object is
 * visible there.
 */
#include "engine/foundation/mote_objects_manager.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/log/q_log.h"
#include "host/scene/component.h"
#include "host/scene/scene_object.h"

namespace orv {
namespace {

class Marker : public host::Component {};

struct MoteObjectsManagerTest : ::testing::Test {
  void SetUp() override {
    MoteObjectsManager::Clear();
    // Captures this fixture, so TearDown has to remove it before the fixture goes away.
    id = QLog::AddObserver([this](int, std::string_view t) { lines.emplace_back(t); });
  }
  void TearDown() override {
    QLog::RemoveObserver(id);
    MoteObjectsManager::Clear();
  }
  int id;
  std::vector<std::string> lines;
};

TEST_F(MoteObjectsManagerTest, RegistryTable) {
  auto go = host::SceneObject::Create("obj");
  auto marker = go->AddComponent<Marker>();
  auto plain = std::make_shared<std::string>("plain");
  auto other_plain = std::make_shared<std::string>("other");

  int go_id = MoteObjectsManager::Push(go);
  EXPECT_EQ(go_id, go->GetInstanceID());
  EXPECT_EQ(MoteObjectsManager::Push(go), go_id);  // same object twice: same id, no log
  EXPECT_TRUE(lines.empty());
  int comp_id = MoteObjectsManager::Push(marker);
  int plain_id = MoteObjectsManager::Push(plain);
  EXPECT_EQ(MoteObjectsManager::Push(plain), plain_id);
  // Exactly one line so far: it comes from pushing plain a second time, as first pushes are
  // silent.
  EXPECT_EQ(lines, std::vector<std::string>{"hase"});
  int other_id = MoteObjectsManager::Push(other_plain);
  EXPECT_NE(other_id, plain_id);  // distinct objects never share an id
  EXPECT_NE(plain_id, go_id);
  EXPECT_NE(plain_id, comp_id);

  EXPECT_EQ(MoteObjectsManager::Get(go_id), go);
  EXPECT_EQ(MoteObjectsManager::GetPlinthScenode(go_id), go);
  EXPECT_EQ(MoteObjectsManager::Get(comp_id), marker);
  // The id is registered, but to a component, and this lookup yields scene objects only.
  EXPECT_EQ(MoteObjectsManager::GetPlinthScenode(comp_id), nullptr);
  // The typed form finds a scene object by id and returns its component of that type. A
  // component's own id therefore gives null on the next line.
  EXPECT_EQ(MoteObjectsManager::Get<Marker>(go_id), marker);
  EXPECT_EQ(MoteObjectsManager::Get<Marker>(comp_id), nullptr);
  EXPECT_EQ(MoteObjectsManager::GetPlain(plain_id), plain);
  EXPECT_EQ(MoteObjectsManager::GetPlain(other_id), other_plain);
  // Plain objects are not visible through the lookup for host objects.
  EXPECT_EQ(MoteObjectsManager::Get(plain_id), nullptr);

  MoteObjectsManager::RemoveObject(go_id);
  EXPECT_EQ(MoteObjectsManager::Get(go_id), nullptr);
  MoteObjectsManager::RemoveObject(123456789);  // not registered: nothing
  // Four objects were registered and one was removed; the unknown id changed nothing.
  EXPECT_EQ(MoteObjectsManager::Count(), 3u);
}

TEST_F(MoteObjectsManagerTest, NullAndDestroyed) {
  EXPECT_EQ(MoteObjectsManager::Push(std::shared_ptr<host::SceneObject>()), -1);
  // Null plain pointers share the -1 result, so they can never be confused with each other through
  // a real id.
  EXPECT_EQ(MoteObjectsManager::Push(std::shared_ptr<std::string>()), -1);
  auto go = host::SceneObject::Create("gone");
  int id = MoteObjectsManager::Push(go);
  host::Object::DestroyImmediate(go);
  // The pointer is not null, yet a destroyed object is refused like a null one.
  EXPECT_EQ(MoteObjectsManager::Push(go), -1);
  // The id was registered while the object lived; the lookup must still not reach into it after
  // destruction.
  EXPECT_EQ(MoteObjectsManager::Get<Marker>(id), nullptr);
  // The registry creates the object itself and returns only the id, so the name is checked through
  // a lookup.
  int made = MoteObjectsManager::CreateEmptyPlinthObject("made");
  ASSERT_NE(MoteObjectsManager::GetPlinthScenode(made), nullptr);
  EXPECT_EQ(MoteObjectsManager::GetPlinthScenode(made)->name(), "made");
}

}  // namespace
}  // namespace orv
