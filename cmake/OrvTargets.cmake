# Helpers that turn folders into targets, so parallel work adds files without editing shared lists.

# A static library of every .cpp under DIR (recursively). An empty tree still yields a library.
function(orv_add_glob_library name dir)
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${dir}/*.cpp)
  if(NOT srcs)
    set(stub ${CMAKE_CURRENT_BINARY_DIR}/${name}_empty.cpp)
    file(WRITE ${stub} "namespace orv { int ${name}_empty_unit = 0; }\n")
    set(srcs ${stub})
  endif()
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE orv_warnings)
endfunction()

# tests/support as the library orv_test_support: the fixtures of the tests and the benchmarks (the
# loopback HTTP server, temp folders...). Made once, by whichever of the two trees comes first.
function(orv_add_test_support root)
  if(TARGET orv_test_support)
    return()
  endif()
  find_package(GTest REQUIRED)
  file(GLOB_RECURSE support_srcs CONFIGURE_DEPENDS ${root}/support/*.cpp)
  if(support_srcs)
    add_library(orv_test_support STATIC ${support_srcs})
  else()
    set(stub ${CMAKE_CURRENT_BINARY_DIR}/orv_test_support_empty.cpp)
    file(WRITE ${stub} "namespace orv { int orv_test_support_empty_unit = 0; }\n")
    add_library(orv_test_support STATIC ${stub})
  endif()
  target_include_directories(orv_test_support PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(orv_test_support PUBLIC orv_engine orv_game_server orv_httplib GTest::gtest
                        GTest::gmock)
  target_compile_definitions(orv_test_support PUBLIC
    ORV_SOURCE_DIR="${PROJECT_SOURCE_DIR}" ORV_BINARY_DIR="${PROJECT_BINARY_DIR}")
endfunction()

# One GoogleTest executable per folder of tests/ that holds *_test.cpp files, named after its path
# (tests/host/scene -> host_scene_test). tests/support is a library linked into all of them.
function(orv_add_test_tree root)
  find_package(GTest REQUIRED)
  include(GoogleTest)
  orv_add_test_support(${root})

  file(GLOB_RECURSE test_files CONFIGURE_DEPENDS ${root}/*_test.cpp)
  set(dirs "")
  foreach(f ${test_files})
    get_filename_component(d ${f} DIRECTORY)
    list(APPEND dirs ${d})
  endforeach()
  list(REMOVE_DUPLICATES dirs)
  foreach(d ${dirs})
    file(RELATIVE_PATH rel ${root} ${d})
    string(REPLACE "/" "_" exe ${rel})
    set(exe ${exe}_test)
    file(GLOB srcs CONFIGURE_DEPENDS ${d}/*.cpp)
    add_executable(${exe} ${srcs})
    # Linked like the runner: its symbols exported, so call chains name their frames.
    set_target_properties(${exe} PROPERTIES ENABLE_EXPORTS ON)
    target_link_libraries(${exe} PRIVATE orv_test_support GTest::gtest_main orv_warnings)
    if(EXISTS ${d}/CMakeLists.txt)
      # A folder may add build-time fixtures (packages, bundles) for its executable.
      set(ORV_TEST_TARGET ${exe})
      include(${d}/CMakeLists.txt)
    endif()
    gtest_discover_tests(${exe} WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
      DISCOVERY_TIMEOUT 60 DISCOVERY_MODE PRE_TEST PROPERTIES ENVIRONMENT "ORV_TEST_TMP=${CMAKE_CURRENT_BINARY_DIR}/test-tmp")
  endforeach()
endfunction()

# One benchmark executable per bench/*_bench.cpp, with the test fixtures of tests_root, and
# bench_table, which prints the table of ratios (scripts/bench.sh runs them all). With the tests
# on, each benchmark is also a test that runs it once at its smallest size (ORV_BENCH_SMOKE=1): it
# must still work and check its result; its time is not looked at.
function(orv_add_bench_tree root tests_root)
  find_package(benchmark REQUIRED)
  orv_add_test_support(${tests_root})
  file(GLOB benches CONFIGURE_DEPENDS ${root}/*_bench.cpp)
  foreach(b ${benches})
    get_filename_component(name ${b} NAME_WE)
    add_executable(${name} ${b})
    target_link_libraries(${name} PRIVATE orv_engine orv_test_support benchmark::benchmark
                          benchmark::benchmark_main)
    if(ORV_TESTS)
      add_test(NAME ${name}_smoke COMMAND ${name} --benchmark_min_time=0)
      set_tests_properties(${name}_smoke PROPERTIES ENVIRONMENT "ORV_BENCH_SMOKE=1")
    endif()
    # A benchmark may add what it links beside it (<name>.cmake, with ORV_BENCH_TARGET set).
    if(EXISTS ${root}/${name}.cmake)
      set(ORV_BENCH_TARGET ${name})
      include(${root}/${name}.cmake)
    endif()
  endforeach()
  add_executable(bench_table ${root}/table/bench_table.cpp)
  target_link_libraries(bench_table PRIVATE nlohmann_json::nlohmann_json orv_warnings)
endfunction()

# One libFuzzer target per fuzz/*_fuzz.cpp (clang only).
function(orv_add_fuzz_tree root)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(STATUS "ORV_FUZZ needs clang; fuzz targets skipped")
    return()
  endif()
  file(GLOB fuzzers CONFIGURE_DEPENDS ${root}/*_fuzz.cpp)
  foreach(f ${fuzzers})
    get_filename_component(name ${f} NAME_WE)
    add_executable(${name} ${f})
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    target_link_libraries(${name} PRIVATE orv_engine)
  endforeach()
endfunction()

# The engine's floors: one static library per line of LAYERS_FILE (first word: the folder under
# engine/), in order, each linking the one before it, the first linking orv_host. A folder may add
# build steps of its own (generated sources) in its CMakeLists.txt, included with ORV_LAYER_TARGET
# set to its library. orv_engine is an interface target for the whole engine (the top floor and,
# through it, all below).
function(orv_add_engine_layers layers_file)
  file(STRINGS ${layers_file} lines)
  set(below orv_host)
  set(layers "")
  foreach(line ${lines})
    if(line MATCHES "^([a-z_]+)[ \t]")
      set(layer ${CMAKE_MATCH_1})
      set(target orv_${layer})
      orv_add_glob_library(${target} ${PROJECT_SOURCE_DIR}/engine/${layer})
      target_link_libraries(${target} PUBLIC ${below})
      if(EXISTS ${PROJECT_SOURCE_DIR}/engine/${layer}/CMakeLists.txt)
        set(ORV_LAYER_TARGET ${target})
        include(${PROJECT_SOURCE_DIR}/engine/${layer}/CMakeLists.txt)
      endif()
      list(APPEND layers ${target})
      set(below ${target})
    endif()
  endforeach()
  add_library(orv_engine INTERFACE)
  if(ORV_SHARED_ENGINE)
    # One shared copy of the engine and the host, made of the floors' own object files, for every
    # program of the build: each test, benchmark and fuzz program then holds only its own code
    # (linked statically, each would carry the whole engine and its debug info). The floors stay
    # static libraries linking the floor below, as layers.txt orders them.
    set(objects $<TARGET_OBJECTS:orv_host>)
    foreach(layer ${layers})
      list(APPEND objects $<TARGET_OBJECTS:${layer}>)
    endforeach()
    add_library(orv_engine_shared SHARED ${objects})
    target_include_directories(orv_engine_shared PUBLIC ${PROJECT_SOURCE_DIR})
    foreach(layer orv_host ${layers})
      get_target_property(dirs ${layer} INTERFACE_INCLUDE_DIRECTORIES)
      if(dirs)
        target_include_directories(orv_engine_shared PUBLIC ${dirs})
      endif()
    endforeach()
    target_link_libraries(orv_engine_shared PUBLIC orv_deps)
    set_target_properties(orv_engine_shared PROPERTIES OUTPUT_NAME orv_engine LINKER_LANGUAGE CXX)
    target_link_libraries(orv_engine INTERFACE orv_engine_shared)
  else()
    target_link_libraries(orv_engine INTERFACE ${below})
  endif()
  # orv_host_runtime: the host for a program or library that links no engine floor (the game
  # server): the shared copy where there is one, so a test never holds the host twice.
  add_library(orv_host_runtime INTERFACE)
  if(ORV_SHARED_ENGINE)
    target_link_libraries(orv_host_runtime INTERFACE orv_engine_shared)
  else()
    target_link_libraries(orv_host_runtime INTERFACE orv_host)
  endif()
endfunction()
