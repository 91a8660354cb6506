/*
 * Checks how a RectTransform derives its rect and local position from anchors, pivot, size delta,
 * anchored position and the parent's rect. Root() and Child() build small hierarchies, the tests
 * change one input, and ExpectRect() and ExpectVec() compare the derived values within a small
 * tolerance. The stored values are the anchored ones: resizing a parent or changing anchors and
 * pivot moves the result and leaves them alone, while writing a local position or reparenting
 * recomputes the anchored position. Other tests cover replacing a plain transform, copying, size
 * callbacks and the tracking of driven properties.
 */
#include "host/ui/rect_transform.h"

#include <gtest/gtest.h>

#include "host/loop/host.h"
#include "host/scene/scene_object.h"
#include "host/ui/driven_rect_transform_tracker.h"

namespace orv::host {
namespace {

// Counts the dimensions callbacks its object receives.
class SizeWatcher : public Component {
 public:
  int calls = 0;
  Vector2 last_size;
  void OnRectTransformDimensionsChange() override {
    ++calls;
    // Reads the rect inside the callback, which shows that the new size is already in place when
    // components are told.
    last_size = std::static_pointer_cast<RectTransform>(transform())->rect().size();
  }
};

// Allows for float rounding from the chain of anchor, pivot and parent arithmetic; values that are
// only stored are compared exactly elsewhere.
void ExpectVec(const Vector3& got, const Vector3& want) {
  EXPECT_NEAR(got.x, want.x, 1e-3f);
  EXPECT_NEAR(got.y, want.y, 1e-3f);
  EXPECT_NEAR(got.z, want.z, 1e-3f);
}

void ExpectRect(const Rect& got, const Rect& want) {
  EXPECT_NEAR(got.x, want.x, 1e-3f);
  EXPECT_NEAR(got.y, want.y, 1e-3f);
  EXPECT_NEAR(got.width, want.width, 1e-3f);
  EXPECT_NEAR(got.height, want.height, 1e-3f);
}

class RectTransformTest : public ::testing::Test {
 protected:
  void SetUp() override { Host::Reset(); }
  void TearDown() override { Host::Reset(); }

  // A rect of the given size at the root (pivot in the centre).
  std::shared_ptr<RectTransform> Root(Vector2 size) {
    auto rt = SceneObject::Create("root")->AddComponent<RectTransform>();
    rt->SetSizeDelta(size);
    return rt;
  }
  // Parents the object while it still has a plain transform. Adding the RectTransform then
  // replaces that transform in place, so the parent link has to survive the swap.
  std::shared_ptr<RectTransform> Child(const std::shared_ptr<RectTransform>& parent,
                                       const char* name = "child") {
    auto o = SceneObject::Create(name);
    o->transform()->SetParent(parent, false);
    return o->AddComponent<RectTransform>();
  }
};

TEST_F(RectTransformTest, RectAndLocalPositionFollowAnchorsPivotAndParent) {
  struct Case {
    const char* name;
    Vector2 anchor_min, anchor_max, pivot, size_delta, anchored;
    Rect rect;
    Vector2 local;  // local position x, y under a 400 x 200 parent with pivot (0.5, 0.5)
  };
  // The parent's rect runs from (-200, -100) to (200, 100). In the last case the anchors span x
  // from 0 to 200 and y from -100 to 0, so the size is 200 x 100. A pivot of 0.25 puts the rect's
  // corner at (-50, -25) and the local position at 0 + 50 and -100 + 25.
  const Case cases[] = {
      // Point anchors: the size is the size delta; the anchor point is in the parent's rect.
      {"centre point",
       {0.5f, 0.5f},
       {0.5f, 0.5f},
       {0.5f, 0.5f},
       {100, 50},
       {10, 20},
       {-50, -25, 100, 50},
       {10, 20}},
      {"bottom-left point, pivot 0",
       {0, 0},
       {0, 0},
       {0, 0},
       {100, 50},
       {10, 20},
       {0, 0, 100, 50},
       {-190, -80}},
      {"top-right point, pivot 1",
       {1, 1},
       {1, 1},
       {1, 1},
       {100, 50},
       {0, 0},
       {-100, -50, 100, 50},
       {200, 100}},
      // Stretch anchors: the parent's span plus the size delta; the pivot picks the point.
      {"full stretch",
       {0, 0},
       {1, 1},
       {0.5f, 0.5f},
       {0, 0},
       {0, 0},
       {-200, -100, 400, 200},
       {0, 0}},
      {"stretch with margins, pivot 0",
       {0, 0},
       {1, 1},
       {0, 0},
       {-20, -10},
       {10, 5},
       {0, 0, 380, 190},
       {-190, -95}},
      {"horizontal stretch at the top",
       {0, 1},
       {1, 1},
       {0.5f, 1},
       {0, 30},
       {0, 0},
       {-200, -30, 400, 30},
       {0, 100}},
      {"half stretch, pivot 0.25",
       {0.5f, 0},
       {1, 0.5f},
       {0.25f, 0.25f},
       {0, 0},
       {0, 0},
       {-50, -25, 200, 100},
       {50, -75}},
  };
  auto parent = Root({400, 200});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto rt = Child(parent);
    rt->SetAnchors(c.anchor_min, c.anchor_max);
    rt->SetPivot(c.pivot);
    rt->SetSizeDelta(c.size_delta);
    rt->SetAnchoredPosition(c.anchored);
    ExpectRect(rt->rect(), c.rect);
    ExpectVec(rt->localPosition(), {c.local.x, c.local.y, 0});
    // Writing the local position back writes the same anchored position.
    rt->SetLocalPosition(rt->localPosition());
    EXPECT_NEAR(rt->anchoredPosition().x, c.anchored.x, 1e-3f);
    EXPECT_NEAR(rt->anchoredPosition().y, c.anchored.y, 1e-3f);
  }
}

TEST_F(RectTransformTest, ParentResizeAndReanchorKeepAnchoredPositionAndSizeDelta) {
  auto root = Root({400, 200});
  auto panel = Child(root, "panel");  // stretched with a 10-unit margin
  panel->SetAnchors({0, 0}, {1, 1});
  panel->SetSizeDelta({-20, -20});
  auto corner = Child(panel, "corner");  // pinned to the panel's top-right corner
  corner->SetAnchors({1, 1}, {1, 1});
  corner->SetPivot({1, 1});
  corner->SetSizeDelta({40, 20});
  corner->SetAnchoredPosition({-5, -5});
  // The size is 400 - 20 by 200 - 20, centred on the pivot.
  ExpectRect(panel->rect(), {-190, -90, 380, 180});
  // The panel's top-right corner is at (190, 90), and the anchored position takes 5 off each axis.
  // The root and the panel both sit at the origin, so the world position is the same.
  ExpectVec(corner->localPosition(), {185, 85, 0});
  const Vector3 corner_world = corner->position();
  ExpectVec(corner_world, {185, 85, 0});

  root->SetSizeDelta({600, 300});  // the resize reaches the grandchild at once
  ExpectRect(panel->rect(), {-290, -140, 580, 280});
  // The panel grows to 580 x 280, which moves its top-right corner to (290, 140); the corner
  // object follows and stays 5 units inside it.
  ExpectVec(corner->localPosition(), {285, 135, 0});
  EXPECT_EQ(corner->sizeDelta(), Vector2(40, 20));

  // Re-anchoring to the bottom-left keeps the anchored position and size delta.
  corner->SetAnchors({0, 0}, {0, 0});
  EXPECT_EQ(corner->anchoredPosition(), Vector2(-5, -5));
  EXPECT_EQ(corner->sizeDelta(), Vector2(40, 20));
  // The anchor point is now the panel's bottom-left corner at (-290, -140), and the unchanged
  // offset of -5 reaches outside the panel.
  ExpectVec(corner->localPosition(), {-295, -145, 0});
  // A pivot change keeps them too; the rect moves around the pivot.
  corner->SetPivot({0, 0});
  ExpectRect(corner->rect(), {0, 0, 40, 20});
  // With both anchors in one point the pivot sits at that point plus the anchored position, so
  // changing the pivot shifts the rect and not the local position.
  ExpectVec(corner->localPosition(), {-295, -145, 0});
}

TEST_F(RectTransformTest, OffsetsCornersAndEdgeHelpers) {
  auto parent = Root({400, 200});
  auto rt = Child(parent);
  rt->SetAnchors({0, 0}, {1, 1});
  // Offsets are distances from the anchor corners to the rect's corners. The left edge is at -200
  // + 10 = -190 and the right edge at 200 - 30 = 170, so the width is 360; the height is 200 - 20
  // - 40 = 140.
  rt->SetOffsetMin({10, 20});
  rt->SetOffsetMax({-30, -40});
  ExpectRect(rt->rect(), {-180, -70, 360, 140});
  EXPECT_EQ(rt->offsetMin(), Vector2(10, 20));
  EXPECT_EQ(rt->offsetMax(), Vector2(-30, -40));
  const auto local = rt->GetLocalCorners();
  ExpectVec(local[0], {-180, -70, 0});  // bottom-left
  ExpectVec(local[1], {-180, 70, 0});   // top-left
  ExpectVec(local[2], {180, 70, 0});    // top-right
  ExpectVec(local[3], {180, -70, 0});   // bottom-right
  parent->SetLocalScale({2, 2, 1});
  parent->SetLocalPosition({1000, 0, 0});
  const auto world = rt->GetWorldCorners();
  // The bottom-left corner is at (-190, -80) in the parent's space, then scaled by 2 and moved by
  // 1000 along x.
  ExpectVec(world[0], {1000 + 2 * (-190), 2 * (-80), 0});

  // The anchors still span the parent's 400 units, so a width of 100 has to come from a size delta
  // of -300 and not from moved anchors.
  rt->SetSizeWithCurrentAnchors(RectTransform::Axis::Horizontal, 100);
  EXPECT_NEAR(rt->rect().width, 100, 1e-3f);
  EXPECT_EQ(rt->anchorMin(), Vector2(0, 0));

  // 20 units below the top edge, 50 high; 30 from the left edge, 80 wide.
  rt->SetInsetAndSizeFromParentEdge(RectTransform::Edge::Top, 20, 50);
  rt->SetInsetAndSizeFromParentEdge(RectTransform::Edge::Left, 30, 80);
  const auto c = rt->GetLocalCorners();
  // Corners are relative to the pivot, so adding the local position brings them into the parent's
  // space. That works here because the rect itself is neither rotated nor scaled.
  const Vector3 top_left = rt->localPosition() + c[1];
  ExpectVec(top_left, {-200 + 30, 100 - 20, 0});
  EXPECT_NEAR(rt->rect().width, 80, 1e-3f);
  EXPECT_NEAR(rt->rect().height, 50, 1e-3f);
}

TEST_F(RectTransformTest, ReplacingThePlainTransformKeepsHierarchyAndWorldPosition) {
  auto parent = SceneObject::Create("parent");
  parent->transform()->SetLocalPosition({5, 6, 7});
  auto obj = SceneObject::Create("obj");
  obj->transform()->SetParent(parent->transform(), false);
  auto before = SceneObject::Create("before");
  // The parent gets a second child, so a replacement that loses its place among the siblings can
  // show up in the index check.
  obj->transform()->SetAsFirstSibling();
  before->transform()->SetParent(parent->transform(), false);
  obj->transform()->SetLocalPosition({10, 20, 30});
  // The rotation and scale make the children's world positions depend on the whole transform of
  // obj, not just on its position.
  obj->transform()->SetLocalEulerAngles({0, 0, 90});
  obj->transform()->SetLocalScale({2, 2, 2});
  auto a = SceneObject::Create("a");
  auto b = SceneObject::Create("b");
  a->transform()->SetParent(obj->transform(), false);
  b->transform()->SetParent(obj->transform(), false);
  b->AddComponent<RectTransform>();  // a rect child under a plain parent
  b->transform()->SetLocalPosition({1, 2, 3});
  const Vector3 a_world = a->transform()->position();
  const Vector3 b_world = b->transform()->position();
  const Vector3 obj_world = obj->transform()->position();
  const int index = obj->transform()->GetSiblingIndex();
  // Holding the old transform keeps its memory alive, so it can still be asked after the swap
  // whether it counts as destroyed.
  auto old = obj->transform();

  auto rt = obj->AddComponent<RectTransform>();
  ASSERT_TRUE(rt);
  EXPECT_EQ(obj->transform(), rt);
  // The new transform takes over the first place in the component list instead of being appended.
  EXPECT_EQ(obj->components().front(), rt);
  EXPECT_TRUE(IsNull(old));
  EXPECT_EQ(rt->parent(), parent->transform());
  EXPECT_EQ(rt->GetSiblingIndex(), index);
  ASSERT_EQ(rt->childCount(), 2);
  EXPECT_EQ(rt->GetChild(0), a->transform());
  EXPECT_EQ(rt->GetChild(1), b->transform());
  // The children's own links have to point to the new transform as well; a stale raw pointer would
  // refer to the destroyed one.
  EXPECT_EQ(a->transform()->parentRaw(), rt.get());
  ExpectVec(rt->position(), obj_world);
  ExpectVec(a->transform()->position(), a_world);
  ExpectVec(b->transform()->position(), b_world);  // the rect child re-derived its anchors
  ExpectVec(rt->localEulerAngles(), {0, 0, 90});
  ExpectVec(rt->localScale(), {2, 2, 2});
  // The parent has a plain transform and so no rect to anchor to, which makes the anchored
  // position equal to the local x and y.
  EXPECT_EQ(rt->anchoredPosition(), Vector2(10, 20));
  EXPECT_EQ(rt->rect().size(), Vector2(100, 100));

  // A second rect transform is refused.
  EXPECT_FALSE(obj->AddComponent<RectTransform>());
  EXPECT_EQ(obj->transform(), rt);
}

TEST_F(RectTransformTest, ReparentingKeepsLocalPositionOrWorldPosition) {
  auto big = Root({400, 400});
  auto small = Root({100, 100});
  small->SetLocalPosition({500, 0, 0});
  auto rt = Child(big);
  rt->SetAnchors({0, 0}, {0, 0});
  rt->SetAnchoredPosition({50, 50});
  ExpectVec(rt->localPosition(), {-150, -150, 0});

  rt->SetParent(small, false);
  ExpectVec(rt->localPosition(), {-150, -150, 0});
  // The local position stays at -150 while the anchor point moves from -200 to the smaller
  // parent's corner at -50, so the anchored position becomes -150 + 50 = -100.
  EXPECT_EQ(rt->anchoredPosition(), Vector2(-100, -100));

  const Vector3 world = rt->position();
  rt->SetParent(big, true);
  ExpectVec(rt->position(), world);
  // The world position is (500 - 150, -150) = (350, -150). Measured from the bottom-left corner of
  // big at (-200, -200), that gives (550, 50).
  EXPECT_EQ(rt->anchoredPosition(), Vector2(350 + 200, -150 + 200));
}

TEST_F(RectTransformTest, InstantiateCopiesTheRectValues) {
  auto parent = Root({400, 200});
  auto rt = Child(parent);
  rt->SetAnchors({0, 0}, {1, 0.5f});
  rt->SetPivot({0, 1});
  rt->SetSizeDelta({-10, 4});
  rt->SetAnchoredPosition({3, 4});
  auto inner = Child(rt, "inner");
  inner->SetAnchors({0, 0}, {1, 1});
  inner->SetSizeDelta({0, 0});
  // Copies the whole subtree under the same parent, so equal stored values must give equal rects
  // for the copy and for its child.
  auto copy = Object::Instantiate(rt->gameObject(), parent, false);
  auto crt = std::dynamic_pointer_cast<RectTransform>(copy->transform());
  ASSERT_TRUE(crt);
  EXPECT_EQ(crt->anchorMax(), Vector2(1, 0.5f));
  EXPECT_EQ(crt->pivot(), Vector2(0, 1));
  ExpectRect(crt->rect(), rt->rect());
  ExpectVec(crt->localPosition(), rt->localPosition());
  auto cinner = std::dynamic_pointer_cast<RectTransform>(crt->GetChild(0));
  ASSERT_TRUE(cinner);
  ExpectRect(cinner->rect(), inner->rect());
  // The copy follows its own parent from now on.
  parent->SetSizeDelta({800, 200});
  // 800 - 10 = 790. The inner rect is fully stretched with no size delta, so the change passes
  // through the copy to its child.
  EXPECT_NEAR(crt->rect().width, 790, 1e-3f);
  EXPECT_NEAR(cinner->rect().width, 790, 1e-3f);
}

TEST_F(RectTransformTest, OneDimensionsCallbackPerSizeChange) {
  auto root = Root({400, 200});
  auto stretched = Child(root, "stretched");
  stretched->SetAnchors({0, 0}, {1, 1});
  stretched->SetSizeDelta({0, 0});
  auto fixed = Child(root, "fixed");
  // The watchers are added after the rects are set up, so their counts start at zero for the first
  // resize.
  auto sw = stretched->gameObject()->AddComponent<SizeWatcher>();
  auto fw = fixed->gameObject()->AddComponent<SizeWatcher>();
  auto rw = root->gameObject()->AddComponent<SizeWatcher>();

  root->SetSizeDelta({600, 300});  // resizes the root and its stretched child, once each
  EXPECT_EQ(rw->calls, 1);
  EXPECT_EQ(sw->calls, 1);
  EXPECT_EQ(sw->last_size, Vector2(600, 300));
  // The fixed rect has point anchors, so the parent's size plays no part in its own.
  EXPECT_EQ(fw->calls, 0);

  root->SetSizeDelta({600, 300});  // no change
  stretched->SetAnchoredPosition({5, 5});
  stretched->SetPivot({0, 0});  // moves the rect, keeps its size
  fixed->SetLocalPosition({1, 2, 3});
  EXPECT_EQ(rw->calls, 1);
  EXPECT_EQ(sw->calls, 1);
  EXPECT_EQ(fw->calls, 0);

  // Setting the anchors one at a time could resize the rect twice; the joint setter reports only
  // the final size.
  stretched->SetAnchors({0, 0}, {0.5f, 1});  // one call for a change of both anchors
  EXPECT_EQ(sw->calls, 2);
  sw->SetEnabled(false);
  // The size really changes here, so the unchanged count comes from the disabled watcher alone.
  stretched->SetSizeDelta({1, 1});
  EXPECT_EQ(sw->calls, 2);  // disabled components are not told
}

TEST_F(RectTransformTest, TrackerRecordsAndGivesBackDrivenProperties) {
  auto rt = Root({10, 10});
  auto driver = SceneObject::Create("driver");
  DrivenRectTransformTracker tracker;
  // Two calls for the same driver and rect add up: the second property joins the first instead of
  // replacing it.
  tracker.Add(driver.get(), rt, DrivenTransformProperties::SizeDeltaX);
  tracker.Add(driver.get(), rt, DrivenTransformProperties::SizeDeltaY);
  EXPECT_EQ(rt->drivenByObject(), driver.get());
  EXPECT_EQ(rt->drivenProperties(),
            DrivenTransformProperties::SizeDeltaX | DrivenTransformProperties::SizeDeltaY);
  // Clearing takes away both the driver and its properties and empties the tracker, so the rect no
  // longer refers to the driver.
  tracker.Clear();
  EXPECT_EQ(rt->drivenByObject(), nullptr);
  EXPECT_EQ(rt->drivenProperties(), DrivenTransformProperties::None);
  EXPECT_TRUE(tracker.empty());
}

}  // namespace
}  // namespace orv::host
