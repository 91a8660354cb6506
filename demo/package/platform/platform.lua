-- Platform settings of the demo package. The runner points the configuration request at its own
-- loopback server, so the addresses here are only the fall-back of a run without it.
PlatformTable = {
  common = {
    login_mode = 0,
    config_url = "http://127.0.0.1:9/config",
    config_url2 = "http://127.0.0.1:9/config",
    skip_update = 0,
    read_debug_config = 0,
    scene_res_download = 0,
    play_res_download = 0,
    appstore = 0,
    app_version = "1.0.0",
    ditch_name = "demo",
    sdk_version = "demo_v1",
  },
}
