# Outputs, polygon operations and machine files.
list(APPEND BOARDCORE_SOURCES
  output/pad_recognition.cpp
)
