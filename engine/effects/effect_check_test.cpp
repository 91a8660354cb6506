/*
 * Loads the effects found in a bundle folder one after another and records those with inactive
 * parts or missing materials. checkMissEffect lists the names and raises mIsCreateSucc. An
 * OnUpdate that sees the flag clears it and starts one load, and FXCreateSuccess raises it again
 * after inspecting the result, so the next load waits for that callback. Once the list is empty
 * WriteLogs writes the two result files, and the flag stays down until another check begins.
 */
#include "engine/effects/effect_check_test.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "engine/effects/c_scene_fx_manager.h"
#include "engine/effects/scene_fx.h"
#include "engine/foundation/util.h"
#include "engine/log/q_log.h"
#include "host/files/files.h"
#include "host/particles/particle_system.h"
#include "host/render/line_renderer.h"
#include "host/render/material.h"
#include "host/render/mesh.h"
#include "host/render/particle_system_renderer.h"
#include "host/render/shader.h"
#include "host/render/trail_renderer.h"
#include "host/scene/scene_object.h"
#include "host/scene/transform.h"

namespace orv {
namespace {

constexpr const char* kMissMatMarker = "   丢失了材质或贴图";
constexpr const char* kActiveMarker = "   存在active为false";

// Appends only unseen names, so a list keeps the order of first discovery.
void AddOnce(std::vector<std::string>& list, const std::string& name) {
  if (std::find(list.begin(), list.end(), name) == list.end()) list.push_back(name);
}

bool Contains(const std::vector<std::string>& list, const std::string& name) {
  return std::find(list.begin(), list.end(), name) != list.end();
}

bool EndsWith(const std::string& s, std::string_view end) {
  // The size test comes first because the unsigned subtraction would wrap for a string shorter
  // than the ending.
  return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

// A renderer that would draw wrongly: no material, the error shader, or a main texture slot
// left empty (the rim shader draws without one).
bool LacksMaterial(const host::Renderer& renderer) {
  const auto material = renderer.sharedMaterial();
  if (!material) return true;
  // A material without a shader gets an empty name, matches neither test below and goes on to the
  // texture check.
  const std::string shader = material->shader() ? material->shader()->name() : std::string();
  if (shader.find("InternalErrorShader") != std::string::npos) return true;
  if (shader.find("K7/Particles/TransparentRim") != std::string::npos) return false;
  // A shader that has no "_MainTex" passes; only a slot that exists and is empty counts as a lack.
  return material->HasProperty("_MainTex") &&
         !material->GetAnyTexture(host::Shader::PropertyToID("_MainTex"));
}

// One name a line, cut at its first blank, with the marker.
std::string LogText(const std::vector<std::string>& names, const char* marker) {
  std::string text;
  for (const auto& name : names) {
    // "fx_a 1" becomes "fx_a". Without a blank, find gives npos and substr keeps the whole name.
    text += name.substr(0, name.find(' '));
    text += marker;
    text += '\n';
  }
  return text;
}

}  // namespace

std::string EffectCheckTest::EffectFolder() {
  return Util::m_streaming_assets_path() + "/assetbundle/" + "android" + "/effect/";
}

// Turns "fire\hit_kiton.assetpk" into "fire/hit". A path with another ending, or with nothing
// before the ending, gives an empty string, which the caller skips.
std::string EffectCheckTest::EffectNameOf(std::string relative_path) {
  std::replace(relative_path.begin(), relative_path.end(), '\\', '/');
  // Bundles are written "<name>_kiton.assetpk"; the dotted form is the older naming.
  for (std::string_view end : {"_kiton.assetpk", ".kiton.assetpk"}) {
    if (EndsWith(relative_path, end) && relative_path.size() > end.size())
      return relative_path.substr(0, relative_path.size() - end.size());
  }
  return {};
}

void EffectCheckTest::checkMissEffect() {
  QLog::Log("checkMissEffect  正在检查中...");
  // Results of an earlier run are dropped, so the logs describe this run alone.
  miss_mat_kiton_list.clear();
  active_kiton_list.clear();
  file_list.clear();
  const std::filesystem::path folder = EffectFolder();
  std::vector<std::string> found;
  std::error_code ec;
  // The error_code forms report a failure through ec instead of throwing. A listing that breaks
  // off still leaves the names found so far to be checked.
  for (std::filesystem::recursive_directory_iterator it(folder, ec), end; !ec && it != end;
       it.increment(ec)) {
    if (!it->is_regular_file(ec)) continue;
    // The path is taken relative to the folder, so a subfolder remains part of the effect's name.
    std::string name = EffectNameOf(it->path().lexically_relative(folder).generic_string());
    if (!name.empty()) found.push_back(std::move(name));
  }
  if (ec) QLog::LogWarning("checkMissEffect: cannot list {0}: {1}", folder.string(), ec.message());
  // Sorting makes the order independent of the directory listing. AddOnce then merges an effect
  // that is present under both endings.
  std::sort(found.begin(), found.end());
  for (const auto& name : found) AddOnce(file_list, name);
  obj = host::SceneObject::Create("EffectCheckTest");
  mIsCreateSucc = true;
  mIsUpdate = true;
}

void EffectCheckTest::OnUpdate() {
  if (!mIsCreateSucc) return;
  // The flag goes down before Create is called, so a callback that arrives during that call can
  // raise it again without being overwritten.
  mIsCreateSucc = false;
  if (file_list.empty()) {
    // The flag is already down here, so the logs are written once per check.
    WriteLogs();
    return;
  }
  // The name is copied because the erase below destroys the list's element.
  const std::string name = file_list.front();
  file_list.erase(file_list.begin());
  QLog::Log("{0}", name);
  auto fx = CSceneFxManager::Instance().CreateSceneFx();
  // The shared record as Lua left it, for this effect: looping, so that the effects kept for a
  // look stay in the scene.
  SceneFxBuildInfo info = *SceneFx::mSceneBuildInfo();
  // info is a copy, so these settings do not reach the shared record.
  info.fxName = name;
  info.fxType = SceneFxType::PlayLoop;
  // Reached through the holder: a check dropped meanwhile takes no callback.
  info.mSuccessCallBack = [](std::shared_ptr<SceneFx> created) {
    if (auto* check = GetInstance(0)) check->FXCreateSuccess(created);
  };
  fx->Create(info);
  // Whatever object the handle has at this point goes under the container; FXCreateSuccess repeats
  // this for the object that is there at the end.
  if (auto object = fx->GetScenode(); host::Alive(object) && host::Alive(obj))
    object->transform()->SetParent(obj->transform(), false);
}

// Takes the outcome of one load. A null fx or a dead object is not inspected, but the flag is
// raised on those paths too, so one failed effect does not stop the queue.
void EffectCheckTest::FXCreateSuccess(const std::shared_ptr<SceneFx>& fx) {
  if (fx) {
    if (auto object = fx->GetScenode(); host::Alive(object)) {
      // The real object took the placeholder's place: it goes under the container too.
      if (host::Alive(obj) && object->transform()->parent() != obj->transform())
        object->transform()->SetParent(obj->transform(), false);
      // The root's own state is the pool's (shown only after this call): its parts tell.
      for (const auto& child : object->transform()->children()) Inspect(child, object->name());
      // The loop above covers the children only, so the root's own renderers are examined
      // separately.
      InspectRenderers(object, object->name());
      // An effect that lacks a material stays in the scene to be looked at; one that merely has
      // inactive parts is destroyed like the rest.
      if (!Contains(miss_mat_kiton_list, object->name())) fx->Destroy();
    } else {
      fx->Destroy();
    }
  }
  mIsCreateSucc = true;
}

// Walks the tree depth first and books each finding under the root's name, so an effect with five
// inactive parts still gives one entry.
void EffectCheckTest::Inspect(const std::shared_ptr<host::SceneObject>& object,
                              const std::string& root_name) {
  if (!object->activeSelf()) AddOnce(active_kiton_list, root_name);
  InspectRenderers(object, root_name);
  for (const auto& child : object->transform()->children()) Inspect(child, root_name);
}

void EffectCheckTest::InspectRenderers(const std::shared_ptr<host::SceneObject>& object,
                                       const std::string& root_name) {
  bool lacks = false;
  if (auto r = object->GetComponent<host::MeshRenderer>()) lacks |= LacksMaterial(*r);
  if (auto r = object->GetComponent<host::LineRenderer>()) lacks |= LacksMaterial(*r);
  if (auto r = object->GetComponent<host::TrailRenderer>()) lacks |= LacksMaterial(*r);
  // A particle renderer counts only beside a particle system and while enabled; mesh, line and
  // trail renderers are examined even when disabled.
  if (object->GetComponent<host::ParticleSystem>()) {
    if (auto r = object->GetComponent<host::ParticleSystemRenderer>(); r && r->enabled())
      lacks |= LacksMaterial(*r);
  }
  if (lacks) AddOnce(miss_mat_kiton_list, root_name);
}

bool EffectCheckTest::CreateTargetFolder() {
  const std::string folder = Util::GetWritablePath(kFolder);
  if (folder.empty()) return false;
  std::string error;
  return host::Files::Current().CreateDirectories(folder, &error);
}

// Without the target folder neither file is attempted. Otherwise the two writes are independent:
// if the first fails, its error is logged and the second is still tried.
void EffectCheckTest::WriteLogs() {
  if (!CreateTargetFolder()) return;
  std::string error;
  if (host::AtomicWrite(Util::GetWritablePath(kMissMatLog),
                        LogText(miss_mat_kiton_list, kMissMatMarker), &error)) {
    QLog::Log("检测成功，文件生成在effect_check_file/playing_miss_mat_kiton.log！！！");
  } else {
    QLog::LogError("checkMissEffect: {0}", error);
  }
  if (host::AtomicWrite(Util::GetWritablePath(kActiveLog),
                        LogText(active_kiton_list, kActiveMarker), &error)) {
    QLog::Log("检测成功，文件生成在effect_check_file/playing_active_kiton.log！！！");
  } else {
    QLog::LogError("checkMissEffect: {0}", error);
  }
}

}  // namespace orv
