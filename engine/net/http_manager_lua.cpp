/*
 * Registers HttpManager with the Lua binder, so that a script can construct one without arguments,
 * fill it through the setters and fire it.
 */
#include "engine/net/http_manager.h"
#include "host/lua/binder.h"

namespace orv {

void BindHttpManager(host::lua::Binder& b) {
  // Scripts look methods up by the string, not by the C++ name, so a C++ method can be renamed as
  // long as its string stays. BuildQueryUrl, connect_time_out and retry_count are not listed and
  // so remain callable from C++ only.
  b.Class<HttpManager>("HttpManager")
      .Constructor<>()
      .Method<&HttpManager::SetConnectTimeOut>("SetConnectTimeOut")
      .Method<&HttpManager::SetUrl>("SetUrl")
      .Method<&HttpManager::GetUrl>("GetUrl")
      .Method<&HttpManager::SetRetryCount>("SetRetryCount")
      .Method<&HttpManager::SetIsPost>("SetIsPost")
      .Method<&HttpManager::GetIsPost>("GetIsPost")
      .Method<&HttpManager::SetCallBackFunc>("SetCallBackFunc")
      .Method<&HttpManager::SetLoadPriority>("SetLoadPriority")
      .Method<&HttpManager::SetParams>("SetParams")
      .Method<&HttpManager::SetWriteFileMode>("SetWriteFileMode")
      .Method<&HttpManager::SetDownloadPath>("SetDownloadPath")
      .Method<&HttpManager::SetContentType>("SetContentType")
      .Method<&HttpManager::SetUpLoadPath>("SetUpLoadPath")
      .Method<&HttpManager::SetUploadFilePath>("SetUploadFilePath")
      .Method<&HttpManager::GetUploadFilePathByKey>("GetUploadFilePathByKey")
      .Method<&HttpManager::AsyncHttpRequest>("AsyncHttpRequest")
      .Method<&HttpManager::AsyncHttpPost>("AsyncHttpPost")
      .Method<&HttpManager::StartToUploadFile>("StartToUploadFile")
      .Method<&HttpManager::AsyncHttpGetRequest>("AsyncHttpGetRequest");
}

}  // namespace orv
