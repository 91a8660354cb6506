#pragma once
// The update flow's error codes, with the loading-text key and built-in default text of each, in
// the order the error screen searches them. Texts are read from the Lua table LoadingModule; the
// default stays when the table or the key is missing. Main thread (the texts use the Lua state).

#include <string>
#include <vector>

namespace orv {

enum class LoadingError : int {
  LS_FILE_RELEASE_FAILED = 10,
  LS_CONFIG_FILE_ERROR = 20,
  LS_SDK_ERROR = 21,
  LS_FILE_DOWNLOAD_ERROR = 22,
  LS_CONFIG_PARAMTER_ERROR = 23,
  LS_CONFIG_DIFF_FILE_ERROR = 24,
  LS_TIMEOUT = 30,
  LS_MD5_NOT_MATCH = 31,
  LS_EXTRACT_ERROR = 40,
  LS_PLATFORM_ERROR = 50,
  LS_NO_INTERNET_ERROR = 60,
  LS_SPACE_NOT_ENOUGH = 61,
  LS_SD_CARD_UNMOUNT = 62,
  LS_USER_CANCEL_UPDATE = 70,
  LS_SERVER_IS_UPDATING = 71,
};

// One row of the error table: code, loading-text key, default text.
struct LoadingErrorEntry {
  LoadingError code;
  std::string key;
  std::string default_text;
};

class LoadingErrors {
 public:
  // The fifteen rows, in the error screen's order.
  static std::vector<LoadingErrorEntry> Table();
  // The row of a code; null for a code outside the table.
  static const LoadingErrorEntry* Find(LoadingError code);
  // The loading text of the code (LoadingModule[key] or the default); empty for an unknown code.
  static std::string Text(LoadingError code);
};

// LoadingModule[key] when it is a string, else `default_text`.
std::string LoadingText(const std::string& key, const std::string& default_text);

}  // namespace orv
