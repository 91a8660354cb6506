/*
 * Finds out which renderers the cameras see, then renders each camera as a logged operation, with
 * no pixels drawn. Run does the visibility pass first, because its callbacks may still move,
 * disable or destroy cameras. Render then takes one camera through its callbacks, the record and
 * the image chain. Any callback may change the scene, so the component lists are read again at
 * each stage and shared pointers keep the objects in use alive. State lasts between frames in the
 * list of seen renderers and each renderer's visible_ flag, which together decide who is told of a
 * change.
 */
#include "host/render/render_step.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "host/loop/time.h"
#include "host/render/camera.h"
#include "host/render/draw_log.h"
#include "host/render/graphics.h"
#include "host/render/render_image_handler.h"
#include "host/render/render_texture.h"
#include "host/render/renderer.h"
#include "host/scene/scene_object.h"
#include "host/scene/scene_ops.h"
#include "host/screen/screen.h"

namespace orv::host {
namespace {

// The components of the object as they stand; callbacks may add or remove some.
std::vector<std::shared_ptr<Component>> ComponentsOf(const SceneObject& object) {
  return object.GetComponents<Component>();
}

// The enabled test runs just before each call, so a component switched off by an earlier one in
// the same list is skipped.
void CallEach(const std::vector<std::shared_ptr<Component>>& components, void (Component::*fn)(),
              const char* callback) {
  for (const auto& c : components)
    if (c->isActiveAndEnabled()) internal::Guarded(*c, callback, fn);
}

// The handler points into the component, so the component is held beside it to keep that pointer
// valid while the effects run.
struct Effect {
  std::shared_ptr<Component> component;
  RenderImageHandler* handler;
};

std::vector<Effect> ImageEffectsOf(const std::vector<std::shared_ptr<Component>>& components) {
  std::vector<Effect> out;
  for (const auto& c : components) {
    if (!c->isActiveAndEnabled()) continue;
    // RenderImageHandler is found by a run-time cast, so a component takes part in the chain by
    // implementing it.
    if (auto* h = dynamic_cast<RenderImageHandler*>(c.get())) out.push_back({c, h});
  }
  return out;
}

// A renderer seen in the last visibility pass, and its object (told when it stops being seen).
struct Seen {
  int id;
  std::weak_ptr<Renderer> renderer;
  std::weak_ptr<SceneObject> object;
};

// Allocated once and never deleted, so the list is still valid while the program shuts down.
std::vector<Seen>& SeenRenderers() {
  static auto* seen = new std::vector<Seen>();
  return *seen;
}

bool TakesPart(const Renderer& r) {
  if (r.destroyed() || !r.enabled()) return false;
  const SceneObject* o = r.sceneObject();
  return o && o->activeInHierarchy();
}

// Every component of the object as it stands, whether enabled or not, so that a component's
// notion of being seen stays paired.
void TellObject(const std::shared_ptr<SceneObject>& object, void (Component::*fn)(),
                const char* callback) {
  // The object may have been destroyed by a callback raised earlier in the same pass.
  if (!Alive(object)) return;
  const auto components = object->components();  // a callback may add or remove components
  for (const auto& c : components) {
    if (!c || c->destroyed()) continue;
    try {
      (c.get()->*fn)();
    } catch (...) {
      internal::LogCallbackException(*c, callback);
    }
  }
}

}  // namespace

void RenderStep::UpdateVisibility() {
  std::vector<std::shared_ptr<Camera>> cameras = Camera::allCameras();
  std::erase_if(cameras, [](const auto& c) { return !c->isActiveAndEnabled(); });
  std::vector<Seen> now;
  std::vector<std::shared_ptr<Renderer>> entering;
  for (Renderer* raw : Renderer::All()) {
    // The lock gives null for a renderer that no shared pointer owns, such as one being destroyed;
    // otherwise it keeps the renderer alive for the pass.
    auto r = std::static_pointer_cast<Renderer>(raw->weak_from_this().lock());
    if (!r || !TakesPart(*r)) continue;
    // The mask keeps the shift within 0 to 31; layer 5 gives bit value 32.
    const int layer_bit = 1 << (r->sceneObject()->layer() & 31);
    const Bounds box = r->bounds();
    bool seen = false;
    for (const auto& cam : cameras) {
      if ((cam->cullingMask() & layer_bit) != 0 && cam->SeesBounds(box)) {
        seen = true;
        break;
      }
    }
    if (!seen) continue;
    now.push_back({r->GetInstanceID(), r, r->gameObject()});
    if (!r->visible_) entering.push_back(r);
  }
  std::vector<Seen> before = std::move(SeenRenderers());
  // The new list is stored before any callback runs, and the loops below walk local lists, so a
  // callback that calls Reset cannot pull them away.
  SeenRenderers() = now;
  // With renderers 1, 2, 3 seen before and 2, 4 now, 1 and 3 leave here and 4 enters below. Ids
  // are compared because a renderer may be gone by now; its object is held separately and is told
  // all the same.
  for (const Seen& s : before) {
    if (std::any_of(now.begin(), now.end(), [&](const Seen& n) { return n.id == s.id; })) continue;
    if (auto r = s.renderer.lock()) r->visible_ = false;
    TellObject(s.object.lock(), &Component::OnBecameInvisible, "OnBecameInvisible");
  }
  for (const auto& r : entering) {
    r->visible_ = true;
    TellObject(r->gameObject(), &Component::OnBecameVisible, "OnBecameVisible");
  }
}

// With the flags cleared, a renderer still in view counts as entering at the next pass and its
// object is told again.
void RenderStep::Reset() {
  for (const Seen& s : SeenRenderers())
    if (auto r = s.renderer.lock()) r->visible_ = false;
  SeenRenderers().clear();
}

void RenderStep::Run() {
  DrawLog::DropBefore(Time::frameCount());
  UpdateVisibility();
  std::vector<std::shared_ptr<Camera>> cameras = Camera::allCameras();
  std::stable_sort(cameras.begin(), cameras.end(),
                   [](const auto& a, const auto& b) { return a->depth() < b->depth(); });
  // Enabled state is tested at each camera's turn, so one switched off by an earlier camera's
  // callback is skipped; one added meanwhile waits for the next Run.
  for (const auto& cam : cameras)
    if (cam->isActiveAndEnabled()) RenderCamera(*cam);
  RenderTexture::TrimTemporaries();
}

void RenderStep::RenderCamera(Camera& camera) {
  const auto object = camera.gameObject();
  if (!Alive(object) || camera.destroyed()) return;
  // What the caller had active is theirs again afterwards.
  const std::shared_ptr<RenderTexture> was_active = RenderTexture::active();
  // Render has several early returns; restoring the target out here covers them all.
  Render(camera, *object);
  RenderTexture::SetActive(was_active);
}

void RenderStep::Render(Camera& camera, const SceneObject& object) {
  // Keeps the camera alive through its own callbacks and goes into the record; the camera must be
  // owned by a shared pointer, or this throws.
  const auto self = std::static_pointer_cast<Camera>(camera.shared_from_this());

  CallEach(ComponentsOf(object), &Component::OnPreRender, "OnPreRender");
  if (camera.destroyed()) return;

  const std::shared_ptr<RenderTexture> target = camera.targetTexture();
  const int width = target ? target->width() : Screen::width();
  const int height = target ? target->height() : Screen::height();
  const RenderTextureFormat format = target ? target->renderFormat() : RenderTextureFormat::ARGB32;
  // A null frame stands for the screen, which has no surface to create.
  std::shared_ptr<RenderTexture> frame = target;
  if (!ImageEffectsOf(ComponentsOf(object)).empty())
    frame = RenderTexture::GetTemporary(width, height, 24, format);
  if (frame) frame->Create();

  DrawOp render;
  render.kind = DrawOpKind::Render;
  render.target = frame;
  render.camera = self;
  render.cullingMask = camera.cullingMask();
  render.replacementShader = camera.replacementShader();
  render.replacementTag = camera.replacementTag();
  DrawLog::Record(std::move(render));

  CallEach(ComponentsOf(object), &Component::OnPostRender, "OnPostRender");
  if (frame == target) return;

  // A destroyed camera gets an empty list and so takes the copy path, which still gives its
  // temporary back.
  std::vector<Effect> effects =
      camera.destroyed() ? std::vector<Effect>() : ImageEffectsOf(ComponentsOf(object));
  if (effects.empty()) {
    Graphics::Blit(frame, target);
    RenderTexture::ReleaseTemporary(frame);
    return;
  }
  std::shared_ptr<RenderTexture> source = frame;
  // Three effects use the frame A and temporaries B and C: A to B, B to C, C to the target. The
  // destination is taken before the source is released, so the pool cannot hand an effect one
  // texture for both. The target ends up in source but is never released here.
  for (size_t i = 0; i < effects.size(); ++i) {
    const bool last = i + 1 == effects.size();
    auto destination = last ? target : RenderTexture::GetTemporary(width, height, 0, format);
    try {
      effects[i].handler->OnRenderImage(source, destination);
    } catch (...) {
      internal::LogCallbackException(*effects[i].component, "OnRenderImage");
    }
    RenderTexture::ReleaseTemporary(source);
    source = destination;
  }
}

}  // namespace orv::host
