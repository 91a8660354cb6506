#include "host/scene/template_assets.h"

#include <string>

#include "host/log/host_log.h"

namespace orv::host {
namespace {

TemplateAssets::Resolver& Current() {
  static TemplateAssets::Resolver r;
  return r;
}

}  // namespace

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
  nlohmann::json j = nlohmann::json::parse(arg, nullptr, false);
  if (j.is_discarded() || !j.is_object()) {
    HostLog::LogError(std::string(who) + ": data is not a JSON object");
    return nlohmann::json::object();
  }
  return j;
}

}  // namespace orv::host
