// The model assets of bundles: clips, engine-defined data assets through their registry, object
// templates with skinned renderers and clip animations, and unloading one asset.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/anim/animation.h"
#include "host/assets/asset_bundle.h"
#include "host/assets/bundle_writer.h"
#include "host/assets/data_assets.h"
#include "host/log/host_log.h"
#include "host/loop/host.h"
#include "host/physics/rigidbody.h"
#include "host/physics/world_component_types.h"
#include "host/render/skinned_mesh_renderer.h"
#include "host/scene/component_registry.h"
#include "host/scene/scene_object.h"
#include "host/scene/template_assets.h"
#include "tests/support/temp_dir.h"

namespace orv::host {
namespace {

// The shape of the models' mesh asset: bone names and the mesh-content template.
class TestMeshHolder : public DataAsset {
 public:
  // The type word is fixed here and has to match the word the decoder is registered under in
  // SetUp.
  TestMeshHolder(std::string name, std::vector<std::string> bones,
                 std::shared_ptr<SceneObject> content)
      : DataAsset(std::move(name), "meshholder"),
        bones(std::move(bones)),
        content(std::move(content)) {}
  std::vector<std::string> bones;
  // Shared with the bundle: the test expects the very object that LoadAsset returns for the
  // template.
  std::shared_ptr<SceneObject> content;
};

// Refuses an asset by returning null with the reason in "why", which must not be null. The loader
// puts that reason into the error it logs.
std::shared_ptr<DataAsset> DecodeMeshHolder(const std::string& name, const nlohmann::json& j,
                                            std::string* why) {
  auto bones = j.find("bones");
  auto content = j.find("meshContent");
  // The types are checked before the values are read, because get would throw on a mismatch. A
  // document that is not an object is refused too, since find then gives end().
  if (bones == j.end() || !bones->is_array() || content == j.end() || !content->is_string()) {
    *why = "needs \"bones\" and \"meshContent\"";
    return nullptr;
  }
  // The JSON holds only the template's asset name. Resolve turns it into the object, so decoding a
  // holder also brings in the template.
  return std::make_shared<TestMeshHolder>(
      name, bones->get<std::vector<std::string>>(),
      TemplateAssets::Resolve<SceneObject>(content->get<std::string>(), "template"));
}

std::vector<uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

// The bones cover three cases: paths from the template's root, an empty path that means the root
// itself, and "Bip_Tail", which does not exist. Clips, mesh and material are asset names that
// HeroBundle supplies in the same bundle.
const char* kHeroTemplate = R"({
  "name": "characterbase",
  "components": [
    {"type": "Animation", "data": {"clips": ["run", "idle"], "cullingType": 1}},
    {"type": "Rigidbody", "data": {"isKinematic": true, "useGravity": false, "constraints": 90}}],
  "children": [
    {"name": "Bip_Hips", "children": [{"name": "Bip_Spine"}, {"name": "Bip_Prop1"}]},
    {"name": "body", "components": [{"type": "SkinnedMeshRenderer", "data": {
      "mesh": "body_mesh", "materials": ["skin"], "quality": 2,
      "bones": ["Bip_Hips", "Bip_Hips/Bip_Spine", "", "Bip_Tail"],
      "localBounds": {"center": [0, 1, 0], "size": [1, 2, 1]}}}]}]})";

// Collects the logged errors so that tests can check both their number and their text. Loads in
// this fixture report a refused asset as null plus one logged error.
class ModelAssetsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Host::Reset();
    HostLog::SetConsoleEnabled(false);
    // The callback captures this fixture, so it must not be called after the fixture is gone.
    errors_id_ = HostLog::Subscribe([this](std::string_view text, std::string_view, LogType t) {
      // The text arrives as a view, so a copy is stored that stays valid after the callback
      // returns.
      if (t == LogType::Error) errors_.emplace_back(text);
    });
    RegisterWorldComponentTypes();
    // The registry is static, so it is emptied first to let the registration start from a known
    // state.
    DataAssets::Clear();
    ASSERT_TRUE(DataAssets::Register("meshholder", &DecodeMeshHolder));
  }
  void TearDown() override {
    DataAssets::Clear();
    Host::Reset();
    HostLog::Reset();
  }
  // Numbers the files model1, model2 and so on, so a test can write several bundles without
  // overwriting one. It uses EXPECT because ASSERT cannot be used in a function that returns a
  // value, and callers check the result for null.
  std::shared_ptr<AssetBundle> Write(const std::vector<BundleAssetSource>& assets) {
    std::string error;
    const std::string path = dir_.str() + "/model" + std::to_string(++bundles_) + ".assetpk";
    EXPECT_TRUE(WriteBundle(path, assets, &error)) << error;
    return AssetBundle::LoadFromFile(path);
  }
  // The template is listed before the mesh, material and clips it names, so references must
  // resolve whatever the order. "run" sets a wrap mode and an event, while "idle" has only a
  // length, to show the defaults.
  std::shared_ptr<AssetBundle> HeroBundle() {
    return Write({
        {"characterbase", "template", "characterbase.json", Bytes(kHeroTemplate)},
        {"body_mesh", "mesh", "body_mesh.json",
         Bytes(R"({"vertices": [0,0,0, 1,0,0, 0,1,0], "triangles": [0,1,2]})")},
        {"skin", "material", "skin.json", Bytes(R"({"shader": "Test/Skin"})")},
        {"run", "clip", "run.json", Bytes(R"({"length": 0.8, "wrapMode": 2,
                   "events": [{"functionName": "OnStep", "stringParameter": "left",
                               "time": 0.4}]})")},
        {"idle", "clip", "idle.json", Bytes(R"({"length": 2})")},
        {"meshHolder", "meshholder", "mesh_holder.json",
         Bytes(R"({"bones": ["Bip_Hips", "Bip_Spine"], "meshContent": "characterbase"})")},
    });
  }
  test::TempDir dir_;
  int bundles_ = 0;
  std::vector<std::string> errors_;
  int errors_id_ = 0;
};

TEST_F(ModelAssetsTest, ClipAssetsDecodeTheirLengthWrapModeAndEvents) {
  auto bundle = HeroBundle();
  ASSERT_TRUE(bundle);
  auto run = std::dynamic_pointer_cast<AnimationClip>(bundle->LoadAsset("run", AssetKind::Clip));
  ASSERT_TRUE(run);
  EXPECT_EQ(KindOf(*run), AssetKind::Clip);
  EXPECT_FLOAT_EQ(run->length(), 0.8f);
  // The number 2 in the clip's JSON stands for Loop. "idle" gives no wrapMode and ends up as
  // Default.
  EXPECT_EQ(run->wrapMode(), WrapMode::Loop);
  ASSERT_EQ(run->events().size(), 1u);
  EXPECT_EQ(run->events()[0].functionName, "OnStep");
  EXPECT_EQ(run->events()[0].stringParameter, "left");
  EXPECT_FLOAT_EQ(run->events()[0].time, 0.4f);
  EXPECT_EQ(std::dynamic_pointer_cast<AnimationClip>(bundle->LoadAsset("idle"))->wrapMode(),
            WrapMode::Default);
}

TEST_F(ModelAssetsTest, BrokenClipsAreRefusedWithTheReason) {
  // Pairs of clip JSON and a part of the expected reason. For example, an event at 1.5 lies
  // outside a clip of length 1.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {R"({"wrapMode": 2})", "no \"length\" number"},
      {R"({"length": -1})", "length out of range"},
      {R"({"length": 1, "wrapMode": 3})", "wrapMode is not 0, 1, 2, 4 or 8"},
      {R"({"length": 1, "events": [{"functionName": "F", "time": 1.5}]})",
       "an event's time is outside the clip"},
      {R"({"length": 1, "events": [{"time": 0.5}]})", "an event has no functionName"},
      {R"({"length": 1, "events": {}})", "events are not a list"},
      {R"([1])", "not a JSON object"},
  };
  for (const auto& [json, why] : cases) {
    SCOPED_TRACE(json);
    // Errors pile up over the loop, so the list is emptied to let the check for exactly one hold
    // per case.
    errors_.clear();
    auto bundle = Write({{"c", "clip", "c.json", Bytes(json)}});
    // The bundle itself opens, because the clip is decoded only when it is asked for.
    ASSERT_TRUE(bundle);
    EXPECT_FALSE(bundle->LoadAsset("c"));
    ASSERT_EQ(errors_.size(), 1u);
    EXPECT_NE(errors_[0].find(why), std::string::npos) << errors_[0];
  }
}

TEST_F(ModelAssetsTest, DataAssetsDecodeThroughTheirRegisteredDecoder) {
  auto bundle = HeroBundle();
  ASSERT_TRUE(bundle);
  auto holder =
      std::dynamic_pointer_cast<TestMeshHolder>(bundle->LoadAsset("meshHolder", AssetKind::Data));
  ASSERT_TRUE(holder);
  EXPECT_EQ(KindOf(*holder), AssetKind::Data);
  EXPECT_EQ(holder->typeWord(), "meshholder");
  EXPECT_EQ(holder->bones, (std::vector<std::string>{"Bip_Hips", "Bip_Spine"}));
  EXPECT_EQ(holder->content, bundle->LoadAsset("characterbase"));

  // A decoder that refuses fails that asset alone, with its reason.
  errors_.clear();
  // The empty list passes the array check, so it is the absent "meshContent" that makes the
  // decoder refuse.
  auto broken = Write({{"meshHolder", "meshholder", "h.json", Bytes(R"({"bones": []})")},
                       {"note", "text", "note.txt", Bytes("hi")}});
  ASSERT_TRUE(broken);
  EXPECT_FALSE(broken->LoadAsset("meshHolder"));
  ASSERT_EQ(errors_.size(), 1u);
  EXPECT_NE(errors_[0].find("needs \"bones\""), std::string::npos) << errors_[0];
  EXPECT_TRUE(broken->LoadAsset("note"));
}

TEST_F(ModelAssetsTest, AnUnregisteredTypeWordIsRefused) {
  // Written while the word is known, read after it is gone.
  const std::string path = dir_.str() + "/holder.assetpk";
  std::string error;
  // Writing succeeds with "{}", which the decoder would refuse: the writer checks the type word
  // and does not run the decoder.
  ASSERT_TRUE(WriteBundle(path, {{"h", "meshholder", "h.json", Bytes("{}")}}, &error));
  DataAssets::Clear();
  // An unknown type word refuses the whole bundle, whereas a refusing decoder costs only its own
  // asset.
  EXPECT_FALSE(AssetBundle::LoadFromFile(path));
  EXPECT_FALSE(
      WriteBundle(dir_.str() + "/other.assetpk", {{"h", "meshholder", "h.json", {}}}, &error));
  EXPECT_EQ(error, "unknown type 'meshholder'");
  // The host's own words cannot be taken over by a data asset.
  EXPECT_FALSE(DataAssets::Register("clip", &DecodeMeshHolder));
  EXPECT_FALSE(DataAssets::Register("", &DecodeMeshHolder));
  // Neither refused registration left an entry behind.
  EXPECT_EQ(DataAssets::typeWords(), std::vector<std::string>());
}

TEST_F(ModelAssetsTest, TemplatesResolveBonePathsClipsAndBodySettings) {
  // The "skin" material names this shader, so it is created before the load. The check below
  // leaves room for one error only, the missing bone.
  Shader::Create("Test/Skin");
  auto bundle = HeroBundle();
  ASSERT_TRUE(bundle);
  auto base = bundle->LoadAsset<SceneObject>("characterbase");
  ASSERT_TRUE(base);
  // The one path the template lacks is logged and leaves its slot empty.
  ASSERT_EQ(errors_.size(), 1u);
  EXPECT_NE(errors_[0].find("no bone 'Bip_Tail'"), std::string::npos) << errors_[0];

  auto hero = Object::Instantiate(base);
  auto r = hero->transform()->Find("body")->GetComponent<SkinnedMeshRenderer>();
  ASSERT_TRUE(r);
  // The instance shares the bundle's mesh and material instead of holding copies.
  EXPECT_EQ(r->sharedMesh(), bundle->LoadAsset("body_mesh"));
  EXPECT_EQ(r->sharedMaterial(), bundle->LoadAsset("skin"));
  EXPECT_EQ(r->quality(), SkinQuality::Bones2);
  EXPECT_EQ(r->localBounds().center, Vector3(0, 1, 0));
  // The missing bone keeps its place, so the count stays four and later indexes would not shift.
  ASSERT_EQ(r->bones().size(), 4u);
  // Bones must point into the instance, not back into the template, or the copy would follow the
  // wrong skeleton.
  EXPECT_EQ(r->bones()[0], hero->transform()->Find("Bip_Hips"));
  EXPECT_EQ(r->bones()[1], hero->transform()->Find("Bip_Hips/Bip_Spine"));
  EXPECT_EQ(r->bones()[2], hero->transform());
  EXPECT_FALSE(r->bones()[3]);

  auto body = hero->GetComponent<Rigidbody>();
  ASSERT_TRUE(body);
  EXPECT_TRUE(body->isKinematic());
  EXPECT_FALSE(body->useGravity());
  // 90 is 2 + 8 + 16 + 64: position X and Z, then rotation X and Z. The bit for position Y, 4, is
  // not set.
  EXPECT_EQ(body->constraints(),
            RigidbodyConstraints::FreezePositionX | RigidbodyConstraints::FreezePositionZ |
                RigidbodyConstraints::FreezeRotationX | RigidbodyConstraints::FreezeRotationZ);
  EXPECT_FALSE(HasConstraint(body->constraints(), RigidbodyConstraints::FreezePositionY));

  auto anim = hero->GetComponent<Animation>();
  ASSERT_TRUE(anim);
  EXPECT_EQ(anim->GetClipCount(), 2);
  EXPECT_EQ(anim->cullingType(), AnimationCullingType::BasedOnRenderers);
  EXPECT_EQ(anim->state("run")->wrapMode(), WrapMode::Loop);
  ASSERT_TRUE(anim->Play("run"));
  Host::Frame(1.0);
  // The clip lasts 0.8 and loops, yet time() keeps counting past the end: after one frame of 1.0
  // it reads 1.0, not 0.2.
  EXPECT_FLOAT_EQ(anim->state("run")->time(), 1.0f);
  // The template itself never animates.
  EXPECT_FALSE(base->GetComponent<Animation>()->isPlaying());
}

TEST_F(ModelAssetsTest, UnloadingOneAssetDestroysItAndCountsIt) {
  auto bundle = HeroBundle();
  ASSERT_TRUE(bundle);
  auto clip = bundle->LoadAsset("run");
  ASSERT_TRUE(clip);
  // Measured against a starting value, since this fixture does not call ResetStats.
  const int destroyed = AssetBundle::stats().assets_destroyed;
  AssetBundle::UnloadAsset(clip);
  EXPECT_TRUE(clip->destroyed());
  EXPECT_EQ(AssetBundle::stats().assets_destroyed, destroyed + 1);
  // The bundle is still open, so the asset is decoded anew. "clip" still holds the old object, so
  // the two addresses cannot coincide.
  auto again = bundle->LoadAsset("run");
  ASSERT_TRUE(again);
  EXPECT_NE(again, clip);

  auto live = SceneObject::Create("live");
  errors_.clear();
  // A scene object is not an asset: the call logs an error, leaves the object alive and does not
  // change the count.
  AssetBundle::UnloadAsset(live);
  EXPECT_FALSE(live->destroyed());
  EXPECT_EQ(errors_.size(), 1u);
  EXPECT_EQ(AssetBundle::stats().assets_destroyed, destroyed + 1);
}

}  // namespace
}  // namespace orv::host
