#pragma once
// The list of the engine's process-wide instances and class-wide state, each held as the function
// that destroys or resets it, in the order they were made. A Singleton<T> lists itself when it
// makes its instance; a class that keeps its own static instance or static state lists its own
// reset when that state is first made. The driver's engine reset runs ResetAll, so a new manager
// is reset with the others without being named anywhere else.
//
// A function is listed once: listing it again keeps its first place. Forget takes it off the list
// (an instance destroyed on its own); a listed reset that also runs on its own must be harmless to
// run again. The list never goes away, so a destructor running at process exit may still list or
// forget. Meant for the main thread, like the managers; the list itself is locked.

namespace orv {

class InstanceRegistry {
 public:
  using ResetFunction = void (*)();

  static void Register(ResetFunction reset);
  static void Forget(ResetFunction reset);
  static bool IsRegistered(ResetFunction reset);
  // Runs every listed reset, the last listed first, each taken off the list before it runs; one
  // listed while this runs (a reset that makes another instance) runs in turn, so the list is
  // empty when this returns.
  static void ResetAll();
};

}  // namespace orv
