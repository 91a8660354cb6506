# Warnings for the project's own code (third-party headers come in as system includes).
add_library(orv_warnings INTERFACE)
target_compile_options(orv_warnings INTERFACE
  $<$<COMPILE_LANGUAGE:CXX>:-Wall -Wextra -Wpedantic -Wnon-virtual-dtor $<$<CXX_COMPILER_ID:GNU>:-Wshadow=local>
  -Wno-unused-parameter -Wno-missing-field-initializers>)
