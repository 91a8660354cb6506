#pragma once
// The untyped face of a keyed object pool: owners that keep pools of several element types side by
// side initialise, take back and dispose them through it (renting is typed, on ObjectPool<T>).

namespace orv {

class IObjectPool {
 public:
  virtual ~IObjectPool() = default;
  // `maxNum` is the shrink point: the idle count above which a give-back shrinks the pool.
  virtual bool Initialize(int minNum, int maxNum) = 0;
  virtual void GiveBackObject(int objHashCode) = 0;
  virtual void Dispose() = 0;
};

}  // namespace orv
