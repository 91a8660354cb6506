#pragma once
// A typed view of one component's settings in an object template (its "data" object), handed to
// Component::ReadTemplate once, while the object is built from the template. Each Read looks up
// one field: a missing field leaves the value as it is and answers false; a field of the wrong
// kind records an error naming the object, the component and the field, and leaves the value.
// The builder refuses the whole template on the first error, and on any field that no reader
// asked for (an unknown field), so a template never loads half set.
//
// References to other objects of the template are paths below its root (names joined by "/",
// empty for the root itself); a component reads them as text in ReadTemplate and resolves them
// in LinkTemplate, once the whole tree is there, through FindTransform.
//
// Main thread only; lives for one template build.
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "host/math/color.h"
#include "host/math/color32.h"
#include "host/math/rect.h"
#include "host/math/vector2.h"
#include "host/math/vector3.h"
#include "host/math/vector4.h"

namespace orv::host {

class Object;
class Transform;

class TemplateReader {
 public:
  // `object` is the object's path from the template root, `component` the registered type name.
  TemplateReader(const nlohmann::json& data, std::string object, std::string component,
                 std::shared_ptr<Transform> root = nullptr);

  const std::string& object() const { return object_; }
  const std::string& component() const { return component_; }
  bool Has(std::string_view key) const;

  bool Read(std::string_view key, bool& out);
  bool Read(std::string_view key, int& out);
  bool Read(std::string_view key, float& out);
  bool Read(std::string_view key, std::string& out);
  bool Read(std::string_view key, std::vector<std::string>& out);
  bool Read(std::string_view key, std::vector<float>& out);
  // A list of points, each [x, y] or [x, y, z].
  bool Read(std::string_view key, std::vector<Vector2>& out);
  bool Read(std::string_view key, std::vector<Vector3>& out);
  // [x, y], [x, y, z] (a 2-element list keeps z), [x, y, z, w].
  bool Read(std::string_view key, Vector2& out);
  bool Read(std::string_view key, Vector3& out);
  bool Read(std::string_view key, Vector4& out);
  // [x, y, width, height].
  bool Read(std::string_view key, Rect& out);
  // A colour: [r, g, b] or [r, g, b, a] of numbers 0..1 (alpha 1 when left out).
  bool Read(std::string_view key, Color& out);
  // A 32-bit colour: [r, g, b] or [r, g, b, a] of integers 0..255 (alpha 255 when left out).
  bool Read(std::string_view key, Color32& out);
  // An integer in first..last stored as the enum.
  template <typename E>
  bool ReadEnum(std::string_view key, E& out, int first, int last) {
    int v = static_cast<int>(out);
    if (!ReadInt(key, v, first, last)) return false;
    out = static_cast<E>(v);
    return true;
  }
  // An integer within first..last.
  bool ReadInt(std::string_view key, int& out, int first, int last);
  // The raw value of a structured field (a list of records); marks it read. Null when missing.
  const nlohmann::json* Raw(std::string_view key);

  // An asset of the template's bundle by the name in field `key`, of the manifest kind word;
  // null when the field is missing. A name the bundle lacks is an error of that field.
  template <typename T>
  std::shared_ptr<T> ReadAsset(std::string_view key, std::string_view kind) {
    return std::dynamic_pointer_cast<T>(ReadAssetObject(key, kind));
  }

  // The transform at `path` below the template root (LinkTemplate only); a path the template
  // lacks is an error of field `key`, and the answer is null. An empty path answers null.
  std::shared_ptr<Transform> FindTransform(std::string_view key, const std::string& path);

  // An error of field `key` ("<why>"); the first one is kept.
  void Fail(std::string_view key, const std::string& why);
  // Every field that was not read is an unknown field.
  void CheckUnread();
  // Marks every field read (readers that take the data whole).
  void MarkAllRead();

  bool ok() const { return error_.empty(); }
  // "object '<path>', component '<type>', field '<key>': <why>".
  const std::string& error() const { return error_; }
  const nlohmann::json& data() const { return data_; }
  void SetRoot(std::shared_ptr<Transform> root) { root_ = std::move(root); }

 private:
  const nlohmann::json* Find(std::string_view key);
  std::shared_ptr<Object> ReadAssetObject(std::string_view key, std::string_view kind);
  bool Numbers(std::string_view key, size_t min, size_t max, float* out, const char* what);

  nlohmann::json data_;
  std::string object_;
  std::string component_;
  std::shared_ptr<Transform> root_;
  std::set<std::string, std::less<>> read_;
  std::string error_;
};

}  // namespace orv::host
