#pragma once
// The world the loader tests share: a stepped host loop, a fresh batch manager, bundles that load
// in one frame, asset paths through Util, and a resource source the test scripts.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/resources/www_loader.h"

namespace orv::test {

// Resources served from files on disk; update checks and downloads are left to the test's source.
class ServedFileSource : public BundleResSource {
 public:
  std::map<std::string, std::string> files;  // lower-cased resource path -> file

  // Exists when its file does; the diagnostics text names the resource.
  LoadInfo GetResLoadInfo(const std::string& path) override;
  std::optional<std::vector<uint8_t>> ReadFileWithVersion(const std::string& path) override;
};

// Resets the loop and the batch manager and installs `source`.
void EnterBundleWorld(std::shared_ptr<BundleResSource> source);
// One frame of the loader tests' driver: the host frame, then the batch manager's late step.
void StepBundleWorld();
// Restores the default source and empties the loop and the batch manager.
void LeaveBundleWorld();

}  // namespace orv::test
