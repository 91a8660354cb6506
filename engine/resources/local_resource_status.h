#pragma once
// Which copy of a resource is current.

namespace orv {

enum class LocalResourceStatus : int {
  READ_KEELSTORE = 0,       // the packaged copy
  READ_PERSISTENTDATA = 1,  // the downloaded copy in the writable directory
  RESOURCE_NOT_FOUND = 2,
};

inline const char* LocalResourceStatusName(LocalResourceStatus s) {
  switch (s) {
    case LocalResourceStatus::READ_KEELSTORE:
      return "READ_KEELSTORE";
    case LocalResourceStatus::READ_PERSISTENTDATA:
      return "READ_PERSISTENTDATA";
    case LocalResourceStatus::RESOURCE_NOT_FOUND:
      return "RESOURCE_NOT_FOUND";
  }
  return "RESOURCE_NOT_FOUND";
}

}  // namespace orv
