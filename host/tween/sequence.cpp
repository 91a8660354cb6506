/*
 * Plays tweens and callbacks from a single local time. The building methods record each item with
 * its start time and extend the total duration; ApplyAt then converts the sequence's position to
 * local time, settles any loop change and calls Drive, which moves the children and fires the
 * callbacks passed since the previous call. Items stay in the order they were added, not sorted by
 * time.
 */
#include "host/tween/sequence.h"

#include <algorithm>

namespace orv::host::tween {

Sequence::Sequence() : Tween(0, true) { SetEase(Ease::Linear); }

// A null, dead or nested tween is reported; one refused because either side has started is dropped
// silently.
bool Sequence::Accepts(const TweenPtr& tween) const {
  if (!tween) {
    Report(LogEvent::NullTween);
    return false;
  }
  if (!tween->IsActive()) {
    Report(LogEvent::InvalidTween);
    return false;
  }
  if (tween->IsNested() || tween.get() == this) {
    Report(LogEvent::NestedTween);
    return false;
  }
  return !Flag(kStarted) && !tween->Flag(kStarted);
}

// Example: appending 2 s and joining 3 s places both at 0 and makes end_ 3, so the next append
// starts at 3.
void Sequence::Place(float at, TweenPtr tween) {
  if (tween->loops_ == -1) tween->loops_ = 1;
  tween->SetFlag(kNested, true);
  const float span = tween->delay_ + tween->Duration(true);
  last_placed_at_ = at;
  end_ = std::max(end_, at + span);
  SetDuration(end_);
  items_.push_back({at, std::move(tween), nullptr});
}

Sequence& Sequence::Append(TweenPtr tween) {
  if (Accepts(tween)) Place(end_, std::move(tween));
  return *this;
}

Sequence& Sequence::Join(TweenPtr tween) {
  if (Accepts(tween)) Place(last_placed_at_, std::move(tween));
  return *this;
}

Sequence& Sequence::Insert(float at, TweenPtr tween) {
  if (Accepts(tween)) Place(std::max(0.0f, at), std::move(tween));
  return *this;
}

// last_placed_at_ stays put, so a Join after the gap still lines up with the last tween.
Sequence& Sequence::AppendInterval(float seconds) {
  if (Flag(kStarted)) return *this;
  end_ += std::max(0.0f, seconds);
  SetDuration(end_);
  return *this;
}

Sequence& Sequence::PrependInterval(float seconds) {
  if (Flag(kStarted) || seconds <= 0) return *this;
  for (Item& item : items_) item.at += seconds;
  end_ += seconds;
  last_placed_at_ += seconds;
  SetDuration(end_);
  return *this;
}

Sequence& Sequence::AppendCallback(Callback cb) { return InsertCallback(end_, std::move(cb)); }

Sequence& Sequence::InsertCallback(float at, Callback cb) {
  if (Flag(kStarted) || !cb) return *this;
  items_.push_back({std::max(0.0f, at), nullptr, std::move(cb)});
  end_ = std::max(end_, at);
  SetDuration(end_);
  return *this;
}

void Sequence::ApplyAt(float position, int loop_index, bool fire) {
  const float d = Duration(false);
  const float local = d > 0 ? EasedFraction(position) * d : 0;
  if (last_index_ >= 0 && loop_index != last_index_) {
    // Finish the loop that was left, then (restart loops) bring the children back to the start
    // of the new one without callbacks, so each loop replays from a clean state.
    const bool forward = loop_index > last_index_;
    const bool yoyo = GetLoopType() == LoopType::Yoyo;
    const bool prev_back = yoyo && last_index_ % 2 == 1;
    const bool next_back = yoyo && loop_index % 2 == 1;
    // Restart going from loop 0 to 1 finishes at d and rewinds to 0. Yoyo finishes at d and starts
    // the next loop there, so no rewind is needed.
    const float prev_edge = (prev_back != forward) ? d : 0;
    const float next_edge = (next_back != forward) ? 0 : d;
    Drive(prev_edge, fire);
    if (next_edge != prev_edge) Drive(next_edge, false);
  }
  last_index_ = loop_index;
  Drive(local, fire);
}

void Sequence::Drive(float local, bool fire) {
  const float prev = last_local_;
  const bool forward = local >= prev;
  auto visit = [&](Item& item) {
    if (!IsActive()) return;
    if (item.callback) {
      // The interval excludes prev and includes local, so a callback at 1.0 fires on the step 0.9
      // to 1.1 but not on 1.1 to 1.3. Before the first drive prev is -1, which lets a callback at
      // 0 fire.
      const bool crossed = prev < 0 ? item.at <= local : (item.at > prev && item.at <= local);
      if (fire && forward && crossed) Fire(item.callback);
      return;
    }
    Tween& t = *item.tween;
    if (!t.Flag(kActive)) return;
    const float span = t.Duration(true);
    float child = local - item.at - t.delay_;
    // A child that is not due yet is left unstarted.
    if (child < 0 && !t.Flag(kStarted)) return;
    child = std::clamp(child, 0.0f, span);
    // A child already resting at the end it is heading for is skipped, so it does not overwrite a
    // value that another child now drives.
    if (forward && t.Flag(kComplete) && child >= span) return;
    if (!forward && t.full_ <= 0 && child <= 0) return;
    t.GotoFull(child, fire);
  };
  if (forward) {
    for (size_t i = 0; i < items_.size(); ++i) visit(items_[i]);
  } else {
    // Going back, later items are undone first, so the earliest one has the last word on a shared
    // value.
    for (size_t i = items_.size(); i-- > 0;) visit(items_[i]);
  }
  last_local_ = local;
}

void Sequence::ReleaseResources() {
  // The list is emptied before the children are killed, so nothing reached from a kill sees
  // half-released items.
  std::vector<Item> items;
  items.swap(items_);
  for (Item& item : items) {
    if (item.tween) item.tween->KillQuietly();
  }
}

}  // namespace orv::host::tween
