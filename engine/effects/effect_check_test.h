#pragma once
// EffectCheckTest: a developer's checker of the packaged effect bundles. checkMissEffect lists
// every effect bundle of the package ("<name>_kiton.assetpk", and the older "<name>.kiton.assetpk")
// and then, driven by the effect manager's frame pass, creates them one after another as scene
// effects under one container object, each after the previous one's success callback. Each
// effect is inspected when it arrives: a part switched off, or a renderer without a material,
// with the error shader or without its main texture, puts the effect's object name on a list;
// effects with a material fault stay under the container for a look, the others are destroyed.
// When all are done the two lists are written, one name a line, to
// "effect_check_file/playing_miss_mat_kiton.log" and ".../playing_active_kiton.log" under the
// writable root.
//
// Nothing in the engine starts a check: Lua calls checkMissEffect. Single instance; main thread.
#include <memory>
#include <string>
#include <vector>

#include "engine/foundation/singleton.h"

namespace orv {

namespace host {
class SceneObject;
}
class SceneFx;

class EffectCheckTest : public Singleton<EffectCheckTest> {
 public:
  static constexpr const char* kFolder = "effect_check_file";
  static constexpr const char* kMissMatLog = "effect_check_file/playing_miss_mat_kiton.log";
  static constexpr const char* kActiveLog = "effect_check_file/playing_active_kiton.log";

  static inline std::vector<std::string> miss_mat_kiton_list;
  static inline std::vector<std::string> active_kiton_list;
  static inline std::vector<std::string> file_list;
  // The effect manager runs OnUpdate each frame while this is set.
  static inline bool mIsUpdate = false;

  bool mIsCreateSucc = false;
  std::shared_ptr<host::SceneObject> obj;

  void checkMissEffect();
  void OnUpdate();
  void FXCreateSuccess(const std::shared_ptr<SceneFx>& fx);
  // The folder under the writable root; false on any failure.
  bool CreateTargetFolder();

  // The packaged effect folder the check lists.
  static std::string EffectFolder();
  // The effect name of a bundle file relative to the effect folder ("fx/fire" for
  // "fx/fire_kiton.assetpk" or "fx/fire.kiton.assetpk"); empty for any other file.
  static std::string EffectNameOf(std::string relative_path);

 private:
  // The object's state and renderers, then its children's, recorded under the root's name.
  void Inspect(const std::shared_ptr<host::SceneObject>& object, const std::string& root_name);
  void InspectRenderers(const std::shared_ptr<host::SceneObject>& object,
                        const std::string& root_name);
  void WriteLogs();
};

}  // namespace orv
