# Outputs, polygon operations and machine files.
list(APPEND BOARDCORE_OUTPUT_SOURCES
  output/contour_offset.cpp
  output/calc_outline.cpp
  output/calc_shape_adders.cpp
  output/calc_switches.cpp
  output/calc_compare.cpp
  output/polycalc_operations.cpp
  output/point_distance_table.cpp
  output/outline_pad_record.cpp
  output/serpentine_order.cpp
)
# The worker pool and the sharing out of region unions onto it.
list(APPEND BOARDCORE_OUTPUT_SOURCES
  output/worker_pool.cpp
  output/region_merge.cpp
)
# Pads: the clearance check report of pad separation, the report pair it
# writes, and centre-line cuts of pad areas.
list(APPEND BOARDCORE_OUTPUT_SOURCES
  output/safety_report.cpp
  output/clearance_report.cpp
  output/centre_line_cuts.cpp
)
# Laser cut paths: steps of outlines, kerf contours, lead-ins, pad cut paths
# and the hatch and mark fills.
list(APPEND BOARDCORE_OUTPUT_SOURCES
  output/laser/cut_steps.cpp
  output/laser/kerf_contours.cpp
  output/laser/lead_in.cpp
  output/laser/pad_cut_paths.cpp
  output/laser/hatch_crossings.cpp
  output/laser/hatch_fill.cpp
)
# The opening patterns of large pads.
list(APPEND BOARDCORE_OUTPUT_SOURCES
  output/operations/opening_pattern.cpp
)
# Cut order by annealing (a single tour, and slices on the worker pool) and
# the contour records of the stencil jobs and the laser program.
list(APPEND BOARDCORE_OUTPUT_SOURCES
  output/laser/tour_random.cpp
  output/laser/tour_anneal.cpp
  output/laser/tour_partition.cpp
  output/laser/shape_tour.cpp
  output/laser/contour_records.cpp
)
# The lines of the text stencil jobs as their readers take them.
list(APPEND BOARDCORE_OUTPUT_SOURCES
  output/laser/job_lines.cpp
)
# The stencil layers' contours: unique pads on the worker pool, outlines
# and mark fills.
list(APPEND BOARDCORE_OUTPUT_SOURCES
  output/laser/stencil_layer_writers.cpp
)
