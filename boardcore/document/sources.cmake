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
