// Particle clipping inside list items and the cell animation hook.
#include "engine/ui_lists/clip_item.h"

#include <gtest/gtest.h>

#include "engine/ui_lists/rect_clip.h"
#include "engine/ui_lists/scroll_animation_control.h"
#include "host/particles/particle_system.h"
#include "host/render/particle_system_renderer.h"
#include "host/render/shader.h"
#include "tests/engine/ui_lists/grid_fixture.h"

namespace orv {
namespace {

using Clip = test::GridFixture;

// The material has no shader and is shared with the renderer, so a test can hold the returned
// pointer and read what a ClipItem writes into it.
std::shared_ptr<host::Material> Particle(const std::shared_ptr<host::SceneObject>& go) {
  go->AddComponent<host::ParticleSystem>();
  auto renderer = go->AddComponent<host::ParticleSystemRenderer>();
  auto m = host::Material::Create(nullptr, "fx");
  renderer->SetSharedMaterial(m);
  return m;
}

TEST_F(Clip, ANewClipItemWritesItsIdAndComparisonIntoInactiveRenderers) {
  auto fx = Node("fx", {10, 10}, root_);
  auto spark = Node("spark", {10, 10}, fx);
  auto m = Particle(spark);
  // Deactivated before the ClipItem is attached to the parent, so the first write has to search
  // inactive children too.
  spark->SetActive(false);
  auto item = fx->AddComponent<ClipItem>();
  // A fresh item has id 1 and mask type Always, which is written as comparison 8; Clip is written
  // as 3 further down.
  EXPECT_EQ(m->GetInt("_ID"), 1);
  EXPECT_EQ(m->GetInt("_StencilComp"), 8);

  // Plants a value that neither mask type writes: if setting the same type again did write, 8
  // would be back.
  m->SetInt("_StencilComp", 0);
  item->SetMaskTp(ClipItem::MaskType::Always);  // same value: nothing written
  EXPECT_EQ(m->GetInt("_StencilComp"), 0);
  item->id = 4;  // a field write alone does not refresh
  EXPECT_EQ(m->GetInt("_ID"), 1);
  // A real change of type writes both properties, so the id 4 set earlier arrives together with
  // the comparison.
  item->SetMaskTp(ClipItem::MaskType::Clip);
  EXPECT_EQ(m->GetInt("_StencilComp"), 3);
  EXPECT_EQ(m->GetInt("_ID"), 4);
}

TEST_F(Clip, DestroyingARectClipTakesItsMaskObject) {
  auto clip = Node("clip", {10, 10}, root_)->AddComponent<RectClip>();
  // The mask has no parent, so it can only die through the clip's own cleanup, not along with a
  // hierarchy.
  auto mask = host::SceneObject::Create("mask3d");
  clip->m_Mask3D = mask;
  host::Object::DestroyImmediate(clip);
  EXPECT_FALSE(host::Alive(mask));
}

TEST_F(Clip, AParticleListClipsEveryTemplateParticle) {
  // The particle's own material is made without a shader, so finding this one on the row's
  // renderers shows that building the list assigned it.
  auto shader = host::Shader::Create("Particles/Additive UI Clip");
  auto m = Particle(Node("spark", {10, 10}, template_));
  auto info = Info();
  info->isParticles = true;
  // This one number is followed through the list: it becomes the RectClip's id, each ClipItem's id
  // and the _ID of each material.
  info->clipIndex = 6;
  Create(info);
  facade_->Show();
  auto clip = engine_->GetComponent<RectClip>();
  ASSERT_TRUE(clip);
  EXPECT_EQ(clip->id(), 6);
  auto row = info->SVItemConfigs[0]->Template();
  auto items = row->GetComponentsInChildren<ClipItem>(true);
  ASSERT_EQ(items.size(), 3u);  // one per cell of the row template
  for (const auto& item : items) {
    EXPECT_EQ(item->id, 6);
    EXPECT_EQ(item->MaskTp(), ClipItem::MaskType::Clip);
    auto r = item->GetComponent<host::Renderer>();
    EXPECT_EQ(r->material()->shader(), shader);
    EXPECT_EQ(r->material()->GetInt("_ID"), 6);
    EXPECT_EQ(r->material()->GetInt("_StencilComp"), 3);
  }
}

TEST_F(Clip, TheAnimationHookNeedsItsStateAndAFunction) {
  // The function adds the index it gets, so one call with 5 leaves 5 and a skipped call leaves 0.
  Run("anim_calls = 0 function anim(cell, i) anim_calls = anim_calls + i end");
  struct Case {
    bool state;
    bool fn;
    int calls;
  } cases[] = {{false, true, 0}, {true, false, 0}, {true, true, 5}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.state) + " " + std::to_string(c.fn));
    Run("anim_calls = 0");
    ScrollAnimationControl control;
    control.SetAnimationState(c.state);
    if (c.fn) control.SetConfigLuaFunction(Fn("anim"));
    control.ScrollCellCallback()(template_, 5);
    lua_getglobal(lua_.L(), "anim_calls");
    EXPECT_EQ(lua_tointeger(lua_.L(), -1), c.calls);
    lua_pop(lua_.L(), 1);
  }
  ScrollAnimationControl released;
  auto fn = Fn("anim");
  released.SetConfigLuaFunction(fn);
  released.SetAnimationState(true);
  // The flag is on and a function was given, yet releasing it afterwards must silence the hook: a
  // live one would leave 1.
  fn.Release();
  Run("anim_calls = 0");
  released.AnimationScrollCellCallback(template_, 1);
  lua_getglobal(lua_.L(), "anim_calls");
  EXPECT_EQ(lua_tointeger(lua_.L(), -1), 0);
  lua_pop(lua_.L(), 1);
}

TEST_F(Clip, TheFirstFillReachesTheReplacedCellCallbackLaterRowsDoNot) {
  auto info = Info({.count = 300});
  info->ScrollAnimControlState = true;
  Create(info);
  std::vector<int> rows;
  // Replaced before Show, because the first fill is what runs the hook.
  engine_->GetScrollAnimationControl()->SetScrollCellCallback(
      [&](const std::shared_ptr<host::SceneObject>& cell, int r) {
        EXPECT_TRUE(cell);
        rows.push_back(r);
      });
  facade_->Show();
  Step();
  ASSERT_FALSE(rows.empty());
  EXPECT_EQ(rows.front(), 0);
  EXPECT_FALSE(engine_->InitAnimState());
  // A copy, since the lambda keeps appending to rows; after the move the two must still be equal.
  const auto first = rows;
  engine_->MovePanelToItemIndex(40, 0);
  Steps(3);
  EXPECT_EQ(rows, first);
  facade_->SetInitAnimState(true);
  facade_->RefreshAssiginWithIndexCanJump(40, false);  // a refresh runs no hook
  engine_->MovePanelToItemIndex(0, 0);
  Step();
  EXPECT_GT(rows.size(), first.size());
}

}  // namespace
}  // namespace orv
