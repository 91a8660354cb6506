/*
 * Converts pixel rectangles to fractions of a texture size and carries a sprite entry between its
 * semicolon-separated line and UISpriteData. GetMetaDataText and GetSpriteData share one field
 * order, so a change in one has to be made in the other. Bad input is raised as an exception
 * internally, and GetSpriteData turns that into a log entry and null.
 */
#include "engine/ui/ugui_atlas_util.h"

#include <charconv>
#include <cmath>
#include <stdexcept>
#include <string_view>

#include "engine/foundation/string_util.h"
#include "host/log/host_log.h"

namespace orv {

namespace {

// The field as a number; surrounding blanks and line breaks are allowed.
float Parse(std::string_view field) {
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!field.empty() && blank(field.front())) field.remove_prefix(1);
  while (!field.empty() && blank(field.back())) field.remove_suffix(1);
  // std::from_chars accepts a minus sign but no leading plus, so a plus is dropped here.
  if (!field.empty() && field.front() == '+') field.remove_prefix(1);
  float v = 0;
  auto [end, ec] = std::from_chars(field.data(), field.data() + field.size(), v);
  // The end check refuses trailing text, as in "12px", and isfinite refuses "inf" and "nan", which
  // from_chars would accept.
  if (ec != std::errc() || end != field.data() + field.size() || !std::isfinite(v))
    throw std::invalid_argument("Input string was not in a correct format: '" + std::string(field) +
                                "'");
  return v;
}

}  // namespace

host::Rect UGUIAtlasUtil::ConvertToTexCoords(const host::Rect& rect, int width, int height) {
  if (width == 0 || height == 0) return rect;
  const auto w = static_cast<float>(width);
  const auto h = static_cast<float>(height);
  // For example, (64, 32, 128, 64) in a 256 by 128 texture gives (0.25, 0.25, 0.5, 0.5).
  return {rect.x / w, rect.y / h, rect.width / w, rect.height / h};
}

std::string UGUIAtlasUtil::GetMetaDataText(const UISpriteData& d) {
  // The name goes out unescaped, so it must not contain ';', which would shift the fields on
  // reading.
  std::string line = d.sp_name;
  for (float v : {d.rect.x, d.rect.y, d.rect.width, d.rect.height, d.border.x, d.border.y,
                  d.border.z, d.border.w, d.pivot.x, d.pivot.y}) {
    line += ';';
    line += StringUtil::FloatText(v);
  }
  line += '\n';
  return line;
}

std::shared_ptr<UISpriteData> UGUIAtlasUtil::GetSpriteData(const std::string& data) {
  try {
    std::vector<std::string_view> fields;
    std::string_view rest(data);
    for (size_t at = rest.find(';'); at != std::string_view::npos; at = rest.find(';')) {
      fields.push_back(rest.substr(0, at));
      rest.remove_prefix(at + 1);
    }
    fields.push_back(rest);
    // Fields after the eleventh are ignored.
    if (fields.size() < 11) throw std::out_of_range("Index was outside the bounds of the array.");
    float n[10];
    for (int i = 0; i < 10; ++i) n[i] = Parse(fields[static_cast<size_t>(i) + 1]);
    auto d = std::make_shared<UISpriteData>();
    d->sp_name = std::string(fields[0]);
    d->rect = host::Rect(n[0], n[1], n[2], n[3]);
    d->border = host::Vector4(n[4], n[5], n[6], n[7]);
    d->pivot = host::Vector2(n[8], n[9]);
    return d;
  } catch (const std::exception& e) {
    host::HostLog::LogError(std::string("尚未解析的图集数据 or exception: ") + e.what());
    return nullptr;
  }
}

}  // namespace orv
