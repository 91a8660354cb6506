#pragma once
// Loader priorities: a smaller value is more urgent. DownloadPRI_Layout loads synchronously;
// DownloadPRI_Max is a bound, never chosen to start from the wait list.
#include <cstdint>

namespace orv {

enum class AssetPRI : int32_t {
  DownloadPRI_Necessary = 0,
  DownloadPRI_Superlative = 1,  // the shader bundle
  DownloadPRI_Layout = 2,       // loaded synchronously
  DownloadPRI_High = 3,
  DownloadPRI_Common = 4,  // default of a fresh loader
  DownloadPRI_Low = 5,
  DownloadPRI_VeryLow = 6,
  DownloadPRI_Bottom = 7,
  DownloadPRI_Max = 8,
};

}  // namespace orv
