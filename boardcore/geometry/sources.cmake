# Geometry kernel: shapes, flattening, plane geometry, stroke outlines,
# hulls and measures. Includes only common/ and geometry/ headers; the
# polygon operations it needs are installed from above.
list(APPEND BOARDCORE_GEOMETRY_SOURCES
  geometry/shape.cpp
  geometry/arc_flatten.cpp
  geometry/plane.cpp
  geometry/stroke_outlines.cpp
  geometry/shape_transform.cpp
  geometry/shape_bounds.cpp
  geometry/shape_io.cpp
  geometry/shape_list.cpp
  geometry/shape_list_tags.cpp
  geometry/hull.cpp
  geometry/hull_calipers.cpp
  geometry/pad_recognition.cpp
  geometry/shape_measures.cpp
  geometry/shape_list_measures.cpp
  geometry/shape_snap.cpp
  geometry/shape_measure_points.cpp
  geometry/outline_edit.cpp
  geometry/arc_fit.cpp
  geometry/shape_convert.cpp
  geometry/repeated_shapes.cpp
  geometry/grow_shrink.cpp
  geometry/dash_cut.cpp
  geometry/cut_paths.cpp
  geometry/contour.cpp
  geometry/polygon_operations.cpp
  geometry/list_progress.cpp
)
