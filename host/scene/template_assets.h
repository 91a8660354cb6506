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

#include "host/scene/object.h"

namespace orv::host {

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
};

}  // namespace orv::host
