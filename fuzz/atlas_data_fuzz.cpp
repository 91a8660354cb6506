// The atlas data readers over arbitrary bytes. First byte even: the rest is a sprite line for
// UGUIAtlasUtil::GetSpriteData; a line that reads must write back (GetMetaDataText) to a line
// that reads as the same entry. First byte odd: the rest is an atlas template's UGUIAtlas data;
// data that reads must leave a sheet whose every name is found again as its own first entry and
// whose sprites are made or refused without harm. Traps on a disagreement.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "engine/ui/ugui_atlas.h"
#include "engine/ui/ugui_atlas_util.h"
#include "fuzz/fuzz_support.h"
#include "host/scene/scene_object.h"

namespace {

using namespace orv;

bool Same(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

void Line(const std::string& text) {
  auto d = UGUIAtlasUtil::GetSpriteData(text);
  if (!d) return;
  auto back = UGUIAtlasUtil::GetSpriteData(UGUIAtlasUtil::GetMetaDataText(*d));
  if (!back || back->sp_name != d->sp_name) std::abort();
  const float a[] = {d->rect.x,   d->rect.y,   d->rect.width, d->rect.height, d->border.x,
                     d->border.y, d->border.z, d->border.w,   d->pivot.x,     d->pivot.y};
  const float b[] = {back->rect.x,   back->rect.y,   back->rect.width, back->rect.height,
                     back->border.x, back->border.y, back->border.z,   back->border.w,
                     back->pivot.x,  back->pivot.y};
  for (int i = 0; i < 10; ++i)
    if (!Same(a[i], b[i])) std::abort();
}

void Template(const std::string& text) {
  static const auto texture = host::Texture2D::Create(64, 64);
  auto go = host::SceneObject::CreateTemplate("atlas");
  auto atlas = go->AddComponent<UGUIAtlas>();
  if (!atlas->ReadTemplateData(text) || !atlas->atlasSheet) return;
  atlas->texture = texture;
  const auto& sprites = atlas->atlasSheet->uiSpriteData();
  for (size_t i = 0; i < sprites.size(); ++i) {
    const auto& d = sprites[i];
    if (!d || d->sp_name.empty() || atlas->GetSpriteData(d->sp_name) != d) std::abort();
    if (auto s = atlas->GetSprite(d->sp_name); s && s->name() != d->sp_name) std::abort();
  }
  if (atlas->GetListOfSprites().size != static_cast<int>(sprites.size())) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return orv::fuzz::TextByFirstByte(data, size, Line, Template);
}
