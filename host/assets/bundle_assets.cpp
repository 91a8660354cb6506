// Decoding of one bundle entry into its asset. The described types are JSON:
//   sprite    {"texture": "<texture asset>", "rect": [x, y, w, h], "pivot": [x, y]}
//   shader    {"name": "K7/Default", "supported": true, "maximumLOD": 300}
//   material  {"shader": "<shader name>", "renderQueue": 2000, "keywords": ["A"],
//              "floats": {"_Cutoff": 0.5}, "colors": {"_Color": [r, g, b, a]},
//              "vectors": {"_V": [x, y, z, w]}, "textures": {"_MainTex": "<texture asset>"}}
//   audio     {"length": 1.5, "frequency": 44100, "channels": 2}
//   video     {"width": 1280, "height": 720, "length": 12.5} (sizes 1..16384, length 0 or more)
//   mesh      {"vertices": [x, y, z, ...], "normals": [x, y, z, ...], "uv": [u, v, ...],
//              "uv2": [u, v, ...], "uv3": [...], "uv4": [...], "colors": [r, g, b, a, ...],
//              "boneWeights": [b0, b1, b2, b3, w0, w1, w2, w3, ...] (eight numbers a vertex:
//              four bone indices, then their four weights),
//              "bindposes": [m00, m10, m20, m30, m01, ... (16 a bone, column by column)],
//              "subMeshes": [[i, j, k, ...], ...] (or "triangles": [i, j, k, ...]),
//              "bounds": {"center": [x, y, z], "size": [x, y, z]} (computed when absent)}
//             every per-vertex list is absent or one entry per vertex; bone indices are
//             whole numbers 0 or more (below the bind pose count when bind poses are given),
//             weights 0 or more
//   scene     {"roots": [<template>, ...]}
//   clip      {"length": 1.5, "wrapMode": 2, "events": [{"functionName": "F",
//              "stringParameter": "a", "time": 0.5}]} (AnimationClip)
//   <word>    an engine-defined data asset: a JSON object decoded by the decoder registered for
//             the word in DataAssets
//   template  {"name": "hero", "tag": "Player", "layer": 9, "active": true,
//              "position": [x, y, z], "euler": [x, y, z], "scale": [x, y, z],
//              "rect": {"anchorMin": [x, y], "anchorMax": [x, y], "pivot": [x, y],
//                       "sizeDelta": [w, h], "anchoredPosition": [x, y] or [x, y, z]},
//              "components": [{"type": "<registered name>", "enabled": true, "data": {...}}],
//              "children": [<the same, recursively>]}
// A "rect" block gives the object a rect transform (missing fields keep its defaults), applied
// after "position", so that the anchored position decides x and y.
// A component with "data" reads it once through Component::ReadTemplate (a TemplateReader over
// the data; by default the message "OnDeserialize" with the data as JSON text), and resolves the
// paths it read through LinkTemplate once the whole tree is built; the "rect" block is read the
// same way by the rect transform. The first unknown field or value of the wrong kind refuses the
// whole template, with one line naming the object, the component and the field. The component
// types come from the ComponentRegistry. A material's shader is looked up first among
// the bundle's own shader assets, then among the live shaders (Shader::Find). Components name other
// assets of the bundle by name in their data (a filter's mesh, a renderer's materials); while a
// template or scene is built they resolve through TemplateAssets to this bundle's asset of that
// name and kind, and a missing one is logged with the slot left empty. Once a template (or a scene
// root) is built, every component in it receives "OnTemplateBuilt", for what needs the whole
// tree (a skinned renderer's bone paths).
#include <cmath>
#include <string>

#include <nlohmann/json.hpp>

#include "host/anim/animation_clip.h"
#include "host/assets/asset_bundle.h"
#include "host/assets/data_assets.h"
#include "host/log/host_log.h"
#include "host/render/material.h"
#include "host/render/mesh.h"
#include "host/render/shader.h"
#include "host/render/texture.h"
#include "host/scene/component_registry.h"
#include "host/scene/scene_object.h"
#include "host/scene/template_assets.h"
#include "host/scene/template_reader.h"
#include "host/ui/rect_transform.h"
#include "host/video/video_clip.h"

namespace orv::host {

namespace {

using nlohmann::json;

float Num(const json& a, size_t i, float fallback = 0.0f) {
  return a.is_array() && i < a.size() && a[i].is_number() ? a[i].get<float>() : fallback;
}

Vector3 Vec3(const json& j, const char* key, Vector3 fallback) {
  auto it = j.find(key);
  if (it == j.end() || !it->is_array()) return fallback;
  return Vector3(Num(*it, 0, fallback.x), Num(*it, 1, fallback.y), Num(*it, 2, fallback.z));
}

// A component made from the template with its settings, kept until the tree is built so that it
// can resolve its paths below the root.
struct ReadComponent {
  std::shared_ptr<Component> component;
  std::unique_ptr<TemplateReader> reader;
};

struct TemplateBuild {
  std::vector<ReadComponent> read;
  std::string error;  // the first one; the template is refused
};

bool ReadSettings(const std::shared_ptr<Component>& comp, const json& data, const std::string& path,
                  const std::string& type, TemplateBuild& build) {
  auto reader = std::make_unique<TemplateReader>(data, path, type);
  if (reader->ok()) comp->ReadTemplate(*reader);
  if (reader->ok()) reader->CheckUnread();
  if (!reader->ok()) {
    build.error = reader->error();
    return false;
  }
  build.read.push_back({comp, std::move(reader)});
  return true;
}

bool BuildTemplate(const json& node, const std::shared_ptr<SceneObject>& parent,
                   std::shared_ptr<SceneObject>* out, int depth, const std::string& parent_path,
                   TemplateBuild& build) {
  if (!node.is_object() || depth > 64) return false;
  auto obj = SceneObject::CreateTemplate(node.value("name", std::string("GameObject")));
  const std::string path = parent_path.empty() ? obj->name() : parent_path + "/" + obj->name();
  if (node.contains("tag") && node["tag"].is_string()) obj->SetTag(node["tag"].get<std::string>());
  if (node.contains("layer") && node["layer"].is_number_integer())
    obj->SetLayer(node["layer"].get<int>());
  if (parent) obj->transform()->SetParent(parent->transform(), false);
  auto t = obj->transform();
  t->SetLocalPosition(Vec3(node, "position", Vector3(0, 0, 0)));
  t->SetLocalEulerAngles(Vec3(node, "euler", Vector3(0, 0, 0)));
  t->SetLocalScale(Vec3(node, "scale", Vector3(1, 1, 1)));
  if (auto it = node.find("rect"); it != node.end()) {
    if (!it->is_object()) {
      build.error = "object '" + path + "': rect is not a JSON object";
      return false;
    }
    auto rect = obj->AddComponent<RectTransform>();
    if (!rect || !ReadSettings(rect, *it, path, "RectTransform", build)) return false;
  }
  if (auto it = node.find("components"); it != node.end() && it->is_array()) {
    for (const auto& c : *it) {
      if (!c.is_object() || !c.contains("type") || !c["type"].is_string()) continue;
      const std::string type = c["type"].get<std::string>();
      auto comp = obj->AddComponent(type);
      if (!comp) continue;  // unknown type: logged by the registry
      if (c.contains("enabled") && c["enabled"].is_boolean())
        comp->SetEnabled(c["enabled"].get<bool>());
      if (c.contains("data") && !ReadSettings(comp, c["data"], path, type, build)) return false;
    }
  }
  if (auto it = node.find("children"); it != node.end() && it->is_array()) {
    for (const auto& child : *it) {
      std::shared_ptr<SceneObject> ignored;
      if (!BuildTemplate(child, obj, &ignored, depth + 1, path, build)) return false;
    }
  }
  if (node.contains("active") && node["active"].is_boolean())
    obj->SetActive(node["active"].get<bool>());
  *out = obj;
  return true;
}

// The whole tree from one template node; the paths its components read resolve below its root.
// Null with `why` set when any part is refused: nothing of it is kept.
std::shared_ptr<SceneObject> BuildTree(const json& node, const std::string& root_name,
                                       std::string* why) {
  TemplateBuild build;
  std::shared_ptr<SceneObject> root;
  const std::string name =
      root_name.empty() ? node.value("name", std::string("GameObject")) : root_name;
  if (!BuildTemplate(node, nullptr, &root, 0, {}, build) || !root) {
    *why = build.error.empty() ? "broken object template" : build.error;
    return nullptr;
  }
  root->SetName(name);
  for (auto& r : build.read) {
    r.reader->SetRoot(root->transform());
    r.component->LinkTemplate(*r.reader);
    if (!r.reader->ok()) {
      *why = r.reader->error();
      return nullptr;
    }
  }
  return root;
}

// Flat numbers of an array; false when the field is present but not all numbers.
bool Floats(const json& j, const char* key, std::vector<float>* out) {
  out->clear();
  auto it = j.find(key);
  if (it == j.end()) return true;
  if (!it->is_array()) return false;
  for (const auto& v : *it) {
    if (!v.is_number()) return false;
    out->push_back(v.get<float>());
  }
  return true;
}

bool Indices(const json& a, std::vector<int>* out) {
  if (!a.is_array()) return false;
  for (const auto& v : a) {
    if (!v.is_number_integer()) return false;
    const auto i = v.get<int64_t>();
    if (i < 0 || i > INT32_MAX) return false;
    out->push_back(static_cast<int>(i));
  }
  return true;
}

// Why the mesh description is refused; empty when it decoded into `mesh`.
std::string BuildMesh(const json& j, Mesh& mesh) {
  std::vector<float> f;
  if (!Floats(j, "vertices", &f) || f.size() % 3 != 0)
    return "vertices are not a list of x, y, z numbers";
  std::vector<Vector3> vertices;
  for (size_t i = 0; i < f.size(); i += 3) vertices.emplace_back(f[i], f[i + 1], f[i + 2]);
  const size_t n = vertices.size();
  mesh.SetVertices(std::move(vertices));
  if (!Floats(j, "normals", &f) || (!f.empty() && f.size() != n * 3))
    return "normals do not match the vertices";
  std::vector<Vector3> normals;
  for (size_t i = 0; i + 2 < f.size(); i += 3) normals.emplace_back(f[i], f[i + 1], f[i + 2]);
  mesh.SetNormals(std::move(normals));
  if (!Floats(j, "uv", &f) || (!f.empty() && f.size() != n * 2))
    return "uv does not match the vertices";
  std::vector<Vector2> uv;
  for (size_t i = 0; i + 1 < f.size(); i += 2) uv.emplace_back(f[i], f[i + 1]);
  mesh.SetUV(std::move(uv));
  static constexpr const char* kExtraUv[] = {"uv2", "uv3", "uv4"};
  for (int c = 0; c < 3; ++c) {
    if (!Floats(j, kExtraUv[c], &f) || (!f.empty() && f.size() != n * 2))
      return std::string(kExtraUv[c]) + " does not match the vertices";
    std::vector<Vector2> set;
    for (size_t i = 0; i + 1 < f.size(); i += 2) set.emplace_back(f[i], f[i + 1]);
    mesh.SetUVs(c + 1, std::move(set));
  }
  if (!Floats(j, "colors", &f) || (!f.empty() && f.size() != n * 4))
    return "colors do not match the vertices";
  std::vector<Color> colors;
  for (size_t i = 0; i + 3 < f.size(); i += 4) colors.emplace_back(f[i], f[i + 1], f[i + 2], f[i + 3]);
  mesh.SetColors(std::move(colors));
  if (!Floats(j, "bindposes", &f) || f.size() % 16 != 0)
    return "bindposes are not a list of 16 numbers a bone";
  std::vector<Matrix4x4> binds(f.size() / 16);
  for (size_t i = 0; i < f.size(); ++i) binds[i / 16].m[i % 16] = f[i];
  if (!Floats(j, "boneWeights", &f) || (!f.empty() && f.size() != n * 8))
    return "boneWeights do not match the vertices";
  std::vector<BoneWeight> weights;
  for (size_t i = 0; i + 7 < f.size(); i += 8) {
    int index[4];
    for (int k = 0; k < 4; ++k) {
      const float b = f[i + k];
      if (!(b >= 0) || b != std::floor(b) || b > 65535 ||
          (!binds.empty() && b >= static_cast<float>(binds.size())))
        return "a bone index is not a bone";
      index[k] = static_cast<int>(b);
    }
    for (int k = 4; k < 8; ++k)
      if (!(f[i + k] >= 0) || !std::isfinite(f[i + k])) return "a bone weight is negative";
    BoneWeight w;
    w.boneIndex0 = index[0], w.boneIndex1 = index[1], w.boneIndex2 = index[2],
    w.boneIndex3 = index[3];
    w.weight0 = f[i + 4], w.weight1 = f[i + 5], w.weight2 = f[i + 6], w.weight3 = f[i + 7];
    weights.push_back(w);
  }
  mesh.SetBoneWeights(std::move(weights));
  mesh.SetBindposes(std::move(binds));
  std::vector<std::vector<int>> subs;
  if (auto it = j.find("subMeshes"); it != j.end()) {
    if (!it->is_array() || it->empty() || it->size() > 4096) return "subMeshes is not a list";
    for (const auto& sub : *it) {
      subs.emplace_back();
      if (!Indices(sub, &subs.back())) return "a sub-mesh is not a list of indices";
    }
  } else if (auto tri = j.find("triangles"); tri != j.end()) {
    subs.emplace_back();
    if (!Indices(*tri, &subs.back())) return "triangles are not a list of indices";
  }
  mesh.SetSubMeshCount(subs.empty() ? 1 : static_cast<int>(subs.size()));
  for (size_t i = 0; i < subs.size(); ++i)
    if (!mesh.SetTriangles(std::move(subs[i]), static_cast<int>(i)))
      return "a sub-mesh has an index past the vertices or a partial triangle";
  if (auto it = j.find("bounds"); it != j.end() && it->is_object())
    mesh.SetBounds(
        Bounds(Vec3(*it, "center", Vector3::zero()), Vec3(*it, "size", Vector3::zero())));
  return {};
}

void TemplateBuilt(SceneObject& o) {
  o.SendMessage("OnTemplateBuilt", {}, SendMessageOptions::DontRequireReceiver);
  for (const auto& child : o.transform()->children()) TemplateBuilt(*child);
}

// Names of other assets in a described asset resolve to this bundle's asset of that name and
// kind word; a missing one is logged.
TemplateAssets::Resolver BundleResolver(AssetBundle& bundle, const BundleManifestEntry& entry) {
  return [&bundle, &entry](std::string_view name,
                           std::string_view kind) -> std::shared_ptr<Object> {
    const AssetKind want = AssetKindFromName(kind);
    auto asset = want == AssetKind::Any ? nullptr : bundle.LoadAsset(name, want);
    if (!asset)
      HostLog::LogError("AssetBundle: " + entry.type + " '" + entry.name + "' of " + bundle.name() +
                        " names a missing " + std::string(kind) + " '" + std::string(name) + "'");
    return asset;
  };
}

std::shared_ptr<Shader> ShaderFromBundle(AssetBundle& bundle, const std::string& shader_name) {
  for (const auto& e : bundle.manifest()) {
    if (e.kind != AssetKind::Shader) continue;
    auto s = std::dynamic_pointer_cast<Shader>(bundle.LoadAsset(e.name));
    if (s && s->name() == shader_name) return s;
  }
  return Shader::Find(shader_name);
}

}  // namespace

const char* AssetKindName(AssetKind kind) {
  switch (kind) {
    case AssetKind::Text:
      return "text";
    case AssetKind::Texture:
      return "texture";
    case AssetKind::Sprite:
      return "sprite";
    case AssetKind::Shader:
      return "shader";
    case AssetKind::Material:
      return "material";
    case AssetKind::AudioClip:
      return "audio";
    case AssetKind::Font:
      return "font";
    case AssetKind::Template:
      return "template";
    case AssetKind::Mesh:
      return "mesh";
    case AssetKind::Scene:
      return "scene";
    case AssetKind::Clip:
      return "clip";
    case AssetKind::Data:
      return "data";
    case AssetKind::Video:
      return "video";
    case AssetKind::Any:
      break;
  }
  return "any";
}

AssetKind AssetKindFromName(std::string_view w) {
  const AssetKind builtin = AssetKindFromBuiltinName(w);
  if (builtin != AssetKind::Any) return builtin;
  return DataAssets::Contains(w) ? AssetKind::Data : AssetKind::Any;
}

AssetKind AssetKindFromBuiltinName(std::string_view w) {
  if (w == "text" || w == "bytes") return AssetKind::Text;
  if (w == "texture") return AssetKind::Texture;
  if (w == "sprite") return AssetKind::Sprite;
  if (w == "shader") return AssetKind::Shader;
  if (w == "material") return AssetKind::Material;
  if (w == "audio") return AssetKind::AudioClip;
  if (w == "font") return AssetKind::Font;
  if (w == "template") return AssetKind::Template;
  if (w == "mesh") return AssetKind::Mesh;
  if (w == "scene") return AssetKind::Scene;
  if (w == "clip") return AssetKind::Clip;
  if (w == "video") return AssetKind::Video;
  return AssetKind::Any;
}

AssetKind KindOf(const Object& a) {
  if (dynamic_cast<const TextAsset*>(&a)) return AssetKind::Text;
  if (dynamic_cast<const Texture2D*>(&a)) return AssetKind::Texture;
  if (dynamic_cast<const Sprite*>(&a)) return AssetKind::Sprite;
  if (dynamic_cast<const Shader*>(&a)) return AssetKind::Shader;
  if (dynamic_cast<const Material*>(&a)) return AssetKind::Material;
  if (dynamic_cast<const AudioClip*>(&a)) return AssetKind::AudioClip;
  if (dynamic_cast<const Font*>(&a)) return AssetKind::Font;
  if (dynamic_cast<const SceneObject*>(&a)) return AssetKind::Template;
  if (dynamic_cast<const Mesh*>(&a)) return AssetKind::Mesh;
  if (dynamic_cast<const SceneAsset*>(&a)) return AssetKind::Scene;
  if (dynamic_cast<const AnimationClip*>(&a)) return AssetKind::Clip;
  if (dynamic_cast<const DataAsset*>(&a)) return AssetKind::Data;
  if (dynamic_cast<const VideoClip*>(&a)) return AssetKind::Video;
  return AssetKind::Any;
}

std::shared_ptr<Object> BundleDecoder::Decode(AssetBundle& bundle, const BundleManifestEntry& entry,
                                              std::vector<uint8_t> bytes) {
  auto fail = [&](const std::string& why) -> std::shared_ptr<Object> {
    HostLog::LogError("AssetBundle: asset '" + entry.name + "' of " + bundle.name() + ": " + why);
    return nullptr;
  };
  switch (entry.kind) {
    case AssetKind::Text:
      return TextAsset::Create(entry.name, std::move(bytes));
    case AssetKind::Font: {
      auto font = Font::Create(entry.name, std::move(bytes));
      if (!font) return fail("not a font file");
      return font;
    }
    case AssetKind::Texture: {
      auto t = Texture2D::Create(1, 1, TextureFormat::RGBA32, false, entry.name);
      if (!t->LoadImage(bytes)) return fail("not a PNG or JPEG image");
      return t;
    }
    case AssetKind::Clip: {
      std::string why;
      auto clip = AnimationClip::Decode(entry.name, bytes, &why);
      if (!clip) return fail(why);
      return clip;
    }
    case AssetKind::Data: {
      const TemplateAssets::Scope scope(BundleResolver(bundle, entry));
      std::string why;
      auto asset = DataAssets::Decode(entry.type, entry.name, bytes, &why);
      if (!asset) return fail(why);
      return asset;
    }
    default:
      break;
  }
  json j = json::parse(bytes, nullptr, false);
  if (j.is_discarded() || !j.is_object()) return fail("not a JSON object");
  // A field of the wrong type (a number where a name belongs) makes the JSON reader throw; the
  // asset then fails like any other broken description.
  try {
    switch (entry.kind) {
      case AssetKind::Sprite: {
        auto tex = std::dynamic_pointer_cast<Texture2D>(
            bundle.LoadAsset(j.value("texture", std::string()), AssetKind::Texture));
        if (!tex) return fail("sprite without its texture");
        const json rect = j.value("rect", json::array());
        const json pivot = j.value("pivot", json::array());
        Rect r(Num(rect, 0), Num(rect, 1), Num(rect, 2, static_cast<float>(tex->width())),
               Num(rect, 3, static_cast<float>(tex->height())));
        auto sprite =
            Sprite::Create(entry.name, tex, r, Vector2(Num(pivot, 0, 0.5f), Num(pivot, 1, 0.5f)));
        const json border = j.value("border", json::array());
        sprite->SetPixelsPerUnit(j.value("pixelsPerUnit", 100.0f));
        sprite->SetBorder({Num(border, 0), Num(border, 1), Num(border, 2), Num(border, 3)});
        return sprite;
      }
      case AssetKind::Shader:
        return Shader::Create(j.value("name", entry.name), j.value("supported", true),
                              j.value("maximumLOD", -1));
      case AssetKind::Material: {
        auto m = Material::Create(ShaderFromBundle(bundle, j.value("shader", std::string())),
                                  entry.name);
        m->SetRenderQueue(j.value("renderQueue", -1));
        if (auto it = j.find("keywords"); it != j.end() && it->is_array())
          for (const auto& k : *it)
            if (k.is_string()) m->EnableKeyword(k.get<std::string>());
        if (auto it = j.find("floats"); it != j.end() && it->is_object())
          for (const auto& [k, v] : it->items())
            if (v.is_number()) m->SetFloat(k, v.get<float>());
        if (auto it = j.find("colors"); it != j.end() && it->is_object())
          for (const auto& [k, v] : it->items())
            m->SetColor(k, Color(Num(v, 0), Num(v, 1), Num(v, 2), Num(v, 3, 1.0f)));
        if (auto it = j.find("vectors"); it != j.end() && it->is_object())
          for (const auto& [k, v] : it->items())
            m->SetVector(k, Vector4(Num(v, 0), Num(v, 1), Num(v, 2), Num(v, 3)));
        if (auto it = j.find("textures"); it != j.end() && it->is_object())
          for (const auto& [k, v] : it->items())
            if (v.is_string())
              m->SetTexture(k, std::dynamic_pointer_cast<Texture2D>(
                                   bundle.LoadAsset(v.get<std::string>(), AssetKind::Texture)));
        return m;
      }
      case AssetKind::AudioClip:
        return AudioClip::Create(entry.name, j.value("length", 0.0f), j.value("frequency", 44100),
                                 j.value("channels", 1));
      case AssetKind::Video: {
        const int w = j.value("width", 0);
        const int h = j.value("height", 0);
        const float length = j.value("length", 0.0f);
        if (w < 1 || h < 1 || w > VideoClip::kMaxSize || h > VideoClip::kMaxSize)
          return fail("video size outside 1.." + std::to_string(VideoClip::kMaxSize));
        if (!std::isfinite(length) || length < 0) return fail("video length below 0");
        return VideoClip::Create(entry.name, w, h, length);
      }
      case AssetKind::Mesh: {
        auto mesh = Mesh::Create(entry.name);
        if (const std::string why = BuildMesh(j, *mesh); !why.empty()) return fail(why);
        return mesh;
      }
      case AssetKind::Template:
      case AssetKind::Scene: {
        const TemplateAssets::Scope scope(BundleResolver(bundle, entry));
        std::string why;
        if (entry.kind == AssetKind::Template) {
          auto root = BuildTree(j, entry.name, &why);
          if (!root) return fail(why);
          TemplateBuilt(*root);
          return root;
        }
        std::vector<std::shared_ptr<SceneObject>> roots;
        if (auto it = j.find("roots"); it != j.end()) {
          if (!it->is_array()) return fail("scene roots are not a list");
          for (const auto& node : *it) {
            auto root = BuildTree(node, {}, &why);
            if (!root) return fail(why);
            TemplateBuilt(*root);
            roots.push_back(std::move(root));
          }
        }
        return SceneAsset::Create(entry.name, std::move(roots));
      }
      default:
        break;
    }
  } catch (const json::exception& e) {
    return fail(std::string("a field of the wrong type: ") + e.what());
  }
  return fail("unknown asset type");
}

}  // namespace orv::host
