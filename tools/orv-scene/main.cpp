// orv-scene: writes a scene's data files from JSON descriptions.
//
//   orv-scene map IN.json OUT        a map file: sizes, text grid, records (see map_file_writer.h)
//   orv-scene tree IN.json OUT       an article tree in the binary object-graph format
//   orv-scene placements IN.json OUT the effect placements as protocol buffers
//
// Every error is one line on stderr and exit 1; bad arguments print the usage and exit 2.

#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/resources/file_helper_ex.h"
#include "tools/orv-scene/article_tree_writer.h"
#include "tools/orv-scene/map_file_writer.h"
#include "tools/orv-scene/placement_writer.h"
#include "tools/tool_support/tool_support.h"

namespace {

constexpr const char* kTool = "orv-scene";

int Usage() {
  std::fprintf(stderr,
               "usage: orv-scene map IN.json OUT\n"
               "       orv-scene tree IN.json OUT\n"
               "       orv-scene placements IN.json OUT\n");
  return 2;
}

int Write(const std::string& kind, const std::string& in, const std::string& out) {
  std::string error;
  const auto text = orv::tools::ReadRegularFile(in, &error);
  if (!text) return orv::tools::Fail(kTool, in + ": " + error);
  const auto doc = nlohmann::json::parse(text->begin(), text->end(), nullptr, false);
  if (doc.is_discarded()) return orv::tools::Fail(kTool, in + ": not a JSON document");
  std::vector<uint8_t> bytes;
  if (kind == "map") {
    bytes = orv::tools::WriteMapFile(orv::tools::MapFileSpecFromJson(doc));
  } else if (kind == "tree") {
    bytes = orv::tools::WriteArticleTree(orv::tools::ArticleTreeSpecFromJson(doc));
  } else {
    bytes = orv::tools::WritePlacements(orv::tools::PlacementsFromJson(doc));
  }
  if (!orv::FileHelperEx::WriteFile(bytes, out)) {
    return orv::tools::Fail(kTool, out + ": cannot be written");
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() != 3 || (args[0] != "map" && args[0] != "tree" && args[0] != "placements")) {
    return Usage();
  }
  return orv::tools::RunTool(kTool, [&] { return Write(args[0], args[1], args[2]); });
}
