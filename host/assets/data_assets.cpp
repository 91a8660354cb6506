/*
 * Keeps a process-wide list of type words with their decoders and turns an entry's bytes into an
 * asset through the matching one. Decode parses the bytes itself, so a decoder is handed a JSON
 * object, and turns a decoder's exception into a reason.
 */
#include "host/assets/data_assets.h"

#include <algorithm>
#include <exception>

#include "host/assets/asset_types.h"
#include "host/log/host_log.h"

namespace orv::host {
namespace {

struct Entry {
  std::string word;
  DataAssets::Decoder decoder;
};

std::vector<Entry>& Entries() {
  static std::vector<Entry> entries;
  return entries;
}

const Entry* Find(std::string_view word) {
  for (const auto& e : Entries())
    if (e.word == word) return &e;
  return nullptr;
}

}  // namespace

bool DataAssets::Register(std::string type_word, Decoder decoder) {
  // Checked against the built-in words alone: AssetKindFromName would also find registered words
  // and so refuse to replace a decoder.
  if (type_word.empty() || !decoder || AssetKindFromBuiltinName(type_word) != AssetKind::Any) {
    HostLog::LogError("DataAssets: cannot register the type word '" + type_word + "'");
    return false;
  }
  // A replaced word moves to the end of the list, and so of typeWords.
  std::erase_if(Entries(), [&](const Entry& e) { return e.word == type_word; });
  Entries().push_back({std::move(type_word), std::move(decoder)});
  return true;
}

bool DataAssets::Contains(std::string_view type_word) { return Find(type_word) != nullptr; }

std::vector<std::string> DataAssets::typeWords() {
  std::vector<std::string> out;
  for (const auto& e : Entries()) out.push_back(e.word);
  return out;
}

std::shared_ptr<DataAsset> DataAssets::Decode(std::string_view type_word, const std::string& name,
                                              const std::vector<uint8_t>& bytes, std::string* why) {
  // Points into the list, so a decoder must not call Register or Clear while it runs.
  const Entry* e = Find(type_word);
  if (!e) {
    *why = "no decoder for the type '" + std::string(type_word) + "'";
    return nullptr;
  }
  const nlohmann::json j = nlohmann::json::parse(bytes, nullptr, false);
  if (j.is_discarded() || !j.is_object()) {
    *why = "not a JSON object";
    return nullptr;
  }
  try {
    auto asset = e->decoder(name, j, why);
    // Gives the caller a reason to log even when the decoder left none.
    if (!asset && why->empty()) *why = "refused by its decoder";
    return asset;
  } catch (const std::exception& ex) {
    *why = std::string("decoder threw: ") + ex.what();
  } catch (...) {
    *why = "decoder threw";
  }
  return nullptr;
}

void DataAssets::Clear() { Entries().clear(); }

}  // namespace orv::host
