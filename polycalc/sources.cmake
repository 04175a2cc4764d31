list(APPEND POLYCALC_SOURCES separation.cpp separation_pool.cpp pad_search.cpp group_sides.cpp)
list(APPEND POLYCALC_SOURCES gerber_format.cpp gerber_writer.cpp gerber_reduced.cpp)
list(APPEND POLYCALC_SOURCES
  arc_flatten.cpp
  arc_rebuild.cpp
  calc_shape.cpp
  calc_list.cpp
  centre_cuts.cpp
  clip_ops.cpp
  library_state.cpp
  merge_pool.cpp
  nearest.cpp
  gaps.cpp
  offsets.cpp
  pad_cuts.cpp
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
  exports_frame.cpp
  exports_gerber.cpp)
