# AddressSanitizer and UndefinedBehaviorSanitizer over everything the project builds.
if(ORV_SANITIZE)
  set(ORV_SAN_FLAGS -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  if(ORV_FUZZ AND CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    # clang 14 cannot emit the function-type check's prologue data next to the coverage counters
    # in coroutine bodies ("Cannot represent a difference across sections"); the fuzz build does
    # without that one check.
    list(APPEND ORV_SAN_FLAGS -fno-sanitize=function)
  endif()
  add_compile_options(${ORV_SAN_FLAGS})
  add_link_options(${ORV_SAN_FLAGS})
endif()

# The fuzz build instruments every library for coverage; the fuzz targets add the driver.
if(ORV_FUZZ AND CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()
