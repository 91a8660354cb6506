// Feeds arbitrary text to the material description reader and applies what it reads to a
// material. Traps when applying fails without its one cause (a texture part without its vector
// part) or without a reason, or succeeds although an attribute has that fault.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/models/material_dates.h"
#include "engine/models/material_manager.h"
#include "host/render/material.h"
#include "host/render/shader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const auto shader = orv::host::Shader::Create("Fuzz/Model");
  const auto d =
      orv::ReadMaterialDates(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!d) return 0;
  bool faulty = false;
  for (const auto& a : d->materialAttributes) {
    if (a.attributeTex && a.attributeTex->Item2 == orv::MaterialAttributeType::TexEnv &&
        !a.attribute) {
      faulty = true;
      break;
    }
  }
  auto material = orv::host::Material::Create(shader);
  std::string why;
  const bool ok = orv::MaterialManager::AnalysisMaterial(d.get(), material.get(), &why);
  if (ok == faulty) std::abort();
  if (!ok && why.empty()) std::abort();
  return 0;
}
