/*
 * Keeps a rectangle's stored layout values, local position and cached rect in agreement. Most
 * setters store their value and call Recompute, which derives the local position and rect and goes
 * down to the children when the rect changed. A write of the local position goes the other way and
 * re-derives the anchored position. Children read the parent's cached rect, so a parent has to be
 * computed before them.
 */
#include "host/ui/rect_transform.h"

#include <memory>
#include <typeinfo>
#include <vector>

#include "host/math/mathf.h"
#include "host/scene/scene_object.h"
#include "host/scene/scene_ops.h"

namespace orv::host {

namespace {
// The children lists that Recompute walks, one per nesting depth, kept between calls so that a
// steady relayout (a list resizing its content every frame) allocates nothing. Main thread only.
std::vector<std::unique_ptr<std::vector<std::shared_ptr<SceneObject>>>> g_child_lists;
size_t g_child_depth = 0;

// Borrows the list of the current depth for one scope. A nested Recompute takes the next list, so
// the one its caller is walking stays untouched. The lists sit behind unique_ptr, so growing the
// outer vector does not move a list already in use.
struct ChildList {
  ChildList() {
    if (g_child_lists.size() <= g_child_depth)
      g_child_lists.push_back(std::make_unique<std::vector<std::shared_ptr<SceneObject>>>());
    list = g_child_lists[g_child_depth++].get();
  }
  ~ChildList() {
    // Drops the references to the children but keeps the capacity for the next walk.
    list->clear();
    --g_child_depth;
  }
  ChildList(const ChildList&) = delete;
  ChildList& operator=(const ChildList&) = delete;
  std::vector<std::shared_ptr<SceneObject>>* list;
};
}  // namespace

RectTransform* RectTransform::Of(Transform* t) {
  if (!t) return nullptr;
  // The two exact types are settled by comparing type ids; only a further derived class pays for
  // the dynamic_cast.
  const std::type_info& type = typeid(*t);
  if (type == typeid(RectTransform)) return static_cast<RectTransform*>(t);
  return type == typeid(Transform) ? nullptr : dynamic_cast<RectTransform*>(t);
}

void RectTransform::SetAnchorMin(const Vector2& v) { SetAnchors(v, anchor_max_); }

void RectTransform::SetAnchorMax(const Vector2& v) { SetAnchors(anchor_min_, v); }

void RectTransform::SetAnchors(const Vector2& min, const Vector2& max) {
  anchor_min_ = min;
  anchor_max_ = max;
  Recompute();
}

void RectTransform::SetPivot(const Vector2& v) {
  pivot_ = v;
  Recompute();
}

void RectTransform::SetSizeDelta(const Vector2& v) {
  size_delta_ = v;
  Recompute();
}

void RectTransform::SetAnchoredPosition(const Vector2& v) {
  anchored_ = v;
  Recompute();
}

void RectTransform::SetAnchoredPosition3D(const Vector3& v) {
  // Recompute writes only x and y of the local position, so z is stored directly.
  local_position_.z = v.z;
  SetAnchoredPosition({v.x, v.y});
}

Vector2 RectTransform::offsetMin() const { return anchored_ - Vector2::Scale(size_delta_, pivot_); }

Vector2 RectTransform::offsetMax() const {
  return anchored_ + Vector2::Scale(size_delta_, Vector2::one() - pivot_);
}

void RectTransform::SetOffsetMin(const Vector2& v) {
  // Moves the lower-left corner and leaves the upper-right one in place. With size 100, pivot 0.5
  // and anchored 0 the offsets are -50 and 50; setting the minimum to -30 gives size 80 and
  // anchored 10, so the maximum is still 50.
  const Vector2 offset = v - offsetMin();
  size_delta_ -= offset;
  anchored_ += Vector2::Scale(offset, Vector2::one() - pivot_);
  Recompute();
}

void RectTransform::SetOffsetMax(const Vector2& v) {
  const Vector2 offset = v - offsetMax();
  size_delta_ += offset;
  anchored_ += Vector2::Scale(offset, pivot_);
  Recompute();
}

// Needs no Recompute: the rect does not depend on the position, so the children's values stay
// valid.
void RectTransform::SetLocalPosition(const Vector3& p) {
  const Vector2 ref = AnchorReference(ParentRect());
  anchored_ = {p.x - ref.x, p.y - ref.y};
  local_position_ = p;
}

std::array<Vector3, 4> RectTransform::GetLocalCorners() const {
  const Rect r = rect_;
  return {Vector3(r.xMin(), r.yMin(), 0), Vector3(r.xMin(), r.yMax(), 0),
          Vector3(r.xMax(), r.yMax(), 0), Vector3(r.xMax(), r.yMin(), 0)};
}

std::array<Vector3, 4> RectTransform::GetWorldCorners() const {
  std::array<Vector3, 4> corners = GetLocalCorners();
  for (Vector3& c : corners) c = TransformPoint(c);
  return corners;
}

void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size) {
  const int i = static_cast<int>(axis);
  const Rect parent = ParentRect();
  // For a parent 400 wide and anchors 0 and 0.5, a size of 300 stores 300 - 200 = 100.
  size_delta_[i] = size - parent.size()[i] * (anchor_max_[i] - anchor_min_[i]);
  Recompute();
}

void RectTransform::SetInsetAndSizeFromParentEdge(Edge edge, float inset, float size) {
  const int i = (edge == Edge::Top || edge == Edge::Bottom) ? 1 : 0;
  const bool from_end = edge == Edge::Top || edge == Edge::Right;
  const float anchor = from_end ? 1.0f : 0.0f;
  anchor_min_[i] = anchor;
  anchor_max_[i] = anchor;
  size_delta_[i] = size;
  // The pivot's distance from the edge, negative when measured from the top or right. Inset 10,
  // size 100 and pivot 0.5 at the right edge give -60, which puts the rect's right side at -10.
  anchored_[i] = from_end ? -inset - size * (1.0f - pivot_[i]) : inset + size * pivot_[i];
  Recompute();
}

std::shared_ptr<Component> RectTransform::Clone() const {
  auto copy = std::make_shared<RectTransform>();
  copy->SetName(Object::name());
  // The fields are copied directly because the setters would recompute against the empty parent
  // rect of a copy that has no parent yet. The driver fields are left at their defaults.
  copy->local_position_ = local_position_;
  copy->SetLocalRotation(localRotation());
  copy->SetLocalScale(localScale());
  copy->anchor_min_ = anchor_min_;
  copy->anchor_max_ = anchor_max_;
  copy->pivot_ = pivot_;
  copy->size_delta_ = size_delta_;
  copy->anchored_ = anchored_;
  copy->rect_ = rect_;
  return copy;
}

void RectTransform::ParentLinkChanged() { KeepLocalPosition(); }

void RectTransform::TookPlaceOfPlain() {
  // The children keep their local positions: this rect is computed first without moving them,
  // then each child re-derives its anchored position against it.
  KeepLocalPosition(false);
  for (const auto& child : children()) {
    if (auto* rt = dynamic_cast<RectTransform*>(child->transform().get())) rt->KeepLocalPosition();
  }
}

Rect RectTransform::ParentRect() const {
  const RectTransform* parent = Of(parentRaw());
  return parent ? parent->rect_ : Rect();
}

Vector2 RectTransform::AnchorReference(const Rect& parent) const {
  Vector2 ref;
  for (int i = 0; i < 2; ++i) {
    // The point the anchored position counts from: parent minimum -200, size 400, anchors 0 and 1
    // and pivot 0.25 give -200 + 400 * 0.25 = -100.
    ref[i] = parent.position()[i] +
             parent.size()[i] * Mathf::LerpUnclamped(anchor_min_[i], anchor_max_[i], pivot_[i]);
  }
  return ref;
}

void RectTransform::Recompute(bool propagate) {
  const Rect parent = ParentRect();
  const Vector2 ref = AnchorReference(parent);
  local_position_.x = anchored_.x + ref.x;
  local_position_.y = anchored_.y + ref.y;
  Vector2 size;
  for (int i = 0; i < 2; ++i)
    size[i] = parent.size()[i] * (anchor_max_[i] - anchor_min_[i]) + size_delta_[i];
  const Rect r(-pivot_.x * size.x, -pivot_.y * size.y, size.x, size.y);
  // A new pivot moves the rect without resizing it: the children follow, but no dimensions
  // callback is sent.
  const bool resized = r.size() != rect_.size();
  const bool changed = r != rect_;
  rect_ = r;
  // Runs after the new rect is stored and before the children are recomputed, so a callback sees
  // this rect up to date while the children still hold values from the old one.
  if (resized) SendDimensionsChanged();
  if (!changed || !propagate) return;
  ChildList children;  // a copy: a callback may reparent
  children.list->assign(this->children().begin(), this->children().end());
  for (const auto& child : *children.list) {
    if (auto* rt = Of(child->transform().get())) rt->Recompute();
  }
}

void RectTransform::KeepLocalPosition(bool propagate) {
  const Vector2 ref = AnchorReference(ParentRect());
  anchored_ = {local_position_.x - ref.x, local_position_.y - ref.y};
  Recompute(propagate);
}

void RectTransform::SendDimensionsChanged() {
  SceneObject* owner = sceneObject();
  if (!owner || !owner->activeInHierarchy()) return;
  // By index: a callback may add components (they are told too) or remove some.
  const auto& components = owner->components();
  for (size_t i = 0; i < components.size(); ++i) {
    // The local reference keeps the component alive if its own callback removes it.
    const std::shared_ptr<Component> c = components[i];
    if (c->destroyed() || !c->isActiveAndEnabled()) continue;
    // An exception is logged here so that the remaining components and the children are still
    // updated.
    try {
      c->OnRectTransformDimensionsChange();
    } catch (...) {
      internal::LogCallbackException(*c, "OnRectTransformDimensionsChange");
    }
  }
}

}  // namespace orv::host
