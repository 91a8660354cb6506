// orv-bundle: builds one bundle file from a folder and a manifest.
//
//   orv-bundle <folder> <out.assetpk> [--manifest <file>]
//
// The manifest (default: <folder>/manifest.json) lists the assets in order, the first being the
// main one: {"assets": [{"name": "hero", "type": "template", "file": "hero.json"}, ...]}. Each
// file is read from the folder; a file path that leaves the folder is refused.
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "host/assets/bundle_writer.h"

namespace {

int Usage() {
  std::cerr << "usage: orv-bundle <folder> <out.assetpk> [--manifest <file>]\n";
  return 2;
}

bool ReadAll(const std::filesystem::path& p, std::vector<uint8_t>* out) {
  std::ifstream in(p, std::ios::binary);
  if (!in) return false;
  out->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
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
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path folder = fs::weakly_canonical(positional[0], ec);
  if (manifest_path.empty()) manifest_path = (folder / "manifest.json").string();

  std::vector<uint8_t> manifest_bytes;
  if (!ReadAll(manifest_path, &manifest_bytes)) {
    std::cerr << "orv-bundle: cannot read " << manifest_path << "\n";
    return 1;
  }
  nlohmann::json doc = nlohmann::json::parse(manifest_bytes, nullptr, false);
  const nlohmann::json* list = &doc;
  if (doc.is_object() && doc.contains("assets")) list = &doc["assets"];
  if (!list->is_array()) {
    std::cerr << "orv-bundle: " << manifest_path << " holds no asset list\n";
    return 1;
  }
  std::vector<orv::host::BundleAssetSource> assets;
  for (const auto& item : *list) {
    if (!item.is_object()) {
      std::cerr << "orv-bundle: an asset entry is not an object\n";
      return 1;
    }
    orv::host::BundleAssetSource a;
    a.name = item.value("name", std::string());
    a.type = item.value("type", std::string());
    a.file = item.value("file", std::string());
    const fs::path src = fs::weakly_canonical(folder / a.file, ec);
    auto rel = src.lexically_relative(folder);
    if (a.file.empty() || rel.empty() || *rel.begin() == "..") {
      std::cerr << "orv-bundle: file '" << a.file << "' is outside " << folder << "\n";
      return 1;
    }
    if (!ReadAll(src, &a.bytes)) {
      std::cerr << "orv-bundle: cannot read " << src << "\n";
      return 1;
    }
    assets.push_back(std::move(a));
  }
  std::string error;
  if (!orv::host::WriteBundle(positional[1], assets, &error)) {
    std::cerr << "orv-bundle: " << error << "\n";
    return 1;
  }
  return 0;
}
