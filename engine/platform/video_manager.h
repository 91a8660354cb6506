#pragma once
// VideoManager: plays a video clip inside an interface element for the Lua logic. The clip comes
// from its own bundle "video/<name>.assetpk"; the current player draws into a render texture
// shown by a raw image on the scene object Lua gives. Once the clip has loaded, the texture takes
// the clip's size and the player starts. Changing the video moves the texture to a new player and
// stops the old one; unloading releases the loaded bundles and ends the manager (the next
// GetInstance makes a new one).
//
// A component on the scene object "VideoManager" (kept across scene loads), made by GetInstance
// when none lives. Main thread only.

#include <memory>
#include <string>

#include "engine/platform/media_bundle.h"
#include "host/render/render_texture.h"
#include "host/scene/component.h"
#include "host/ui/raw_image.h"
#include "host/video/video_player.h"

namespace orv {

class VideoManager : public host::Component {
 public:
  using GoPtr = std::shared_ptr<host::SceneObject>;

  VideoManager() = default;

  static std::shared_ptr<VideoManager> GetInstance();

  void InitVideo(const GoPtr& go);
  void CreateVideoPlayer(const GoPtr& go, const std::string& videoName, bool isLoop);
  void LoadVideo(const std::string& videoName, bool isLoop);
  void ChangeVideo(const GoPtr& go, const std::string& videoName, bool isLoop);
  void LoadAfterLoadComplete() {}
  void PlayVideo(const GoPtr& go);
  void PauseVideo(const GoPtr& go);
  void Stop(const GoPtr& go);
  void UnLoadVideo(const GoPtr& go);
  void GetVideoPlayCommponent();

  std::string videoname;

  // Inspection (tests).
  const std::shared_ptr<host::RawImage>& panel() const { return videopanel; }
  const std::shared_ptr<host::VideoPlayer>& currentPlayer() const { return player; }
  const std::shared_ptr<host::RenderTexture>& texture() const { return renderTexture; }
  size_t cachedBatchCount() const { return m_CacheWWWLoaderBatch.size(); }

  void Awake() override;

 private:
  void GetClipNew(const std::string& name);
  void VideoOnCompleted(const std::shared_ptr<WWWLoaderBatch>& batch);

  static inline std::weak_ptr<VideoManager> instance;

  std::shared_ptr<host::RawImage> videopanel;
  std::shared_ptr<host::VideoPlayer> player;
  std::shared_ptr<host::RenderTexture> renderTexture;
  MediaBatchCache m_CacheWWWLoaderBatch;
  bool _isLoop = true;
};

}  // namespace orv
