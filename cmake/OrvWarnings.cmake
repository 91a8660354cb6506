# Warnings for the project's own code (third-party headers come in as system includes).
add_library(orv_warnings INTERFACE)
target_compile_options(orv_warnings INTERFACE
  $<$<COMPILE_LANGUAGE:CXX>:-Wall -Wextra -Wpedantic -Wnon-virtual-dtor $<$<CXX_COMPILER_ID:GNU>:-Wshadow=local>
  -Wno-unused-parameter -Wno-missing-field-initializers>)
# GCC 12 at -O3 reports overlapping copies and overflows inside libstdc++'s own string and vector
# code that cannot happen (its inlined growth paths, seen as impossible sizes like 2^63); later
# releases no longer report them. Only the optimised build of GCC before 13 gets these two off.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  target_compile_options(orv_warnings INTERFACE
    $<$<AND:$<COMPILE_LANGUAGE:CXX>,$<CONFIG:Release>>:-Wno-restrict -Wno-stringop-overflow>)
endif()
