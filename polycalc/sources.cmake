# polycalc's sources by family; the flat entries stay apart from the core.
# Object lists, their shapes and the shape primitives.
list(APPEND POLYCALC_SOURCES
  list/arc_flatten.cpp
  list/arc_rebuild.cpp
  list/calc_list.cpp
  list/calc_shape.cpp
  list/progress.cpp
  list/primitives.cpp)
# Library state and the outside libraries polyclip and gapraster.
list(APPEND POLYCALC_SOURCES
  frame/clip_ops.cpp
  frame/library_state.cpp
  frame/outside_libs.cpp
  frame/raster_search.cpp)
# Unions and the merge tree.
list(APPEND POLYCALC_SOURCES
  union/box_grid.cpp
  union/merge_pool.cpp
  union/tree_union.cpp
  union/union.cpp
  union/union_progress.cpp)
# Offsets, overlaps, polarity, subtraction and the measurement report.
list(APPEND POLYCALC_SOURCES
  operations/measure_report.cpp
  operations/offsets.cpp
  operations/overlap.cpp
  operations/polarity.cpp
  operations/subtract.cpp)
# Separation into connected groups and the pad search.
list(APPEND POLYCALC_SOURCES
  separation/group_sides.cpp
  separation/pad_search.cpp
  separation/separation.cpp
  separation/separation_pool.cpp)
# Gaps, distances and cuts.
list(APPEND POLYCALC_SOURCES
  gaps/centre_cuts.cpp
  gaps/gaps.cpp
  gaps/nearest.cpp
  gaps/pad_cuts.cpp)
# The Gerber writer.
list(APPEND POLYCALC_SOURCES
  gerber_writer/gerber_format.cpp
  gerber_writer/gerber_reduced.cpp
  gerber_writer/gerber_writer.cpp)
list(APPEND POLYCALC_EXPORTS
  exports.cpp
  exports_frame.cpp
  exports_gerber.cpp)
