# The tree is written by the orv-scene writer.
target_link_libraries(${ORV_BENCH_TARGET} PRIVATE orv_scene_writer)
