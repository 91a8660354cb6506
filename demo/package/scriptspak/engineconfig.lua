-- Engine configuration of the demo.
ConfigTable = {
  open_lua_print = "1",
  upload_lua_error = 0,
  upload_engine_error = 0,
  out_log_to_server = 0,
  log_by_stream_write = 0,
  log_by_agent_write = 0,
  thread_stack_size = 8192000,
  PrintModule = { error_printer = 0, out_to_console = 0, out_to_file = 1 },
  EngineModule = { gc_time = 3000, open_debug_module = 0, http_thread = 2 },
  PerformancePrintModule = { print_performance_log = 0, print_fps_static = 0,
                             print_mem_static = 0, time_interval_print = 0 },
}

-- The Lua state manager resolves this when it starts; errors are logged with its text.
function traceback(msg)
  return debug.traceback(tostring(msg), 2)
end
