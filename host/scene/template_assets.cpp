/*
 * Keeps one process-wide resolver slot that Scope swaps in and out, and turns names in component
 * data into assets by calling whatever sits in it. The other helpers read loosely typed JSON: a
 * value of the wrong kind leaves a default standing instead of throwing.
 */
#include "host/scene/template_assets.h"

#include <string>

#include "host/log/host_log.h"
#include "host/scene/component.h"
#include "host/scene/transform.h"

namespace orv::host {
namespace {

TemplateAssets::Resolver& Current() {
  static TemplateAssets::Resolver r;
  return r;
}

float Entry(const nlohmann::json& a, size_t i, float fallback) {
  return a.is_array() && i < a.size() && a[i].is_number() ? a[i].get<float>() : fallback;
}

}  // namespace

// The old resolver moves into previous_ before the new one replaces it, so scopes must end in
// reverse order of creation; ending an outer one first would put back the wrong resolver.
TemplateAssets::Scope::Scope(Resolver resolver) : previous_(std::move(Current())) {
  Current() = std::move(resolver);
}

TemplateAssets::Scope::~Scope() { Current() = std::move(previous_); }

std::shared_ptr<Object> TemplateAssets::Resolve(std::string_view name, std::string_view kind) {
  if (!Current()) {
    HostLog::LogError("TemplateAssets: " + std::string(kind) + " '" + std::string(name) +
                      "' named outside a bundle");
    return nullptr;
  }
  return Current()(name, kind);
}

nlohmann::json TemplateAssets::ParseData(const std::string& arg, const char* who) {
  // With exceptions switched off, a syntax error yields a discarded value, which the next test
  // catches together with valid JSON of another type, such as a list.
  nlohmann::json j = nlohmann::json::parse(arg, nullptr, false);
  if (j.is_discarded() || !j.is_object()) {
    HostLog::LogError(std::string(who) + ": data is not a JSON object");
    return nlohmann::json::object();
  }
  return j;
}

Vector3 TemplateAssets::ReadVector3(const nlohmann::json& v, Vector3 fallback) {
  return {Entry(v, 0, fallback.x), Entry(v, 1, fallback.y), Entry(v, 2, fallback.z)};
}

void TemplateAssets::Read(const nlohmann::json& data, const char* key, float& out) {
  if (auto it = data.find(key); it != data.end() && it->is_number()) out = it->get<float>();
}

void TemplateAssets::Read(const nlohmann::json& data, const char* key, bool& out) {
  if (auto it = data.find(key); it != data.end() && it->is_boolean()) out = it->get<bool>();
}

void TemplateAssets::Read(const nlohmann::json& data, const char* key, Color& out) {
  auto it = data.find(key);
  if (it == data.end() || !it->is_array()) return;
  // Alpha falls back to 1, not to out.a: [0.5, "x"] read over (0, 0.2, 0.3, 0.4) gives (0.5, 0.2,
  // 0.3, 1).
  out = {Entry(*it, 0, out.r), Entry(*it, 1, out.g), Entry(*it, 2, out.b), Entry(*it, 3, 1.0f)};
}

std::shared_ptr<Transform> TemplateAssets::FindBelowRoot(const Component& component,
                                                         const std::string& path, const char* who,
                                                         const char* what) {
  auto t = component.transform();
  auto root = t ? t->root() : nullptr;
  // A null root passes through as the answer, so a component without a transform ends in the same
  // error as a missing path.
  std::shared_ptr<Transform> found = !root || path.empty() ? root : root->Find(path);
  if (!found)
    HostLog::LogError(std::string(who) + " on '" + component.name() + "': no " + what + " '" +
                      path + "' below the template root");
  return found;
}

}  // namespace orv::host
