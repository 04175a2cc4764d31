# Board document: run-time binding of sibling libraries and process-wide
# settings of the work object.
list(APPEND BOARDCORE_DOCUMENT_SOURCES
  document/polycalc_binding.cpp
  document/boardpaint_binding.cpp
  document/host_progress.cpp
  document/settings.cpp
)
# Edit records: what one user action changed, layer by layer.
list(APPEND BOARDCORE_DOCUMENT_SOURCES
  document/edit_change.cpp
)
# The board document above the model (the board layer, see
# boardcore/CMakeLists.txt): the edit history, packages and parts.
list(APPEND BOARDCORE_BOARD_SOURCES
  document/edit_history.cpp
  document/edit_apply.cpp
  document/pcb_package.cpp
  document/pcb_part.cpp
)
