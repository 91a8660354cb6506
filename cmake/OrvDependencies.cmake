# Every third-party library, found once and offered through one interface target.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(ZLIB REQUIRED)
find_package(SQLite3 REQUIRED)
find_package(CURL REQUIRED)
find_package(OpenSSL REQUIRED)
find_package(nlohmann_json 3 REQUIRED)
find_package(Protobuf REQUIRED)
find_package(Freetype REQUIRED)
pkg_check_modules(LUAJIT REQUIRED IMPORTED_TARGET luajit)
pkg_check_modules(LIBZIP REQUIRED IMPORTED_TARGET libzip)
pkg_check_modules(PCRE2 REQUIRED IMPORTED_TARGET libpcre2-8)

find_path(ASIO_INCLUDE_DIR asio.hpp REQUIRED)
find_path(STB_INCLUDE_DIR stb_image.h PATHS /usr/include/stb REQUIRED)

add_library(orv_deps INTERFACE)
target_include_directories(orv_deps SYSTEM INTERFACE ${ASIO_INCLUDE_DIR} ${STB_INCLUDE_DIR})
target_compile_definitions(orv_deps INTERFACE ASIO_STANDALONE ASIO_NO_DEPRECATED
  PCRE2_CODE_UNIT_WIDTH=8)
target_link_libraries(orv_deps INTERFACE
  Threads::Threads ZLIB::ZLIB SQLite::SQLite3 CURL::libcurl OpenSSL::Crypto OpenSSL::SSL
  nlohmann_json::nlohmann_json protobuf::libprotobuf Freetype::Freetype
  PkgConfig::LUAJIT PkgConfig::LIBZIP PkgConfig::PCRE2 ${CMAKE_DL_LIBS})

# The DejaVu font the text layout measures glyphs with.
set(ORV_FONT_FILE /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf CACHE FILEPATH "Font for text layout")
target_compile_definitions(orv_deps INTERFACE ORV_FONT_FILE="${ORV_FONT_FILE}")

# cpp-httplib: loopback servers of the tests and the runner's demo mode only.
pkg_check_modules(HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
add_library(orv_httplib INTERFACE)
target_link_libraries(orv_httplib INTERFACE PkgConfig::HTTPLIB)
