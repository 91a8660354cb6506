#pragma once
// Pooled objects that are reset when given back to their pool.

namespace orv {

class IPooledObjSupporter {
 public:
  virtual ~IPooledObjSupporter() = default;
  virtual void Reset() = 0;
};

}  // namespace orv
