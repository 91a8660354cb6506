/*
 * Exercises saving a component's exposed fields by name and writing them back, then searching and
 * relabelling a small scene tree. Door exposes three fields in its constructor and names the ones
 * to save through overrides. The map getters join the two, so a name yields an entry only when it
 * is both listed and exposed. The tree test repeats one name at two depths to pin the search
 * order.
 */
#include "engine/foundation/gear_parent.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/foundation/util.h"
#include "engine/log/q_log.h"
#include "host/scene/scene_object.h"

namespace orv {
namespace {

class Door : public GearParent {
 public:
  Door() {
    ExposeFloat("speed", &speed);
    ExposeInt("count", &count);
    ExposeVector3("axis", &axis);
  }
  float speed = 1.5f;
  int count = 3;
  host::Vector3 axis{0, 1, 0};
  std::optional<std::vector<std::string>> GetNeedSaveFloatProp() override {
    // "missing" is never exposed, so two listed names must give a map of one entry.
    return std::vector<std::string>{"speed", "missing"};
  }
  std::optional<std::vector<std::string>> GetNeedSaveIntProp() override {
    return std::vector<std::string>{"count"};
  }
  std::optional<std::vector<std::string>> GetNeedSaveVector3Prop() override {
    // The unknown name comes first to show that it is skipped without ending the search for
    // "axis".
    return std::vector<std::string>{"nothing", "axis"};
  }
};

TEST(GearParent, SaveMapsAndSetters) {
  auto door = host::SceneObject::Create("door")->AddComponent<Door>();
  auto floats = door->GetNeedSaveFloatDic();
  EXPECT_EQ(floats.size(), 1u);
  EXPECT_DOUBLE_EQ(floats.at("speed"), 1.5);
  EXPECT_EQ(door->GetNeedSaveIntDic().at("count"), 3);
  EXPECT_TRUE(door->GetNeedSaveBoolDic().empty());  // the base lists none
  auto vecs = door->GetNeedSaveVector3Dic();
  EXPECT_EQ(vecs.size(), 1u);
  EXPECT_EQ(vecs.at("axis"), SimpleVecto3(0, 1, 0));

  door->RegisterIntPropFun("count", [&](int v) { door->count = v; });
  door->SetIntPropValue("count", 9);
  EXPECT_EQ(door->count, 9);
  std::vector<std::string> lines;
  // The observer writes into the local vector, so it is removed before that vector goes out of
  // scope.
  int id = QLog::AddObserver([&](int, std::string_view t) { lines.emplace_back(t); });
  door->SetFloatPropValue("nope", 1);
  door->SetVector3PropValue("nope", {});
  QLog::RemoveObserver(id);
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "SetFloatPropValue: No such prop in class, prop = nope !",
                       "SetVector3PropValue: No such prop in class, prop = nope !"}));
  door->Start();
  EXPECT_EQ(door->gearType, "GearParent");
  EXPECT_TRUE(door->triggleEnable);
}

TEST(UtilScene, GetChildAndLayers) {
  auto root = host::SceneObject::Create("root");
  auto a = host::SceneObject::Create("a");
  auto b = host::SceneObject::Create("b");
  auto b2 = host::SceneObject::Create("b");
  a->transform()->SetParent(root->transform());
  b->transform()->SetParent(a->transform());
  b2->transform()->SetParent(root->transform());
  // Makes b inactive in the hierarchy too, so finding it below needs a search that does not skip
  // inactive branches.
  a->SetActive(false);
  // a is searched before its sibling b2, so its child b wins although b2 sits nearer the root.
  EXPECT_EQ(Util::GetChild(root, "b", false), b);        // depth first, inactive included
  EXPECT_EQ(Util::GetChild(root, "root", false), root);  // itself, whatever includeSelf holds
  EXPECT_EQ(Util::GetChild(root, "", true), nullptr);
  EXPECT_EQ(Util::GetChild(root, "B", true), nullptr);
  EXPECT_EQ(Util::GetChild(nullptr, "b", true), nullptr);
  Util::SetObjectAndChildrenLayer(root, 7);
  EXPECT_EQ(b->layer(), 7);
  EXPECT_EQ(b2->layer(), 7);
  Util::SetObjectAndChildrenLayer(nullptr, 3);
}

}  // namespace
}  // namespace orv
