/*
 * Fills the atlas component from JSON text, whether it arrives from an object template or as an
 * OnDeserialize message. Both ways lead to ReadTemplateData, which gathers the new values in
 * locals and assigns them only when all were read. ReadSheet builds the sprite list and reports a
 * wrong type by throwing, which ReadTemplateData turns into a log line and false.
 */
#include "engine/ui/ugui_atlas.h"
#include "host/scene/template_reader.h"

#include <nlohmann/json.hpp>

#include "host/log/host_log.h"
#include "host/loop/time.h"
#include "host/scene/template_assets.h"

namespace orv {

namespace {

using nlohmann::json;

// Gives the fallback for a short list or a non-number: a pivot of [0.2] becomes (0.2, 0.5).
float Num(const json& a, size_t i, float fallback) {
  return a.is_array() && i < a.size() && a[i].is_number() ? a[i].get<float>() : fallback;
}

// Throws json::exception on a field of the wrong type.
std::shared_ptr<UIAtlasSheet> ReadSheet(const json& j) {
  if (!j.is_object()) throw std::invalid_argument("atlasSheet is not an object");
  auto sheet = UIAtlasSheet::Create(j.value("name", std::string()));
  if (auto it = j.find("uiSpriteData"); it != j.end()) {
    if (!it->is_array()) throw std::invalid_argument("uiSpriteData is not a list");
    for (const auto& e : *it) {
      if (!e.is_object()) continue;
      auto d = std::make_shared<UISpriteData>();
      d->sp_name = e.value("sp_name", std::string());
      if (d->sp_name.empty()) continue;
      d->url = e.value("url", std::string());
      // Taken as raw JSON, so a wrong shape falls back number by number in Num, whereas a wrong
      // type in sp_name or url throws.
      const json rect = e.value("rect", json::array());
      const json pivot = e.value("pivot", json::array());
      const json border = e.value("border", json::array());
      d->rect = host::Rect(Num(rect, 0, 0), Num(rect, 1, 0), Num(rect, 2, 0), Num(rect, 3, 0));
      d->pivot = host::Vector2(Num(pivot, 0, 0.5f), Num(pivot, 1, 0.5f));
      d->border =
          host::Vector4(Num(border, 0, 0), Num(border, 1, 0), Num(border, 2, 0), Num(border, 3, 0));
      sheet->ApendSpriteData(std::move(d));
    }
  }
  return sheet;
}

}  // namespace

void UGUIAtlas::RefreshCacheTime() { CacheTime = host::Time::realtimeSinceStartup(); }

bool UGUIAtlas::ReadTemplateData(const std::string& text, std::string* why) {
  // With exceptions turned off, a syntax error gives a discarded value, which the object check
  // below rejects.
  const json j = json::parse(text, nullptr, false);
  try {
    if (!j.is_object()) throw std::invalid_argument("not a JSON object");
    // A missing key keeps the present value; a key of the wrong type throws before anything is
    // assigned.
    std::string name = j.value("m_AtlasName", m_AtlasName);
    std::string path = j.value("m_AtlasPath", m_AtlasPath);
    const float cache = j.value("CacheTime", CacheTime);
    const float release = j.value("releaseTime", releaseTime);
    std::shared_ptr<UIAtlasSheet> sheet = atlasSheet;
    if (auto it = j.find("atlasSheet"); it != j.end()) sheet = ReadSheet(*it);
    std::shared_ptr<host::Texture2D> tex = texture;
    if (auto it = j.find("texture"); it != j.end() && it->is_string())
      tex = host::TemplateAssets::Resolve<host::Texture2D>(it->get<std::string>(), "texture");
    m_AtlasName = std::move(name);
    m_AtlasPath = std::move(path);
    CacheTime = cache;
    releaseTime = release;
    atlasSheet = std::move(sheet);
    texture = std::move(tex);
    return true;
  } catch (const std::exception& e) {
    host::HostLog::LogError(std::string("UGUIAtlas: broken atlas data: ") + e.what());
    if (why) *why = e.what();
    return false;
  }
}

void UGUIAtlas::ReadTemplate(host::TemplateReader& data) {
  for (const char* key : {"m_AtlasName", "m_AtlasPath", "CacheTime", "releaseTime", "texture"})
    data.Raw(key);
  const bool sheet = data.Raw("atlasSheet") != nullptr;
  std::string why;
  if (!ReadTemplateData(data.data().dump(), &why))
    data.Fail(sheet && why.find("sheet") != std::string::npos ? "atlasSheet" : "data", why);
}

// The result tells only that the message was OnDeserialize; it is true for broken data too.
bool UGUIAtlas::OnMessage(std::string_view method, const std::string& arg) {
  if (method != "OnDeserialize") return false;
  ReadTemplateData(arg);
  return true;
}

}  // namespace orv
