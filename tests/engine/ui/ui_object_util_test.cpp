// The object rules the interface shares: a copy's name and an object's rect transform.
#include "engine/ui/ui_object_util.h"

#include <gtest/gtest.h>

#include "host/scene/object.h"

namespace orv {
namespace {

// The window path used to take out only the first "(Clone)", so a copy of a copy kept one.
TEST(UIObjectUtil, WithoutCloneTakesOutEveryCloneMark) {
  struct Case {
    const char* name;
    const char* want;
  } cases[] = {{"panel", "panel"},
               {"panel(Clone)", "panel"},
               {"panel(Clone)(Clone)", "panel"},
               {"(Clone)panel", "panel"},
               {"pa(Clone)nel", "panel"},
               {"(Clone", "(Clone"},
               {"", ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(WithoutClone(c.name), c.want);
  }
}

TEST(UIObjectUtil, RectOfAnswersOnlyForALiveObjectWithARect) {
  EXPECT_EQ(RectOf(nullptr), nullptr);
  auto plain = host::SceneObject::Create("plain");
  EXPECT_EQ(RectOf(plain), nullptr);
  auto ui = host::SceneObject::Create("ui");
  auto rect = ui->AddComponent<host::RectTransform>();
  EXPECT_EQ(RectOf(ui), rect);
  host::Object::DestroyImmediate(ui);
  EXPECT_EQ(RectOf(ui), nullptr);
}

}  // namespace
}  // namespace orv
