/*
 * Exposes the class to Lua with a constructor without arguments and three methods under their C++
 * names.
 */
#include "engine/net/upload_file.h"
#include "host/lua/binder.h"

namespace orv {

void BindUploadFile(host::lua::Binder& b) {
  b.Class<UploadFile>("UploadFile")
      .Constructor<>()
      .Method<&UploadFile::SetParams>("SetParams")
      .Method<&UploadFile::StartUploadFile>("StartUploadFile")
      .Method<&UploadFile::StartDownLoadFile>("StartDownLoadFile");
}

}  // namespace orv
