# Outputs, polygon operations and machine files.
list(APPEND BOARDCORE_SOURCES
  output/pad_recognition.cpp
  output/contour_offset.cpp
  output/calc_outline.cpp
)
