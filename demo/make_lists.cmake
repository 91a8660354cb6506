# Writes the version lists of the demo package and of the demo update server, and the
# configuration reply, from the files as built. Run with -DPACKAGE=<dir> -DSERVER=<dir>
# -DOS=android -DLOCAL_VERSION=<n> -DREMOTE_VERSION=<n>.
cmake_minimum_required(VERSION 3.25)

# Every file of ROOT (relative paths, sorted), without the version lists themselves.
function(demo_files root out)
  file(GLOB_RECURSE files RELATIVE ${root} ${root}/*)
  list(FILTER files EXCLUDE REGEX "^version/remote/")
  list(FILTER files EXCLUDE REGEX "^pack/rawpack/")
  list(FILTER files EXCLUDE REGEX "^config_reply")
  list(SORT files)
  set(${out} ${files} PARENT_SCOPE)
endfunction()

# JSON entry text: "/path": {"size": n, "version": v, "md5": "..."}
function(demo_entry root rel version out)
  file(MD5 ${root}/${rel} md5)
  file(SIZE ${root}/${rel} size)
  set(${out} "\"/${rel}\": {\"size\": ${size}, \"version\": ${version}, \"md5\": \"${md5}\"}"
      PARENT_SCOPE)
endfunction()

demo_files(${PACKAGE} package_files)
demo_files(${SERVER}/res server_files)

# The package list, and the remote list as the package knows it (the same files).
set(entries "")
foreach(f ${package_files})
  demo_entry(${PACKAGE} ${f} ${LOCAL_VERSION} e)
  list(APPEND entries "  ${e}")
endforeach()
list(JOIN entries ",\n" body)
file(WRITE ${PACKAGE}/pack/rawpack/local_res.json "{\n${body}\n}\n")
file(WRITE ${PACKAGE}/version/remote/${OS}_remote_file.json "{\n${body}\n}\n")
file(WRITE ${PACKAGE}/version/remote/${OS}_remain_file.json "[]\n")

# The server's remote list: the packaged files, with the newer ones from the server.
set(remote_entries "")
foreach(f ${package_files})
  if(f IN_LIST server_files)
    demo_entry(${SERVER}/res ${f} ${REMOTE_VERSION} e)
  else()
    demo_entry(${PACKAGE} ${f} ${LOCAL_VERSION} e)
  endif()
  list(APPEND remote_entries "  ${e}")
endforeach()
list(JOIN remote_entries ",\n" remote_body)
file(WRITE ${SERVER}/res/version/remote/${OS}_remote_file.json "{\n${remote_body}\n}\n")
file(WRITE ${SERVER}/res/version/remote/${OS}_remain_file.json "[]\n")

# The difference list of the reply: the newer files.
set(diff "")
set(total 0)
foreach(f ${server_files})
  file(MD5 ${SERVER}/res/${f} md5)
  file(SIZE ${SERVER}/res/${f} size)
  math(EXPR total "${total} + ${size}")
  list(APPEND diff
       "\"/${f}\": {\"priority\": 1, \"md5\": \"${md5}\", \"version\": ${REMOTE_VERSION}, \"size\": ${size}}")
endforeach()
list(JOIN diff ", " diff_body)
file(MD5 ${SERVER}/res/version/remote/${OS}_remote_file.json remote_md5)
file(SIZE ${SERVER}/res/version/remote/${OS}_remote_file.json remote_size)
file(MD5 ${SERVER}/res/version/remote/${OS}_remain_file.json remain_md5)
file(SIZE ${SERVER}/res/version/remote/${OS}_remain_file.json remain_size)

set(json "{\"status\": 0, \"zip_mode\": 0, \"diff_file_list\": {\"list\": {${diff_body}}, \"size\": ${total}, \"file_type\": 0}, \"remote_file_md5\": \"${remote_md5}\", \"remote_file_size\": ${remote_size}, \"remain_file_md5\": \"${remain_md5}\", \"remain_file_size\": ${remain_size}}")
# {RES_ROOT} and {ERROR_URL} are filled in by the runner's server with its own addresses.
set(lua "MobileTable = { remote_version = ${REMOTE_VERSION}, res_root = \"{RES_ROOT}\", res_root_bak = \"{RES_ROOT}\", error_url = \"{ERROR_URL}\", force_update = 0, open_urlrewrite = 0, open_dllupdate = 0, update_after_login = 0, upLoad_last_clientLog_flag = 0 }")
file(WRITE ${SERVER}/config_reply.txt
     "velmoro_json_start:${json}velmoro_json_end\nvelmoro_lua_start:${lua}velmoro_lua_end\n")
