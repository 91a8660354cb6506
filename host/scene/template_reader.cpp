/*
 * Converts the fields of one JSON object to typed values while keeping two records: the keys that
 * were asked for and the first error. The readers fetch their field through Find, which notes the
 * key, then check the whole value before they write to the caller's variable. CheckUnread compares
 * the noted keys with the data, so it has to run after the component has done its reading. A false
 * answer covers both a missing and a bad field; ok() tells them apart.
 */
#include "host/scene/template_reader.h"

#include <cmath>
#include <limits>

#include "host/scene/template_assets.h"
#include "host/scene/transform.h"

namespace orv::host {

TemplateReader::TemplateReader(const nlohmann::json& data, std::string object,
                               std::string component, std::shared_ptr<Transform> root)
    : data_(data.is_object() ? data : nlohmann::json::object()),
      object_(std::move(object)),
      component_(std::move(component)),
      root_(std::move(root)) {
  // Null data counts as a component without settings and is no error; a list or a number is one,
  // and data_ is then an empty object so that later lookups still work.
  if (!data.is_null() && !data.is_object()) Fail("data", "not a JSON object");
}

// Does not mark the key as read: a field that is only tested with Has is still reported by
// CheckUnread.
bool TemplateReader::Has(std::string_view key) const {
  return data_.find(std::string(key)) != data_.end();
}

const nlohmann::json* TemplateReader::Find(std::string_view key) {
  auto it = data_.find(std::string(key));
  if (it == data_.end()) return nullptr;
  // Noted before the caller checks the kind, so a field with a bad value counts as known and fails
  // for its value alone.
  read_.emplace(key);
  return &*it;
}

void TemplateReader::Fail(std::string_view key, const std::string& why) {
  // Later errors are often consequences of the first, so the first message stays. This also lets
  // readers carry on after a failure without checking ok() each time.
  if (!error_.empty()) return;
  error_ = "object '" + object_ + "', component '" + component_ + "', field '" + std::string(key) +
           "': " + why;
}

bool TemplateReader::Read(std::string_view key, bool& out) {
  const auto* v = Find(key);
  if (!v) return false;
  // Fail returns nothing; the comma operator makes the whole expression false, which is what the
  // method returns. The other readers use the same form.
  if (!v->is_boolean()) return Fail(key, "not true or false"), false;
  out = v->get<bool>();
  return true;
}

bool TemplateReader::Read(std::string_view key, int& out) {
  return ReadInt(key, out, std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
}

bool TemplateReader::ReadInt(std::string_view key, int& out, int first, int last) {
  const auto* v = Find(key);
  if (!v) return false;
  // A float without a fraction passes as an integer: 3.0 reads as 3, while 2.5 is refused.
  const bool integral = v->is_number_integer() ||
                        (v->is_number_float() && std::floor(v->get<double>()) == v->get<double>());
  if (!integral) return Fail(key, "not a whole number"), false;
  const double d = v->get<double>();
  // The range is tested on the double, before the cast, because converting a double that does not
  // fit an int is undefined. A double holds every 32-bit int exactly, so the limits themselves
  // compare correctly.
  if (d < first || d > last)
    return Fail(key, "outside " + std::to_string(first) + ".." + std::to_string(last)), false;
  out = static_cast<int>(d);
  return true;
}

bool TemplateReader::Read(std::string_view key, float& out) {
  const auto* v = Find(key);
  if (!v) return false;
  if (!v->is_number() || !std::isfinite(v->get<double>())) return Fail(key, "not a number"), false;
  out = v->get<float>();
  return true;
}

bool TemplateReader::Read(std::string_view key, std::string& out) {
  const auto* v = Find(key);
  if (!v) return false;
  if (!v->is_string()) return Fail(key, "not a text"), false;
  out = v->get<std::string>();
  return true;
}

bool TemplateReader::Read(std::string_view key, std::vector<std::string>& out) {
  const auto* v = Find(key);
  if (!v) return false;
  if (!v->is_array()) return Fail(key, "not a list of texts"), false;
  // Filled apart from `out`, so that a bad element halfway through the list leaves the caller's
  // old list whole.
  std::vector<std::string> list;
  for (const auto& e : *v) {
    if (!e.is_string()) return Fail(key, "not a list of texts"), false;
    list.push_back(e.get<std::string>());
  }
  out = std::move(list);
  return true;
}

bool TemplateReader::Read(std::string_view key, std::vector<float>& out) {
  const auto* v = Find(key);
  if (!v) return false;
  if (!v->is_array()) return Fail(key, "not a list of numbers"), false;
  std::vector<float> list;
  for (const auto& e : *v) {
    if (!e.is_number() || !std::isfinite(e.get<double>()))
      return Fail(key, "not a list of numbers"), false;
    list.push_back(e.get<float>());
  }
  out = std::move(list);
  return true;
}

namespace {

// Each element of `list` as `dims` numbers (a missing third one 0); false when one is not.
bool Points(const nlohmann::json& list, size_t dims, std::vector<Vector3>* out) {
  if (!list.is_array()) return false;
  for (const auto& p : list) {
    if (!p.is_array() || p.size() < 2 || p.size() > dims) return false;
    float f[3] = {0, 0, 0};
    for (size_t i = 0; i < p.size(); ++i) {
      if (!p[i].is_number() || !std::isfinite(p[i].get<double>())) return false;
      f[i] = p[i].get<float>();
    }
    out->emplace_back(f[0], f[1], f[2]);
  }
  return true;
}

}  // namespace

bool TemplateReader::Read(std::string_view key, std::vector<Vector2>& out) {
  const auto* v = Find(key);
  if (!v) return false;
  std::vector<Vector3> points;
  if (!Points(*v, 2, &points)) return Fail(key, "not a list of [x, y]"), false;
  out.clear();
  for (const auto& p : points) out.emplace_back(p.x, p.y);
  return true;
}

bool TemplateReader::Read(std::string_view key, std::vector<Vector3>& out) {
  const auto* v = Find(key);
  if (!v) return false;
  std::vector<Vector3> points;
  if (!Points(*v, 3, &points)) return Fail(key, "not a list of [x, y, z]"), false;
  out = std::move(points);
  return true;
}

// `out` must have room for `max` floats. Entries past the end of the field's list are not written,
// so whatever the caller put there beforehand serves as the default for left-out numbers.
bool TemplateReader::Numbers(std::string_view key, size_t min, size_t max, float* out,
                             const char* what) {
  const auto* v = Find(key);
  if (!v) return false;
  bool good = v->is_array() && v->size() >= min && v->size() <= max;
  // Once `good` is false the && skips the rest, so get is not called on an element that is not a
  // number, where it would throw.
  if (good)
    for (const auto& e : *v) good = good && e.is_number() && std::isfinite(e.get<double>());
  if (!good) return Fail(key, std::string("not ") + what), false;
  for (size_t i = 0; i < v->size(); ++i) out[i] = (*v)[i].get<float>();
  return true;
}

bool TemplateReader::Read(std::string_view key, Vector2& out) {
  float f[2] = {out.x, out.y};
  if (!Numbers(key, 2, 2, f, "[x, y]")) return false;
  out = Vector2(f[0], f[1]);
  return true;
}

bool TemplateReader::Read(std::string_view key, Vector3& out) {
  // Starting from the current value is what keeps z: [1, 2] read over (7, 8, 9) gives (1, 2, 9).
  float f[3] = {out.x, out.y, out.z};
  if (!Numbers(key, 2, 3, f, "[x, y] or [x, y, z]")) return false;
  out = Vector3(f[0], f[1], f[2]);
  return true;
}

bool TemplateReader::Read(std::string_view key, Vector4& out) {
  float f[4] = {out.x, out.y, out.z, out.w};
  if (!Numbers(key, 4, 4, f, "[x, y, z, w]")) return false;
  out = Vector4(f[0], f[1], f[2], f[3]);
  return true;
}

bool TemplateReader::Read(std::string_view key, Rect& out) {
  float f[4] = {out.x, out.y, out.width, out.height};
  if (!Numbers(key, 4, 4, f, "[x, y, width, height]")) return false;
  out = Rect(f[0], f[1], f[2], f[3]);
  return true;
}

bool TemplateReader::Read(std::string_view key, Color& out) {
  // Starts from opaque black and not from `out`, so [1, 0, 0] gives alpha 1 even if the old colour
  // was half transparent.
  float f[4] = {0, 0, 0, 1};
  if (!Numbers(key, 3, 4, f, "a colour [r, g, b, a]")) return false;
  out = Color(f[0], f[1], f[2], f[3]);
  return true;
}

bool TemplateReader::Read(std::string_view key, Color32& out) {
  float f[4] = {0, 0, 0, 255};
  if (!Numbers(key, 3, 4, f, "a colour [r, g, b, a] of 0..255")) return false;
  // Checks the default alpha too, which passes. Beyond this point the casts to uint8_t are exact:
  // [255, 128, 0] becomes (255, 128, 0, 255), while 0.5 or 256 is refused.
  for (float c : f)
    if (c < 0 || c > 255 || std::floor(c) != c)
      return Fail(key, "not a colour [r, g, b, a] of 0..255"), false;
  out = Color32(static_cast<uint8_t>(f[0]), static_cast<uint8_t>(f[1]), static_cast<uint8_t>(f[2]),
                static_cast<uint8_t>(f[3]));
  return true;
}

const nlohmann::json* TemplateReader::Raw(std::string_view key) { return Find(key); }

std::shared_ptr<Object> TemplateReader::ReadAssetObject(std::string_view key,
                                                        std::string_view kind) {
  std::string name;
  // An empty name means no asset was chosen: null without an error, and the field still counts as
  // read.
  if (!Read(key, name) || name.empty()) return nullptr;
  auto asset = TemplateAssets::Resolve(name, kind);
  if (!asset) Fail(key, "the bundle has no " + std::string(kind) + " '" + name + "'");
  return asset;
}

std::shared_ptr<Transform> TemplateReader::FindTransform(std::string_view key,
                                                         const std::string& path) {
  // No error is recorded here, so a caller that must have a target has to test for null itself.
  if (path.empty() || !root_) return nullptr;
  auto found = root_->Find(path);
  if (!found) Fail(key, "no object '" + path + "' below the template root");
  return found;
}

void TemplateReader::CheckUnread() {
  for (const auto& [key, value] : data_.items())
    if (!read_.contains(key)) return Fail(key, "unknown field");
}

void TemplateReader::MarkAllRead() {
  for (const auto& [key, value] : data_.items()) read_.insert(key);
}

}  // namespace orv::host
