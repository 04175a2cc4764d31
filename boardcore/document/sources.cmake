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
# pdfwriter's binding and the PDF drawing context.
list(APPEND BOARDCORE_DOCUMENT_SOURCES
  document/pdfwriter_binding.cpp
  document/pdf_context.cpp
  document/bound_libraries.cpp
)
# The work object (board layer): the document, its layer list and the
# polygon offset setting it hands polycalc.
list(APPEND BOARDCORE_BOARD_SOURCES
  document/pcb_work.cpp
  document/pcb_work_layers.cpp
  document/polygon_offset_type.cpp
)
# boardcore.so's flat shells of the work object and its layers; outside
# boardcore_core.
list(APPEND BOARDCORE_EXPORTS
  document/work_exports.cpp
  document/layer_exports.cpp
)
# Drawing and view of the document, marks and origins.
list(APPEND BOARDCORE_DOCUMENT_SOURCES
  document/draw_settings.cpp
  document/marks.cpp
)
list(APPEND BOARDCORE_BOARD_SOURCES
  document/pcb_work_draw.cpp
  document/board_views.cpp
)
list(APPEND BOARDCORE_EXPORTS
  document/view_exports.cpp
  document/draw_exports.cpp
  document/grid_export.cpp
)
# Reader plug-ins: loading one per read (document layer), and the host that
# reads through it with its callback table (board layer). The document's
# ODB++ steps live with the outputs but build on the document, so they are
# board level too.
list(APPEND BOARDCORE_DOCUMENT_SOURCES
  document/reader_plugin.cpp
)
list(APPEND BOARDCORE_BOARD_SOURCES
  document/reader_host_table.cpp
  document/reader_host.cpp
  output/pcb_steps.cpp
)
list(APPEND BOARDCORE_EXPORTS
  document/step_exports.cpp
)
# The read driver: a plug-in read and the tidying after it, with its shells.
list(APPEND BOARDCORE_BOARD_SOURCES
  document/read_driver.cpp
)
list(APPEND BOARDCORE_EXPORTS
  document/read_exports.cpp
)
# The board block of the project file (board layer).
list(APPEND BOARDCORE_BOARD_SOURCES
  document/board_block.cpp
)
# Project files (binary and descriptor form), their package and part
# records, and the outline layer another project is put on.
list(APPEND BOARDCORE_BOARD_SOURCES
  document/project_records.cpp
  document/project_file.cpp
  document/project_descriptor.cpp
  document/outline_layer.cpp
)
list(APPEND BOARDCORE_EXPORTS
  document/project_exports.cpp
)
# The outline libraries, the clipboard file and the inspection image, with
# their shells.
list(APPEND BOARDCORE_BOARD_SOURCES
  document/outline_libraries.cpp
  document/clipboard_file.cpp
  document/aoi_image.cpp
)
list(APPEND BOARDCORE_EXPORTS
  document/document_file_exports.cpp
)
# Selection over layers, the drawing tools' additions and the placement
# selection (board layer), with their shells and those of undo.
list(APPEND BOARDCORE_BOARD_SOURCES
  document/work_selection.cpp
  document/work_selection_edits.cpp
  document/work_transforms.cpp
  document/action_recording.cpp
  document/work_additions.cpp
  document/work_bom.cpp
)
list(APPEND BOARDCORE_EXPORTS
  document/selection_exports.cpp
  document/edit_exports.cpp
)
# The drawing origin of a document; the shells of fixed answers, of work
# still to come (one table, pending_exports_p.h) and of the origin.
list(APPEND BOARDCORE_BOARD_SOURCES
  document/work_origin.cpp
)
list(APPEND BOARDCORE_EXPORTS
  document/fixed_exports.cpp
  document/pending_exports.cpp
  document/origin_export.cpp
)
# The QR code of a text, host contours offset and rounded, the pad and
# outline edits of the selection and the numbered dispatchers' settings
# (board layer), with their shells.
list(APPEND BOARDCORE_BOARD_SOURCES
  document/qr_modules.cpp
  document/host_contours.cpp
  document/dispatch_settings.cpp
  document/work_pad_edits.cpp
)
list(APPEND BOARDCORE_EXPORTS
  document/polygon_exports.cpp
  document/pad_edit_exports.cpp
  document/dispatch_exports.cpp
)
# Part names, placement texts, character finding, snapping and single-item
# edits (board layer), with their shells.
list(APPEND BOARDCORE_BOARD_SOURCES
  document/part_naming.cpp
  document/text_positions.cpp
  document/char_finding_work.cpp
  document/picked_edits.cpp
)
list(APPEND BOARDCORE_EXPORTS
  document/naming_exports.cpp
  document/picked_edit_exports.cpp
)
