list(APPEND POLYCALC_SOURCES
  arc_flatten.cpp
  arc_rebuild.cpp
  calc_shape.cpp
  calc_list.cpp
  clip_ops.cpp
  library_state.cpp
  merge_pool.cpp
  offsets.cpp
  overlap.cpp
  polarity.cpp
  outside_libs.cpp
  primitives.cpp
  raster_search.cpp
  subtract.cpp
  test_report.cpp
  union.cpp)
list(APPEND POLYCALC_EXPORTS
  exports.cpp
  exports_frame.cpp)
