/*
 * Rebuilds a widget's geometry from live particles or from a mesh. Awake collects the sibling
 * components and a material, Update decides whether to mark the vertices dirty, and OnPopulateMesh
 * then emits a quad or a mesh copy per particle, or a single mesh copy when there is no particle
 * system. The scratch members for corners, texture coordinates, vertices and bones are filled by
 * one step and read by the next, so they are meaningful only for the quad or copy being built.
 */
#include "engine/ui/ui_particles.h"
#include "host/scene/template_reader.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/set_property_utility.h"
#include "host/log/host_log.h"
#include "host/loop/time.h"
#include "host/math/quaternion.h"
#include "host/math/random.h"
#include "host/render/particle_system_renderer.h"
#include "host/render/skinned_mesh_renderer.h"
#include "host/scene/scene_object.h"
#include "host/scene/template_assets.h"
#include "host/scene/transform.h"
#include "host/ui/rect_transform.h"
#include "host/ui/vertex_helper.h"

namespace orv {

using host::Color32;
using host::Quaternion;
using host::Vector2;
using host::Vector3;

void UIParticles::SetParticleSystemPro(std::shared_ptr<host::ParticleSystem> system) {
  if (SetPropertyUtility::SetClass(m_ParticleSystem, std::move(system))) SetAllDirty();
}

void UIParticles::SetRenderMode(UiParticleRenderMode mode) {
  if (SetPropertyUtility::SetStruct(m_RenderMode, mode)) SetAllDirty();
}

bool UIParticles::HasMeshSource() const { return meshFilter || skinnedMeshRenderer; }

void UIParticles::Awake() {
  // Starting from null makes the SetParticleSystemPro call below count as a change whenever a
  // system was found.
  m_ParticleSystem = nullptr;
  auto system = GetComponent<host::ParticleSystem>();
  auto particle_renderer = GetComponent<host::ParticleSystemRenderer>();
  meshFilter = GetComponent<host::MeshFilter>();
  skinnedMeshRenderer = GetComponent<host::SkinnedMeshRenderer>();

  // A material already set on the graphic wins. Otherwise the first source found is used: the
  // particle renderer, then the skinned renderer, then another renderer.
  if (!hasOwnMaterial()) {
    if (particle_renderer) {
      SetMaterial(particle_renderer->sharedMaterial());
    } else if (skinnedMeshRenderer) {
      SetMaterial(skinnedMeshRenderer->sharedMaterial());
      skinnedMeshRenderer->SetShadowCastingMode(host::ShadowCastingMode::Off);
      skinnedMeshRenderer->SetReceiveShadows(false);
      skinnedMeshRenderer->SetLightProbeUsage(host::LightProbeUsage::Off);
      skinnedMeshRenderer->SetReflectionProbeUsage(host::ReflectionProbeUsage::Off);
    } else if (auto any = GetComponent<host::Renderer>()) {
      SetMaterial(any->sharedMaterial());
    }
  }
  if (particle_renderer &&
      particle_renderer->renderMode() == host::ParticleSystemRenderMode::Stretch)
    SetRenderMode(UiParticleRenderMode::StreachedBillboard);

  MaskableGraphic::Awake();
  SetParticleSystemPro(std::move(system));
  // On a first Awake this member is null up to here, so a SetMaterialDirty caused by the steps
  // above skips its own material step.
  m_ParticleSystemRenderer = std::move(particle_renderer);
  if (m_ParticleSystemRenderer && m_ParticleSystemRenderer->enabled())
    m_ParticleSystemRenderer->SetEnabled(false);
  SetRaycastTarget(false);
  // Comes last so that a mesh source overrides both the stretched mode chosen above and a mode
  // read earlier.
  if (HasMeshSource()) SetRenderMode(UiParticleRenderMode::Mesh);
}

void UIParticles::SetMaterialDirty() {
  MaskableGraphic::SetMaterialDirty();
  // SetMaterial dirties again only on a change, so this ends.
  if (m_ParticleSystemRenderer) SetMaterial(m_ParticleSystemRenderer->sharedMaterial());
}

std::shared_ptr<host::Texture2D> UIParticles::mainTexture() const {
  if (hasOwnMaterial()) {
    const auto m = material();
    if (!m->HasProperty("_MainTex")) {
      host::HostLog::LogError("Not Find _MainTex " + m->name());
    } else if (auto t = m->GetTexture("_MainTex")) {
      return t;
    }
  }
  return host::Texture2D::whiteTexture();
}

void UIParticles::Update() {
  // Without static refresh the flag is reset on each Update. With it, the flag set at the end of
  // the first pass makes later calls return here. Switching static refresh off for one Update
  // clears the flag, so switching it on again allows one more pass.
  if (!m_StaticRefresh)
    refresh = false;
  else if (refresh)
    return;
  if (m_IgnoreTimescale) {
    // The system is advanced by hand with the unscaled frame time, so particles keep moving while
    // the game clock is slowed or paused. The rebuild is then requested without asking isPlaying.
    if (m_ParticleSystem) m_ParticleSystem->Simulate(host::Time::unscaledDeltaTime(), true, false);
    if (m_ParticleSystem || HasMeshSource()) SetVerticesDirty();
  } else if ((m_ParticleSystem && m_ParticleSystem->isPlaying()) || HasMeshSource()) {
    SetVerticesDirty();
  }
  // A static graphic is rebuilt from the first frame's request only.
  if (m_StaticRefresh) refresh = true;
}

void UIParticles::OnPopulateMesh(host::VertexHelper& vh) {
  // This reads the particle renderer's own mode, not m_RenderMode, so particles can be drawn as
  // meshes without a mesh filter on the object.
  const bool particle_meshes = m_ParticleSystemRenderer && m_ParticleSystemRenderer->renderMode() ==
                                                               host::ParticleSystemRenderMode::Mesh;
  const bool meshes = HasMeshSource() || particle_meshes;
  if (!m_ParticleSystem && !HasMeshSource()) {
    MaskableGraphic::OnPopulateMesh(vh);
    return;
  }
  if (m_ParticleSystem &&
      m_Particles.size() < static_cast<size_t>(m_ParticleSystem->maxParticles()))
    m_Particles.resize(static_cast<size_t>(m_ParticleSystem->maxParticles()));
  vh.Clear();
  if (m_ParticleSystem) {
    // The returned count bounds the loop, not the buffer's length, because entries past it may be
    // left over from earlier rebuilds.
    const int count = m_ParticleSystem->GetParticles(m_Particles);
    for (int i = 0; i < count; ++i) {
      if (meshes)
        AddMeshCopy(vh, &m_Particles[i]);
      else
        AddBillboard(vh, m_Particles[i]);
    }
  } else if (meshes) {
    AddMeshCopy(vh, nullptr);
  }
}

void UIParticles::AddBillboard(host::VertexHelper& vh, const host::Particle& p) {
  Vector3 position = p.position;
  // Quad vertices are in the graphic's local space, so world-space positions are converted first;
  // positions from other simulation spaces are used as they are.
  if (m_ParticleSystem->simulationSpace() == host::ParticleSystemSimulationSpace::World) {
    if (auto* rt = rectTransform()) position = rt->InverseTransformPoint(position);
  }
  // Most particles do not turn: the identity spares the trigonometry.
  const Vector3& euler = p.rotation3D;
  bool turned = euler.x != 0 || euler.y != 0 || euler.z != 0;
  Quaternion rotation = turned ? Quaternion::Euler(euler) : Quaternion::identity();
  Vector3 size = p.size3D;
  const float age = p.startLifetime - p.remainingLifetime;
  if (m_RenderMode == UiParticleRenderMode::StreachedBillboard) {
    // A start lifetime of 5 with 2 remaining gives an age of 3 and a normalised age of 0.6. The
    // test avoids a division by zero.
    const float normalized = p.startLifetime > 0 ? age / p.startLifetime : 0.0f;
    StretchedSizeAndRotation(p, normalized, size, rotation);
    // The stretched rotation replaces the particle's own, so it must be applied even when
    // rotation3D is zero.
    turned = true;
  }
  // Corners lie twice the size away from the centre: a size of 3 by 1 with m_Scale 0.5 gives a
  // quad 6 wide and 2 high.
  leftTop = Vector3(-2 * size.x, 2 * size.y, 0);
  rightTop = Vector3(2 * size.x, 2 * size.y, 0);
  rightBottom = Vector3(2 * size.x, -2 * size.y, 0);
  leftBottom = Vector3(-2 * size.x, -2 * size.y, 0);
  // Rotation and scale act around the particle's centre and the position is added last, so m_Scale
  // changes the quad's size but not its place.
  for (Vector3* corner : {&leftTop, &rightTop, &rightBottom, &leftBottom})
    *corner = (turned ? rotation * *corner : *corner) * m_Scale + position;

  if (m_ParticleSystem->textureSheetAnimation().enabled) {
    TextureSheetUvs(p, age);
  } else {
    // The order is left bottom, left top, right top, right bottom, the same as the AddVert calls
    // below and the result of TextureSheetUvs.
    uvs = {Vector2(0, 0), Vector2(0, 1), Vector2(1, 1), Vector2(1, 0)};
  }
  // Indices count across the whole helper, so they start at this quad's first vertex: the second
  // quad has n = 4 and triangles 4 5 6 and 6 7 4, which share the diagonal from left bottom to
  // right top.
  const int n = vh.currentVertCount();
  vh.AddVert(leftBottom, p.color, uvs[0]);
  vh.AddVert(leftTop, p.color, uvs[1]);
  vh.AddVert(rightTop, p.color, uvs[2]);
  vh.AddVert(rightBottom, p.color, uvs[3]);
  vh.AddTriangle(n, n + 1, n + 2);
  vh.AddTriangle(n + 2, n + 3, n);
}

void UIParticles::StretchedSizeAndRotation(const host::Particle& p, float normalized_age,
                                           Vector3& size, Quaternion& rotation) const {
  Vector3 velocity = p.velocity;
  const auto& over_lifetime = m_ParticleSystem->velocityOverLifetime();
  if (over_lifetime.enabled) {
    // The module's velocity at this age is added to the particle's, so the quad follows the
    // combined motion.
    velocity +=
        Vector3(over_lifetime.x.Evaluate(normalized_age), over_lifetime.y.Evaluate(normalized_age),
                over_lifetime.z.Evaluate(normalized_age));
  }
  // The angle has no sign, so the side comes from velocity.x: a velocity along +x gives 90,
  // applied as -90 around forward, which turns the quad's up axis onto +x.
  const float angle = Vector3::Angle(velocity, Vector3::up());
  rotation = Quaternion::AngleAxis(velocity.x < 0 ? angle : -angle, Vector3::forward());
  // The length factor applies before the speed part is added: a height of 2, length scale 3, speed
  // scale 0.5 and speed 4 give 2 * 3 + 0.5 * 4 = 8.
  size.y *= m_StretchedLenghScale;
  size.y += m_StretchedSpeedScale * velocity.magnitude();
}

void UIParticles::TextureSheetUvs(const host::Particle& p, float age) {
  const auto& sheet = m_ParticleSystem->textureSheetAnimation();
  const int tiles_x = std::max(sheet.numTilesX, 1);
  const int tiles_y = std::max(sheet.numTilesY, 1);
  // A cycle of no length (no lifetime, no cycles) stays on the curve's start.
  const float cycle = sheet.cycleCount > 0 ? p.startLifetime / sheet.cycleCount : 0.0f;
  // The position within the current cycle, from 0 up to 1: a lifetime of 6 with 3 cycles makes
  // each cycle 2 long, so age 5 is 1 into the third and t is 0.5.
  const float t = cycle > 0 ? std::fmod(age, cycle) / cycle : 0.0f;
  const float frame = sheet.frameOverTime.Evaluate(t);

  int index = 0;
  if (sheet.animation == host::ParticleSystemAnimationType::WholeSheet) {
    // The curve value is a share of the sheet: on 4 by 2 tiles, 0.5 gives tile 4. A value of 1
    // would give 8, and the clamp keeps it on the last tile, 7.
    index = std::clamp(static_cast<int>(std::floor(tiles_x * tiles_y * frame)), 0,
                       tiles_x * tiles_y - 1);
  } else if (sheet.animation == host::ParticleSystemAnimationType::SingleRow) {
    index = std::clamp(static_cast<int>(std::floor(frame * tiles_x)), 0, tiles_x - 1);
    // The row a seed picks: the generator seeded with it, as its own source, so the process-wide
    // one is left alone.
    const int row = sheet.useRandomRow
                        ? host::Random(static_cast<int32_t>(p.randomSeed)).Range(0, tiles_y)
                        : sheet.rowIndex;
    // The index so far is a column, and the row is added in whole rows: column 2 of row 1 on 4
    // columns is tile 6. A random row is drawn from the particle's own seed on each rebuild, so
    // the particle keeps its row while the seed and tile count stay the same.
    index += row * tiles_x;
  }
  const float w = 1.0f / tiles_x;
  const float h = 1.0f / tiles_y;
  const float u = static_cast<float>(index % tiles_x) * w;
  // Tiles are numbered from the top row down while v grows upward, so the row is flipped: tile 6
  // on 4 by 2 tiles is in the bottom row, with u 0.5 and v 0.
  const float v = static_cast<float>(tiles_y - 1 - index / tiles_x) * h;
  uvs = {Vector2(u, v), Vector2(u, v + h), Vector2(u + w, v + h), Vector2(u + w, v)};
}

// Blends the vertex over up to four bones. Each bind pose takes it into the bone's space and the
// bone's matrix takes it to world space, where the weighted results are summed. Vertices[i] is
// overwritten on success only.
bool UIParticles::SkinVertex(size_t i) {
  if (i >= boneWeights.size()) return false;
  const host::BoneWeight& w = boneWeights[i];
  const int index[4] = {w.boneIndex0, w.boneIndex1, w.boneIndex2, w.boneIndex3};
  const float weight[4] = {w.weight0, w.weight1, w.weight2, w.weight3};
  Vector3 skinned;
  for (int k = 0; k < 4; ++k) {
    // Unused slots are passed over before their index is checked, so a bad index with zero weight
    // does not fail the vertex.
    if (weight[k] == 0) continue;
    const auto b = static_cast<size_t>(index[k]);
    if (index[k] < 0 || b >= bones.size() || b >= bindposesMatrix4x4.size() || !bones[b])
      return false;
    skinned +=
        (bones[b]->localToWorldMatrix() * bindposesMatrix4x4[b]).MultiplyPoint3x4(Vertices[i]) *
        weight[k];
  }
  // The sum is in world space, and the graphic needs it in the skinned renderer's local space.
  Vertices[i] = skinnedMeshRenderer->transform()->worldToLocalMatrix().MultiplyPoint3x4(skinned);
  return true;
}

void UIParticles::AddMeshCopy(host::VertexHelper& vh, const host::Particle* p) {
  if (m_ParticleSystemRenderer) {
    _mesh = m_ParticleSystemRenderer->mesh();
  } else if (m_RenderMode == UiParticleRenderMode::Mesh) {
    if (meshFilter) {
      // The mesh is cached before the filter is emptied below. The next rebuild would otherwise
      // read null from the filter and draw nothing; the skinned mesh is cached for the same
      // reason.
      if (!m_MFMesh) m_MFMesh = meshFilter->sharedMesh();
      _mesh = m_MFMesh;
    }
    if (skinnedMeshRenderer) {
      if (!m_SkinnedMesh) m_SkinnedMesh = skinnedMeshRenderer->sharedMesh();
      // With both sources present, the skinned mesh replaces the filter's.
      _mesh = m_SkinnedMesh;
      if (_mesh) {
        boneWeights = _mesh->boneWeights();
        bindposesMatrix4x4 = _mesh->bindposes();
      }
      bones = skinnedMeshRenderer->bones();
    }
    // The game is always running here: the engine's own drawing of the meshes stops, the graphic
    // alone shows them.
    if (meshFilter) meshFilter->SetSharedMesh(nullptr);
    if (skinnedMeshRenderer) skinnedMeshRenderer->SetSharedMesh(nullptr);
  }
  if (!_mesh) return;

  // The lists are refilled for each copy because SkinVertex writes into Vertices; starting from
  // its earlier output would skin a vertex twice.
  Vertices = _mesh->vertices();
  Uvs = _mesh->uv();
  Colors = _mesh->colors();
  Triangles = _mesh->GetTriangles(0);

  const Vector3 scale = p ? p->size3D * m_Scale : Vector3(m_Scale, m_Scale, m_Scale);
  const Color32 graphic_color(color());
  const int first = vh.currentVertCount();
  for (size_t i = 0; i < Vertices.size(); ++i) {
    Color32 vertex_color;
    bool ok = i < Uvs.size();
    if (ok && p) {
      // A particle's colour is used when the mesh has no colours or the setting asks for it;
      // otherwise the vertex needs a mesh colour of its own and fails without one.
      if (Colors.empty() || MeshUseParticlesColor)
        vertex_color = p->color;
      else if ((ok = i < Colors.size()))
        vertex_color = Colors[i];
    } else if (ok) {
      if (!Colors.empty()) {
        if ((ok = i < Colors.size())) vertex_color = Colors[i];
      } else if (!skinnedMeshRenderer) {
        vertex_color = graphic_color;
      } else if ((ok = SkinVertex(i))) {
        vertex_color = Color32(255, 255, 255, 255);
      }
    }
    if (!ok) {
      host::HostLog::LogError("顶点颜色信息不匹配 " + std::to_string(Vertices.size()) + "，" +
                              std::to_string(Colors.size()) + "，" + std::to_string(Uvs.size()));
      continue;
    }
    vh.AddVert(Vector3::Scale(Vertices[i], scale), vertex_color, Uvs[i]);
  }

  // Each copy gets its own triangles over its own vertices; a triangle that names a vertex the
  // copy lacks is left out whole and the walk goes on at the next one.
  const int added = vh.currentVertCount() - first;
  for (size_t t = 0; t < Triangles.size(); t += 3) {
    // A list of 7 indices holds two triangles; at t = 6 the third is cut short, so it is logged
    // and the loop ends before reading past the list.
    if (t + 2 >= Triangles.size()) {
      host::HostLog::LogError("UIParticles: mesh " + _mesh->name() + " ends inside a triangle");
      break;
    }
    const int a = Triangles[t], b = Triangles[t + 1], c = Triangles[t + 2];
    if (std::min({a, b, c}) < 0 || std::max({a, b, c}) >= added) {
      host::HostLog::LogError("UIParticles: triangle " + std::to_string(t / 3) + " of mesh " +
                              _mesh->name() + " names a vertex out of range (" +
                              std::to_string(added) + " vertices)");
      continue;
    }
    // Mesh indices start at 0 for each copy, so first moves them past the vertices already in the
    // helper: with 24 there, triangle 0 1 2 becomes 24 25 26.
    vh.AddTriangle(first + a, first + b, first + c);
  }
}

std::shared_ptr<host::Component> UIParticles::Clone() const {
  auto copy = std::make_shared<UIParticles>(*this);
  // These pointers still name the original's components; if kept, the copy could draw the
  // original's particles or empty its mesh filter.
  copy->m_ParticleSystem = nullptr;
  copy->m_ParticleSystemRenderer = nullptr;
  copy->meshFilter = nullptr;
  copy->skinnedMeshRenderer = nullptr;
  copy->bones.clear();
  return copy;
}

void UIParticles::ReadTemplate(host::TemplateReader& data) {
  MaskableGraphic::ReadTemplate(data);
  data.Read("m_StretchedSpeedScale", m_StretchedSpeedScale);
  data.Read("m_StretchedLenghScale", m_StretchedLenghScale);
  data.Read("m_Scale", m_Scale);
  data.Read("m_IgnoreTimescale", m_IgnoreTimescale);
  data.Read("MeshUseParticlesColor", MeshUseParticlesColor);
  data.Read("m_StaticRefresh", m_StaticRefresh);
  int mode = static_cast<int>(m_RenderMode);
  // The accepted range matches the enum's values 0 to 2, which keeps the cast valid, and the
  // setter dirties the graphic if the mode changed.
  if (data.ReadInt("m_RenderMode", mode, 0, 2))
    SetRenderMode(static_cast<UiParticleRenderMode>(mode));
}

}  // namespace orv
