# Selection engine: whole-board edits of the selection, built on the model.
list(APPEND BOARDCORE_SELECTION_SOURCES
  selection/shape_traces.cpp
)
