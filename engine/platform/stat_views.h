#pragma once
// The on-screen views over StatHelper: the error window (the oldest queued error with a "close"
// button while error display is on), the simpler alert view StatGUI, and the frame-rate graph
// StaticPanel on the main camera. All draw in the GUI pass (host/gui); the graph's lines go to
// the draw log in screen-normalised coordinates. Main thread.

#include <memory>
#include <vector>

#include "host/math/vector3.h"
#include "host/scene/component.h"

namespace orv {

namespace host {
class Material;
}

class ErrorWindow : public host::Component {
 public:
  static constexpr float mScreenWidth = 480;
  static constexpr float mScreenHeight = 854;

  // The one window, on a hidden scene object "ErrorWindow" kept across scene loads.
  static std::shared_ptr<ErrorWindow> CreateInstance();
  static std::shared_ptr<ErrorWindow> Instance() { return mInst.lock(); }

  void Awake() override;
  void OnGui() override;

  float mScaleWidth = 1;
  float mScaleHeight = 1;

 private:
  static inline std::weak_ptr<ErrorWindow> mInst;
};

class StatGUI : public host::Component {
 public:
  void OnGui() override;
};

class StaticPanel : public host::Component {
 public:
  static constexpr int kMaxPoints = 30;
  static constexpr float kSampleInterval = 0.5f;

  // Adds the graph to the main camera's object once; Destroy removes it at once.
  static std::shared_ptr<StaticPanel> CreateInstance();
  static void Destroy();
  static std::shared_ptr<StaticPanel> Instance() { return mInst.lock(); }
  // The shared point list (survives Destroy), in pixels.
  static std::vector<host::Vector3>& Points() { return mPoints; }

  void Awake() override;
  void Update() override;
  // The host has no post-render callback of its own: the GUI pass follows the camera rendering,
  // so the graph draws from there.
  void OnGui() override;
  void OnPostRender() override;
  // The grid labels ("16.66ms" ... "66.66ms").
  void CreateFPSCoordinateWord();

  float mFrameRate = 0;

 private:
  static inline std::weak_ptr<StaticPanel> mInst;
  static inline std::vector<host::Vector3> mPoints;

  std::shared_ptr<host::Material> mLineMaterial;
  host::Vector3 mNewest;
  int mFrames = 0;
  double mLastSample = 0;
  float mAccumulated = 0;
};

}  // namespace orv
