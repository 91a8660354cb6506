/*
 * Plays a clip through a VideoPlayer that renders into a texture shown by a raw image. InitVideo
 * builds the texture, image and player; the load calls only store the loop flag and request a
 * bundle. Playback begins later, in VideoOnCompleted, which needs a live player and a texture, so
 * InitVideo has to come before the clip arrives. UnLoadVideo ends the cycle and the component with
 * it.
 */
#include "engine/platform/video_manager.h"

#include "engine/log/q_log.h"
#include "engine/ui/plugin_static_function.h"
#include "host/scene/scene_object.h"

namespace orv {

std::shared_ptr<VideoManager> VideoManager::GetInstance() {
  auto live = instance.lock();
  if (host::Alive(live)) return live;
  auto obj = host::SceneObject::Create("VideoManager");
  host::Object::DontDestroyOnLoad(obj);
  obj->AddComponent<VideoManager>();  // Awake records it
  return instance.lock();
}

void VideoManager::Awake() {
  instance = std::static_pointer_cast<VideoManager>(shared_from_this());
}

void VideoManager::InitVideo(const GoPtr& go) {
  if (!host::Alive(go)) return;
  // The 256 x 256 size is provisional; VideoOnCompleted replaces it with the clip's own.
  renderTexture = host::RenderTexture::Create(256, 256, 16, host::RenderTextureFormat::ARGB32);
  videopanel = go->AddComponent<host::RawImage>();
  if (videopanel) videopanel->SetTexture(renderTexture);
  player = PluginStaticFunction::AddComponent<host::VideoPlayer>(go->transform());
  // Holds only until a clip arrives, when _isLoop decides.
  player->SetLooping(true);
  player->SetTargetTexture(renderTexture);
}

void VideoManager::CreateVideoPlayer(const GoPtr& go, const std::string& videoName, bool isLoop) {
  InitVideo(go);
  _isLoop = isLoop;
  GetClipNew(videoName);
}

void VideoManager::LoadVideo(const std::string& videoName, bool isLoop) {
  // The flag is read when a clip completes, not when it is requested, so the latest call decides
  // for a load still pending.
  _isLoop = isLoop;
  GetClipNew(videoName);
}

// The new player takes over the texture; the old one would otherwise play on unseen.
void VideoManager::ChangeVideo(const GoPtr& go, const std::string& videoName, bool isLoop) {
  if (!host::Alive(go)) return;
  if (host::Alive(player)) player->Stop();
  player = PluginStaticFunction::AddComponent<host::VideoPlayer>(go->transform());
  player->SetTargetTexture(renderTexture);
  _isLoop = isLoop;
  GetClipNew(videoName);
}

void VideoManager::PlayVideo(const GoPtr& /*go*/) {
  if (host::Alive(player)) player->Play();
}

void VideoManager::PauseVideo(const GoPtr& go) {
  if (!host::Alive(go)) return;
  // Control moves to the player on this object. If it has none, player becomes null and a later
  // PlayVideo does nothing.
  player = go->GetComponent<host::VideoPlayer>();
  if (player) player->Pause();
}

void VideoManager::Stop(const GoPtr& go) {
  if (!host::Alive(go)) return;
  player = go->GetComponent<host::VideoPlayer>();
  if (player) player->Stop();
}

void VideoManager::UnLoadVideo(const GoPtr& go) {
  // With a dead object the current player is kept and torn down instead.
  if (host::Alive(go)) player = go->GetComponent<host::VideoPlayer>();
  if (player) {
    // The clip is detached before ReleaseAll lets go of the bundle it came from.
    player->SetClip(nullptr);
    host::Object::Destroy(player);
  }
  if (renderTexture) host::Object::Destroy(renderTexture);
  m_CacheWWWLoaderBatch.ReleaseAll();
  host::Object::Destroy(shared_from_this());
}

void VideoManager::GetVideoPlayCommponent() {
  auto self = gameObject();
  if (self->GetComponent<host::VideoPlayer>()) return;
  player = self->AddComponent<host::VideoPlayer>();
}

void VideoManager::GetClipNew(const std::string& name) {
  if (name.empty()) return;
  // A weak pointer keeps a pending load from prolonging the manager's life; the callback checks it
  // on arrival.
  std::weak_ptr<VideoManager> self = std::static_pointer_cast<VideoManager>(shared_from_this());
  auto done = [self](const std::shared_ptr<WWWLoaderBatch>& batch) {
    if (auto manager = self.lock(); host::Alive(manager)) {
      manager->VideoOnCompleted(batch);
    } else {
      MediaBatchCache::LetGo(batch);  // an unloaded manager keeps no bundle
    }
  };
  RequestMediaBundle("video", name, std::move(done), name);
}

void VideoManager::VideoOnCompleted(const std::shared_ptr<WWWLoaderBatch>& batch) {
  auto loader = CompletedMediaLoader(batch);
  if (!loader) return;
  // The pointer form of any_cast yields null for another type instead of throwing.
  const auto* requested = std::any_cast<std::string>(&batch->batchParams().front());
  if (!requested || requested->empty()) return;
  // Kept before the clip is looked up, so UnLoadVideo releases the batch even if the bundle held
  // no clip.
  m_CacheWWWLoaderBatch.Keep(MediaShortName(*requested), batch);
  auto clip = FirstMediaAsset<host::VideoClip>(loader);
  if (!clip) return;
  if (!host::Alive(player) || !renderTexture) return;
  // A surface keeps its size: it is given back before the new size is set.
  renderTexture->Release();
  renderTexture->SetWidth(clip->width());
  renderTexture->SetHeight(clip->height());
  player->SetClip(clip);
  player->SetLooping(_isLoop);
  player->Play();
}

}  // namespace orv
