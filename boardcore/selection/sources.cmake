# Selection engine: whole-board edits of the selection, built on the model.
# (Shapes back into traces, the rule the model's edits share, lives in
# model/shape_traces.h.)
list(APPEND BOARDCORE_SELECTION_SOURCES
)
# Nets: copper contours joined through drill spans, grouped and numbered.
list(APPEND BOARDCORE_SELECTION_SOURCES
  selection/copper_connectivity.cpp
)
# Checks: clearance pairs between a layer's regions or part groups, stencil
# openings against their pads.
list(APPEND BOARDCORE_SELECTION_SOURCES
  selection/clearance_check.cpp
  selection/stencil_check.cpp
)
# Trace patterns: signatures of traces, placements of one pattern in another,
# and the body rectangle of an item group.
list(APPEND BOARDCORE_SELECTION_SOURCES
  selection/trace_patterns.cpp
  selection/items_min_area_rect.cpp
)
# The pads-from-image output's control grid, and the pieces of the two-up
# panel of a board and its other side.
list(APPEND BOARDCORE_SELECTION_SOURCES
  selection/contour_grid.cpp
  selection/panel_layout.cpp
)
# The similar-group search of the edit centre's work layer.
list(APPEND BOARDCORE_SELECTION_SOURCES
  selection/similar_groups.cpp
)
