#pragma once
// A sequence: tweens and callbacks placed on one timeline, which then loops, eases, pauses and
// is killed as one tween. A tween added to a sequence is nested: the sequence owns and drives it,
// and controlling it directly is refused. Only fresh tweens (not started, not nested, alive) can
// be added, and only before the sequence starts. A child's delay is part of its placement; a
// child with endless loops runs one loop.

#include <vector>

#include "host/tween/tween.h"

namespace orv::host::tween {

class Sequence final : public Tween {
 public:
  Sequence();

  Sequence& Append(TweenPtr tween);
  // Starts at the same time as the tween appended or inserted last.
  Sequence& Join(TweenPtr tween);
  Sequence& Insert(float at, TweenPtr tween);
  Sequence& AppendInterval(float seconds);
  // Shifts everything placed so far later by `seconds`.
  Sequence& PrependInterval(float seconds);
  Sequence& AppendCallback(Callback cb);
  Sequence& InsertCallback(float at, Callback cb);

  size_t ItemCount() const { return items_.size(); }

 protected:
  bool Startup() override { return true; }
  void ApplyAt(float position, int loop_index, bool fire_callbacks) override;
  void ReleaseResources() override;

 private:
  struct Item {
    float at = 0;
    TweenPtr tween;
    Callback callback;
  };
  bool Accepts(const TweenPtr& tween) const;
  void Place(float at, TweenPtr tween);
  void Drive(float local, bool fire);

  std::vector<Item> items_;
  float end_ = 0;
  float last_placed_at_ = 0;
  float last_local_ = -1;
  int last_index_ = -1;
};

using SequencePtr = std::shared_ptr<Sequence>;

}  // namespace orv::host::tween
