/*
 * Copies named fields of a scene component into maps for saving and writes properties back by
 * name. Saving asks the subclass for its list of names and reads each through the pointer exposed
 * under that name; setting calls the function registered for the property. The two sides use
 * separate maps, so an exposed field cannot be set by name until a setter is registered for it
 * too.
 */
#include "engine/foundation/gear_parent.h"

#include "engine/log/q_log.h"

namespace orv {
namespace {

// No list of names gives an empty map, and a listed name without an exposed field is skipped
// silently. The pointers are followed at call time, so the result holds current values and the
// fields must still exist.
template <typename Out, typename Field, typename Convert>
std::map<std::string, Out> Collect(const std::optional<std::vector<std::string>>& names,
                                   const std::map<std::string, Field*>& fields, Convert convert) {
  std::map<std::string, Out> out;
  if (!names) return out;
  for (const auto& name : *names) {
    auto it = fields.find(name);
    if (it != fields.end()) out.emplace(name, convert(*it->second));
  }
  return out;
}

template <typename F, typename V>
void SetProp(const std::map<std::string, F>& dict, const std::string& prop, const V& value,
             const char* message) {
  auto it = dict.find(prop);
  // An empty std::function counts as missing, since calling it would throw. It still occupies its
  // key, so a later registration under that name is ignored.
  if (it == dict.end() || !it->second) {
    QLog::LogWarning(message, prop);
    return;
  }
  it->second(value);
}

}  // namespace

// Init runs at creation; a subclass's own Init override runs only once its constructor is done,
// so subclasses call their set-up from their constructor as well.
GearParent::GearParent() { Init(); }

// Overwrites all three public fields, so an ID or gearType assigned before Start is lost unless an
// override keeps it.
void GearParent::Start() {
  triggleEnable = true;
  ID = 0;
  gearType = "GearParent";
}

std::map<std::string, double> GearParent::GetNeedSaveFloatDic() {
  return Collect<double>(GetNeedSaveFloatProp(), float_fields_,
                         [](float f) { return static_cast<double>(f); });
}
std::map<std::string, int> GearParent::GetNeedSaveIntDic() {
  return Collect<int>(GetNeedSaveIntProp(), int_fields_, [](int i) { return i; });
}
std::map<std::string, bool> GearParent::GetNeedSaveBoolDic() {
  return Collect<bool>(GetNeedSaveBoolProp(), bool_fields_, [](bool b) { return b; });
}
std::map<std::string, SimpleVecto3> GearParent::GetNeedSaveVector3Dic() {
  return Collect<SimpleVecto3>(GetNeedSaveVector3Prop(), vec_fields_,
                               [](const host::Vector3& v) { return SimpleVecto3(v.x, v.y, v.z); });
}

void GearParent::RegisterFloatPropFun(const std::string& key, std::function<void(float)> setter) {
  setFloatFunDict.emplace(key, std::move(setter));
}
void GearParent::RegisterIntPropFun(const std::string& key, std::function<void(int)> setter) {
  setIntFunDict.emplace(key, std::move(setter));
}
void GearParent::RegisterBoolPropFun(const std::string& key, std::function<void(bool)> setter) {
  setBoolFunDict.emplace(key, std::move(setter));
}
void GearParent::RegisterVector3PropFun(const std::string& key,
                                        std::function<void(host::Vector3)> setter) {
  setVector3FunDict.emplace(key, std::move(setter));
}

void GearParent::SetFloatPropValue(const std::string& prop, float value) {
  SetProp(setFloatFunDict, prop, value, "SetFloatPropValue: No such prop in class, prop = {0} !");
}
void GearParent::SetIntPropValue(const std::string& prop, int value) {
  SetProp(setIntFunDict, prop, value, "SetIntPropValue: No such prop in class, prop = {0} !");
}
void GearParent::SetBoolPropValue(const std::string& prop, bool value) {
  SetProp(setBoolFunDict, prop, value, "SetBoolPropValue: No such prop in class, prop = {0} !");
}
void GearParent::SetVector3PropValue(const std::string& prop, const host::Vector3& value) {
  SetProp(setVector3FunDict, prop, value,
          "SetVector3PropValue: No such prop in class, prop = {0} !");
}

}  // namespace orv
