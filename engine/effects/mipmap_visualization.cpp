/*
 * Builds a test texture with one flat colour per mip level and swaps it onto the scene's renderers
 * at a button press. Start makes the texture and the material; each press goes through Toggle,
 * which either collects and replaces or reverts, according to m_FullReplace. m_AllScenodes and
 * m_BackupMaterials are parallel lists: entry i of one belongs to entry i of the other, and Revert
 * relies on that.
 */
#include "engine/effects/mipmap_visualization.h"

#include "engine/resources/shader_manager.h"
#include "host/gui/gui.h"
#include "host/math/color32.h"
#include "host/math/rect.h"
#include "host/render/material.h"
#include "host/render/renderer.h"
#include "host/render/texture.h"
#include "host/scene/scene_manager.h"
#include "host/scene/scene_object.h"

namespace orv {
namespace {

// The platform's `renderer.material = m`: the first slot becomes m as the renderer's own.
void SetFirstMaterial(host::Renderer& renderer, const std::shared_ptr<host::Material>& material) {
  // Only slot 0 changes: further slots keep their materials, and a renderer without any gets one
  // slot.
  auto materials = renderer.materials();
  if (materials.empty()) materials.resize(1);
  materials[0] = material;
  renderer.SetMaterials(std::move(materials));
}

}  // namespace

const host::Color& MipmapVisualization::LevelColor(int level) const {
  const host::Color* colors[kLevelCount] = {
      &m_ColMipmap4096, &m_ColMipmap2048, &m_ColMipmap1024, &m_ColMipmap512, &m_ColMipmap256,
      &m_ColMipmap128,  &m_ColMipmap64,   &m_ColMipmap32,   &m_ColMipmap16,  &m_ColMipmap8,
      &m_ColMipmap4,    &m_ColMipmap2,    &m_ColMipmap1};
  // Level 5, for example, is 4096 >> 5 = 128 texels wide and gives m_ColMipmap128.
  return level >= 0 && level < kLevelCount ? *colors[level] : m_ColMipmap1;
}

std::string MipmapVisualization::ButtonCaption() const {
  return std::string("Replace ") + (m_FullReplace ? "Single" : "All");
}

void MipmapVisualization::Start() {
  MakeTexture();
  m_ExampleMaterial =
      host::Material::Create(ShaderManager::Instance().FindShader(kExampleShader), "MipmapVis");
  Collect();
}

void MipmapVisualization::MakeTexture() {
  m_MipmapVisTex = host::Texture2D::Create(kTextureSize, kTextureSize, host::TextureFormat::RGB24,
                                           true, "MipmapVisTex");
  for (int level = 0; level < m_MipmapVisTex->mipmapCount(); ++level) {
    const int size = kTextureSize >> level;
    m_MipmapVisTex->SetPixels(
        std::vector<host::Color32>(static_cast<size_t>(size) * size, LevelColor(level)), level);
  }
  // The first argument keeps the platform from rebuilding the lower levels out of level 0, which
  // would wipe their colours; the second drops the CPU copy after the upload.
  m_MipmapVisTex->Apply(false, true);
}

void MipmapVisualization::Collect() {
  m_AllScenodes.clear();
  m_BackupMaterials.clear();
  for (const auto& root : host::SceneManager::GetRootObjects()) {
    // The argument true includes inactive objects, so ones shown later are swapped too.
    for (const auto& renderer : root->GetComponentsInChildren<host::Renderer>(true)) {
      m_AllScenodes.push_back(renderer->gameObject());
      m_BackupMaterials.push_back(renderer->material());
    }
  }
}

void MipmapVisualization::Replace() {
  if (m_ExampleMaterial) m_ExampleMaterial->SetTexture("_MainTex", m_MipmapVisTex);
  for (const auto& weak : m_AllScenodes) {
    auto object = weak.lock();
    if (!host::Alive(object)) continue;
    if (auto renderer = object->GetComponent<host::Renderer>())
      SetFirstMaterial(*renderer, m_ExampleMaterial);
  }
}

void MipmapVisualization::Revert() {
  for (size_t i = 0; i < m_AllScenodes.size(); ++i) {
    auto object = m_AllScenodes[i].lock();
    if (!host::Alive(object)) continue;
    if (auto renderer = object->GetComponent<host::Renderer>())
      SetFirstMaterial(*renderer, m_BackupMaterials[i]);
  }
}

void MipmapVisualization::Toggle() {
  if (m_FullReplace) {
    Revert();
  } else {
    // Collecting again picks up renderers added since the last time. It has to run before Replace,
    // or the backups would hold the example material.
    Collect();
    Replace();
  }
  m_FullReplace = !m_FullReplace;
}

void MipmapVisualization::OnGui() {
  if (!enabled()) return;
  host::Gui::Label(host::Rect(10, 10, 250, 30), "Mipmap Visualization Demo");
  if (host::Gui::Button(host::Rect(10, 45, 180, 30), ButtonCaption())) Toggle();
}

void MipmapVisualization::OnDestroy() {
  if (m_MipmapVisTex) host::Object::DestroyImmediate(m_MipmapVisTex);
  m_MipmapVisTex.reset();
}

}  // namespace orv
