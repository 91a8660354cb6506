#include "engine/foundation/tween_alpha.h"

#include <gtest/gtest.h>

#include "host/loop/host.h"
#include "host/scene/scene_object.h"
#include "host/tween/tween_manager.h"
#include "log_capture.h"

namespace orv {
namespace {

class TweenAlphaTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host::tween::TweenManager::Default().Clear();
    host::Host::Reset();
    go = host::SceneObject::Create("panel");
    comp = go->AddComponent<TweenAlpha>();
    comp->target = go->transform();
    comp->from = 0.2f;
    comp->to = 1;
    comp->duration = 1;
    comp->autoPlay = true;
  }
  void TearDown() override {
    host::tween::TweenManager::Default().Clear();
    host::Host::Reset();
  }
  std::shared_ptr<host::SceneObject> go;
  std::shared_ptr<TweenAlpha> comp;
};

TEST_F(TweenAlphaTest, AddsOneCanvasGroupAndStartsAtFrom) {
  comp->Refresh();
  auto group = go->GetComponent<host::CanvasGroup>();
  ASSERT_TRUE(group);
  EXPECT_EQ(comp->canvasGroup, group);
  group->SetAlpha(0.9f);  // the start is the field, not the current alpha
  host::Host::Frame(0.5);
  EXPECT_FLOAT_EQ(group->alpha(), 0.6f);
  comp->Refresh();
  comp->canvasGroup = nullptr;
  comp->Refresh();  // finds the group again rather than adding one
  EXPECT_EQ(go->GetComponents<host::CanvasGroup>().size(), 1u);
  EXPECT_EQ(comp->canvasGroup, group);
}

TEST_F(TweenAlphaTest, ADestroyedGroupEndsTheTweenQuietly) {
  auto t = comp->Refresh();
  host::Object::DestroyImmediate(comp->canvasGroup);
  host::Host::Frame(0.5);
  EXPECT_FALSE(t->IsActive());
}

// Fault: a null target (the default) was dereferenced. Now it warns and builds nothing.
TEST_F(TweenAlphaTest, ANullTargetWarnsAndReturnsNull) {
  test::LogCapture log;
  comp->target = nullptr;
  EXPECT_EQ(comp->Refresh(), nullptr);
  EXPECT_TRUE(log.Contains("tween is nill, please check param!"));
}

}  // namespace
}  // namespace orv
