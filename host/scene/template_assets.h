#pragma once
// While a bundle builds an object template, the components it adds may name other assets of that
// bundle in their data (a mesh, materials). They resolve those names here, by name and by the
// manifest's kind word ("mesh", "material"); the bundle installs the resolver for the build. A
// name the bundle lacks, or of another kind, is logged as an error by the resolver and answers
// null: the component leaves that slot empty. Outside a build every name answers null (logged).
//
// Main thread only.
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "host/math/color.h"
#include "host/math/vector3.h"
#include "host/scene/object.h"

namespace orv::host {

class Component;
class Transform;

class TemplateAssets {
 public:
  using Resolver =
      std::function<std::shared_ptr<Object>(std::string_view name, std::string_view kind)>;

  // Installs a resolver for its lifetime; scopes nest (the innermost answers).
  class Scope {
   public:
    explicit Scope(Resolver resolver);
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

   private:
    Resolver previous_;
  };

  static std::shared_ptr<Object> Resolve(std::string_view name, std::string_view kind);
  // A component's template data (the text of "OnDeserialize") as a JSON object; anything else
  // logs "<who>: data is not a JSON object" and answers an empty object.
  static nlohmann::json ParseData(const std::string& arg, const char* who);
  template <typename T>
  static std::shared_ptr<T> Resolve(std::string_view name, std::string_view kind) {
    return std::dynamic_pointer_cast<T>(Resolve(name, kind));
  }

  // Values in component data. A vector is [x, y, z]: an entry that is missing or not a number
  // keeps the fallback's.
  static Vector3 ReadVector3(const nlohmann::json& value, Vector3 fallback = {});
  // `out` = data[key] when it is there and of the right kind (a number, a boolean, a colour
  // [r, g, b, a] with alpha 1 when left out and r, g, b kept where not numbers); else kept.
  static void Read(const nlohmann::json& data, const char* key, float& out);
  static void Read(const nlohmann::json& data, const char* key, bool& out);
  static void Read(const nlohmann::json& data, const char* key, Color& out);
  // The transform at `path` (names joined by "/") below the root of the template `component`
  // sits in; an empty path is the root itself. Null, logged as an error, when the
  // template has none there ("<who> on '<object>': no <what> '<path>' below the template root").
  // Call it once the template is built ("OnTemplateBuilt").
  static std::shared_ptr<Transform> FindBelowRoot(const Component& component,
                                                  const std::string& path, const char* who,
                                                  const char* what = "transform");
};

}  // namespace orv::host
