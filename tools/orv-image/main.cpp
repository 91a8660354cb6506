// orv-image: writes a picture of one colour as PNG.
//
//   orv-image OUT.png WIDTH HEIGHT R G B [A]
//
// Sizes are 1 to 4096 pixels, channels 0 to 255 (alpha 255 when left out). Every error is one
// line on stderr and exit 1; bad arguments print the usage and exit 2.
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/image/image_codec.h"
#include "tools/tool_support/tool_support.h"

namespace {

constexpr const char* kTool = "orv-image";

int Usage() {
  std::fprintf(stderr, "usage: orv-image OUT.png WIDTH HEIGHT R G B [A]\n");
  return 2;
}

// The whole argument as a number in [low, high]; throws with the argument's role otherwise.
int Number(const std::string& text, int low, int high, const char* what) {
  int value = 0;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (ec != std::errc() || ptr != end || value < low || value > high) {
    throw std::runtime_error(std::string(what) + " '" + text + "' is not a number from " +
                             std::to_string(low) + " to " + std::to_string(high));
  }
  return value;
}

int Write(const std::vector<std::string>& args) {
  orv::host::image::Image image;
  image.width = Number(args[1], 1, 4096, "width");
  image.height = Number(args[2], 1, 4096, "height");
  uint8_t rgba[4] = {0, 0, 0, 255};
  const char* names[] = {"red", "green", "blue", "alpha"};
  for (size_t i = 3; i < args.size(); ++i) {
    rgba[i - 3] = static_cast<uint8_t>(Number(args[i], 0, 255, names[i - 3]));
  }
  image.rgba.resize(static_cast<size_t>(image.width) * image.height * 4);
  for (size_t i = 0; i < image.rgba.size(); ++i) image.rgba[i] = rgba[i % 4];
  const std::string png = orv::host::image::EncodePng(image);
  if (png.empty()) throw std::runtime_error("the picture could not be encoded");
  std::ofstream out(args[0], std::ios::binary | std::ios::trunc);
  if (!out.write(png.data(), static_cast<std::streamsize>(png.size())) || !out.flush()) {
    throw std::runtime_error("cannot write " + args[0]);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() != 6 && args.size() != 7) return Usage();
  return orv::tools::RunTool(kTool, [&] { return Write(args); });
}
