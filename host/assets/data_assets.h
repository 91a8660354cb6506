#pragma once
// Engine-defined data assets in bundles: a manifest entry whose type word is registered here is a
// JSON object decoded by the decoder registered for that word. The engine fills the list at
// start-up, one Register per type (the host includes no engine header); a word registered
// nowhere is not a type at all: a bundle naming it is refused like any unknown type, and the
// bundle writer refuses to write it. Decoders run while the bundle builds the asset, so they may
// name other assets of the same bundle through TemplateAssets (a mesh-content template, ...).
//
// Ownership: the registry lives for the process; decoded assets are shared, as every asset.
// Main thread only.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "host/scene/object.h"

namespace orv::host {

// Base of the engine's data assets; the type word is the manifest's.
class DataAsset : public Object {
 public:
  const std::string& typeWord() const { return type_word_; }

 protected:
  DataAsset(std::string name, std::string type_word)
      : Object(std::move(name)), type_word_(std::move(type_word)) {}

 private:
  std::string type_word_;
};

class DataAssets {
 public:
  // Null with `why` filled when the data does not describe a valid asset.
  using Decoder = std::function<std::shared_ptr<DataAsset>(
      const std::string& name, const nlohmann::json& data, std::string* why)>;

  // Registering a word again replaces its decoder. Words of the host's own kinds ("text",
  // "template", ...) and empty words are refused with an error.
  static bool Register(std::string type_word, Decoder decoder);
  static bool Contains(std::string_view type_word);
  static std::vector<std::string> typeWords();
  // Decodes one entry's bytes; null with `why` filled for an unregistered word, bytes that are
  // not a JSON object or a decoder that refuses (or throws).
  static std::shared_ptr<DataAsset> Decode(std::string_view type_word, const std::string& name,
                                           const std::vector<uint8_t>& bytes, std::string* why);
  static void Clear();
};

}  // namespace orv::host
