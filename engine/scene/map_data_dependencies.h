#pragma once
// The dependencies record of a scene's data: which text asset belongs to which material. A data
// asset of the scenes; no engine code makes or reads one, the game logic looks entries up.
// A plain value; main thread only.

#include <string>
#include <string_view>
#include <vector>

namespace orv {

struct MatDPInfo {
  std::string mat_name;
  std::string textasset_name;
};

class MapDataDependencies {
 public:
  // The first record whose mat_name equals `mat_name` (ordinal), or null.
  const MatDPInfo* Get(std::string_view mat_name) const {
    for (const MatDPInfo& info : matDPInfos) {
      if (info.mat_name == mat_name) return &info;
    }
    return nullptr;
  }
  bool check(std::string_view mat_name) const { return Get(mat_name) != nullptr; }

  std::vector<MatDPInfo> matDPInfos;
};

}  // namespace orv
