#pragma once
// The states of a template factory.
#include <cstdint>

namespace orv {

enum class FactoryStatus : int32_t {
  EMPTY = 0,
  LOADING = 1,
  READY = 2,
  Created = 3,
};

const char* FactoryStatusName(FactoryStatus status);

}  // namespace orv
