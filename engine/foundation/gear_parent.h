#pragma once
// Base component of scene mechanisms: reads listed fields of a subclass into maps for saving and
// sets properties by name through registered setters. Subclasses make their fields findable by
// name with the Expose* calls (the base looks fields up by name on the actual object). Main thread.

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/foundation/simple_vecto3.h"
#include "host/math/vector3.h"
#include "host/scene/component.h"

namespace orv {

class GearParent : public host::Component {
 public:
  GearParent();

  std::string gearType;
  bool triggleEnable = false;
  int ID = 0;

  virtual void Init() {}
  // The names of the subclass's fields of each kind to save; none in the base.
  virtual std::optional<std::vector<std::string>> GetNeedSaveFloatProp() { return std::nullopt; }
  virtual std::optional<std::vector<std::string>> GetNeedSaveIntProp() { return std::nullopt; }
  virtual std::optional<std::vector<std::string>> GetNeedSaveBoolProp() { return std::nullopt; }
  virtual std::optional<std::vector<std::string>> GetNeedSaveVector3Prop() { return std::nullopt; }

  std::map<std::string, double> GetNeedSaveFloatDic();
  std::map<std::string, int> GetNeedSaveIntDic();
  std::map<std::string, bool> GetNeedSaveBoolDic();
  std::map<std::string, SimpleVecto3> GetNeedSaveVector3Dic();

  // A second setter under the same key is ignored (the first stays).
  void RegisterFloatPropFun(const std::string& key, std::function<void(float)> setter);
  void RegisterIntPropFun(const std::string& key, std::function<void(int)> setter);
  void RegisterBoolPropFun(const std::string& key, std::function<void(bool)> setter);
  void RegisterVector3PropFun(const std::string& key, std::function<void(host::Vector3)> setter);

  void SetFloatPropValue(const std::string& prop, float value);
  void SetIntPropValue(const std::string& prop, int value);
  void SetBoolPropValue(const std::string& prop, bool value);
  void SetVector3PropValue(const std::string& prop, const host::Vector3& value);

  void Start() override;

 protected:
  // Public fields of the subclass, by name (the reflection the save maps read).
  void ExposeFloat(const std::string& name, float* field) { float_fields_[name] = field; }
  void ExposeInt(const std::string& name, int* field) { int_fields_[name] = field; }
  void ExposeBool(const std::string& name, bool* field) { bool_fields_[name] = field; }
  void ExposeVector3(const std::string& name, host::Vector3* field) { vec_fields_[name] = field; }

 private:
  std::map<std::string, std::function<void(float)>> setFloatFunDict;
  std::map<std::string, std::function<void(int)>> setIntFunDict;
  std::map<std::string, std::function<void(bool)>> setBoolFunDict;
  std::map<std::string, std::function<void(host::Vector3)>> setVector3FunDict;
  std::map<std::string, float*> float_fields_;
  std::map<std::string, int*> int_fields_;
  std::map<std::string, bool*> bool_fields_;
  std::map<std::string, host::Vector3*> vec_fields_;
};

}  // namespace orv
