# Outputs, polygon operations and machine files.
list(APPEND BOARDCORE_OUTPUT_SOURCES
  output/contour_offset.cpp
  output/calc_outline.cpp
  output/polycalc_operations.cpp
)
