// orv-bundle: builds one bundle file from a folder and a manifest.
//
//   orv-bundle <folder> <out.assetpk> [--manifest <file>]
//
// The manifest (default: <folder>/manifest.json) lists the assets in order, the first being the
// main one: {"assets": [{"name": "hero", "type": "template", "file": "hero.json"}, ...]}. Each
// file is read from the folder; a file path that leaves the folder is refused. Every error is one
// line on stderr and exit 1 ("invalid JSON at line N", "asset 2: missing 'file'"); bad arguments
// print the usage and exit 2. Clips are decoded on the way in: a clip the host could not read
// (a curve without keys, a key out of order) is an error.
//
// Object templates and scenes are built once from the written bundle with the engine's component
// types, so that every component reads its settings as the engine will: an unknown field or a
// value of the wrong kind is refused with one line naming the object, the component and the
// field, and no bundle is left behind. A component type the engine does not know (one of a test
// program) is left for its program to read.
#include <algorithm>
#include <filesystem>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/models/mesh_holder.h"
#include "engine/models/model_component_types.h"
#include "engine/models/model_effect_component_types.h"
#include "engine/ui/ui_widget_types.h"
#include "engine/ui_lists/list_component_types.h"
#include "host/anim/animation_clip.h"
#include "host/assets/asset_bundle.h"
#include "host/assets/bundle_writer.h"
#include "host/log/host_log.h"
#include "host/physics/world_component_types.h"
#include "host/ui/ui_component_types.h"
#include "tools/tool_support/tool_support.h"

namespace {

int Usage() {
  std::cerr << "usage: orv-bundle <folder> <out.assetpk> [--manifest <file>]\n";
  return 2;
}

constexpr const char* kTool = "orv-bundle";

struct ToolError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

std::vector<uint8_t> ReadInput(const std::filesystem::path& p) {
  std::string error;
  auto bytes = orv::tools::ReadRegularFile(p, &error);
  if (!bytes) throw ToolError(error);
  return std::move(*bytes);
}

nlohmann::json ParseManifest(const std::string& path, const std::vector<uint8_t>& bytes) {
  try {
    return nlohmann::json::parse(bytes);
  } catch (const nlohmann::json::parse_error& e) {
    const size_t at = std::min<size_t>(e.byte == 0 ? 0 : e.byte - 1, bytes.size());
    const long line = 1 + std::count(bytes.begin(), bytes.begin() + static_cast<long>(at), '\n');
    throw ToolError(path + ": invalid JSON at line " + std::to_string(line));
  }
}

// The string member `key` of an asset entry; `required` ones must be there.
std::string Member(const nlohmann::json& item, const char* key, size_t index, bool required) {
  const std::string where = "asset " + std::to_string(index + 1) + ": ";
  auto it = item.find(key);
  if (it == item.end()) {
    if (required) throw ToolError(where + "missing '" + key + "'");
    return {};
  }
  if (!it->is_string()) throw ToolError(where + "'" + key + "' is not a string");
  return it->get<std::string>();
}

void RegisterComponentTypes() {
  orv::host::RegisterUIComponentTypes();
  orv::host::RegisterWorldComponentTypes();
  orv::RegisterUIWidgetTypes();
  orv::RegisterListComponentTypes();
  orv::RegisterEffectComponentTypes();
  orv::RegisterModelComponentTypes();
}

// Builds each template and scene of the written bundle; throws the first refusal.
void CheckTemplates(const std::string& path,
                    const std::vector<orv::host::BundleAssetSource>& assets) {
  using orv::host::HostLog;
  std::vector<std::string> errors;
  const int id = HostLog::Subscribe([&](std::string_view text, std::string_view, auto type) {
    if (type == orv::host::LogType::Error) errors.emplace_back(text);
  });
  std::string refusal;
  if (auto bundle = orv::host::AssetBundle::LoadFromFile(path)) {
    for (size_t i = 0; i < assets.size() && refusal.empty(); ++i) {
      if (assets[i].type != "template" && assets[i].type != "scene") continue;
      errors.clear();
      auto asset = bundle->LoadAsset(assets[i].name);
      const std::string where = "asset " + std::to_string(i + 1) + " '" + assets[i].name + "': ";
      if (!asset) {
        // The decoder's line: "AssetBundle: asset '<name>' of <bundle>: <why>".
        const std::string head = "AssetBundle: asset '" + assets[i].name + "' of ";
        std::string why = "not built";
        for (const auto& e : errors)
          if (e.starts_with(head) && e.find(": ", head.size()) != std::string::npos)
            why = e.substr(e.find(": ", head.size()) + 2);
        refusal = where + why;
      }
    }
    bundle->Unload(true);
  } else {
    refusal = path + ": the written bundle does not open";
  }
  HostLog::Unsubscribe(id);
  if (!refusal.empty()) {
    std::error_code ec;
    std::filesystem::remove(path, ec);
    throw ToolError(refusal);
  }
}

// A clip (its curves, keys and events) is checked as the host will read it, so that a broken
// one fails here rather than at load.
void CheckClip(const orv::host::BundleAssetSource& a, size_t index) {
  if (a.type != "clip") return;
  std::string why;
  if (!orv::host::AnimationClip::Decode(a.name, a.bytes, &why))
    throw ToolError("asset " + std::to_string(index + 1) + ": clip '" + a.name + "': " + why);
}

int Bundle(const std::vector<std::string>& positional, std::string manifest_path) {
  namespace fs = std::filesystem;
  std::error_code ec;
  if (!fs::is_directory(positional[0], ec)) {
    throw ToolError("folder " + positional[0] + " not found");
  }
  const fs::path folder = fs::weakly_canonical(positional[0], ec);
  if (manifest_path.empty()) manifest_path = (folder / "manifest.json").string();

  const nlohmann::json doc = ParseManifest(manifest_path, ReadInput(manifest_path));
  const nlohmann::json* list = &doc;
  if (doc.is_object() && doc.contains("assets")) list = &doc["assets"];
  if (!list->is_array()) throw ToolError(manifest_path + " holds no asset list");
  std::vector<orv::host::BundleAssetSource> assets;
  for (size_t i = 0; i < list->size(); ++i) {
    const nlohmann::json& item = (*list)[i];
    if (!item.is_object()) throw ToolError("asset " + std::to_string(i + 1) + " is not an object");
    orv::host::BundleAssetSource a;
    a.name = Member(item, "name", i, true);
    a.type = Member(item, "type", i, false);
    a.file = Member(item, "file", i, true);
    const fs::path src = fs::weakly_canonical(folder / a.file, ec);
    auto rel = src.lexically_relative(folder);
    if (a.file.empty() || rel.empty() || *rel.begin() == "..") {
      throw ToolError("file '" + a.file + "' is outside " + folder.string());
    }
    a.bytes = ReadInput(src);
    CheckClip(a, i);
    assets.push_back(std::move(a));
  }
  std::string error;
  if (!orv::host::WriteBundle(positional[1], assets, &error)) throw ToolError(error);
  CheckTemplates(positional[1], assets);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  std::string manifest_path;
  std::vector<std::string> positional;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--manifest" && i + 1 < args.size()) {
      manifest_path = args[++i];
    } else {
      positional.push_back(args[i]);
    }
  }
  if (positional.size() != 2) return Usage();
  // The engine's data-asset kinds, so that mesh bundles ("meshholder") can be written.
  orv::MeshHolder::RegisterDecoder();
  RegisterComponentTypes();
  // The tool reports its own one-line errors; the host's log lines stay off the console.
  orv::host::HostLog::SetConsoleEnabled(false);
  return orv::tools::RunTool(kTool, [&] { return Bundle(positional, manifest_path); });
}
