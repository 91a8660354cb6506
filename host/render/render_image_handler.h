#pragma once
// A component that takes its camera's finished frame (an image effect): derive from Component and
// from this. After a camera has rendered, every enabled component of its object that is one gets
// OnRenderImage in component order, each with the previous one's output as its source; it must
// draw the source into the destination (Graphics::Blit), which is a temporary texture for all
// but the last and the camera's target for the last (null: the screen). Components that are not
// handlers are not part of the chain. See RenderStep.
//
// Main thread only.
#include <memory>

namespace orv::host {

class RenderTexture;

class RenderImageHandler {
 public:
  virtual ~RenderImageHandler() = default;
  virtual void OnRenderImage(const std::shared_ptr<RenderTexture>& source,
                             const std::shared_ptr<RenderTexture>& destination) = 0;
};

}  // namespace orv::host
