# Board document: run-time binding of sibling libraries and process-wide
# settings of the work object.
list(APPEND BOARDCORE_DOCUMENT_SOURCES
  document/bindings/polycalc_binding.cpp
  document/bindings/boardpaint_binding.cpp
  document/reading/host_progress.cpp
  document/work/settings.cpp
)
# Edit records: what one user action changed, layer by layer.
list(APPEND BOARDCORE_DOCUMENT_SOURCES
  document/history/edit_change.cpp
)
# The board document above the model (the board layer, see
# boardcore/CMakeLists.txt): the edit history, packages and parts.
list(APPEND BOARDCORE_BOARD_SOURCES
  document/history/edit_history.cpp
  document/history/edit_apply.cpp
  document/history/action_recording.cpp
  document/parts/pcb_package.cpp
  document/parts/pcb_part.cpp
)
# pdfwriter's binding and the PDF drawing context.
list(APPEND BOARDCORE_DOCUMENT_SOURCES
  document/bindings/pdfwriter_binding.cpp
  document/bindings/pdf_context.cpp
  document/bindings/bound_libraries.cpp
)
# The work object (board layer): the document, its layer list and the
# polygon offset setting it hands polycalc.
list(APPEND BOARDCORE_BOARD_SOURCES
  document/work/pcb_work.cpp
  document/work/pcb_work_layers.cpp
  document/work/polygon_offset_type.cpp
)
# boardcore.so's flat shells of the work object and its layers; outside
# boardcore_core.
list(APPEND BOARDCORE_EXPORTS
  document/exports/work_exports.cpp
  document/exports/layer_exports.cpp
)
# Drawing and view of the document, marks and origins.
list(APPEND BOARDCORE_DOCUMENT_SOURCES
  document/work/draw_settings.cpp
  document/work/marks.cpp
)
list(APPEND BOARDCORE_BOARD_SOURCES
  document/work/pcb_work_draw.cpp
  document/work/board_views.cpp
)
list(APPEND BOARDCORE_EXPORTS
  document/exports/view_exports.cpp
  document/exports/draw_exports.cpp
  document/exports/grid_export.cpp
)
# Reader plug-ins: loading one per read (document layer), and the host that
# reads through it with its callback table (board layer). The document's
# ODB++ steps live with the outputs but build on the document, so they are
# board level too.
list(APPEND BOARDCORE_DOCUMENT_SOURCES
  document/reading/reader_plugin.cpp
)
list(APPEND BOARDCORE_BOARD_SOURCES
  document/reading/reader_host_table.cpp
  document/reading/reader_host.cpp
  output/pcb_steps.cpp
)
list(APPEND BOARDCORE_EXPORTS
  document/exports/step_exports.cpp
)
# The read driver: a plug-in read and the tidying after it, with its shells.
list(APPEND BOARDCORE_BOARD_SOURCES
  document/reading/read_driver.cpp
)
list(APPEND BOARDCORE_EXPORTS
  document/exports/read_exports.cpp
)
# The board block of the project file (board layer).
list(APPEND BOARDCORE_BOARD_SOURCES
  document/files/board_block.cpp
)
# Project files (binary and descriptor form), their package and part
# records, and the outline layer another project is put on.
list(APPEND BOARDCORE_BOARD_SOURCES
  document/files/project_records.cpp
  document/files/project_file.cpp
  document/files/project_descriptor.cpp
  document/work/outline_layer.cpp
)
list(APPEND BOARDCORE_EXPORTS
  document/exports/project_exports.cpp
)
# The outline libraries, the clipboard file and the inspection image, with
# their shells.
list(APPEND BOARDCORE_BOARD_SOURCES
  document/files/outline_libraries.cpp
  document/files/clipboard_file.cpp
  document/files/aoi_image.cpp
)
list(APPEND BOARDCORE_EXPORTS
  document/exports/document_file_exports.cpp
)
# Selection over layers, the drawing tools' additions and the placement
# selection (board layer), with their shells and those of undo.
list(APPEND BOARDCORE_BOARD_SOURCES
  document/work/work_selection.cpp
  document/work/work_selection_edits.cpp
  document/work/work_selection_queries.cpp
  document/work/work_transforms.cpp
  document/work/work_additions.cpp
  document/work/work_bom.cpp
  document/work/work_layer_functions.cpp
)
list(APPEND BOARDCORE_EXPORTS
  document/exports/selection_exports.cpp
  document/exports/edit_exports.cpp
)
# The drawing origin of a document; the shells of fixed answers, of work
# still to come (one table, pending_exports_p.h) and of the origin.
list(APPEND BOARDCORE_BOARD_SOURCES
  document/work/work_origin.cpp
  document/work/work_checks.cpp
  document/work/work_host_drawing.cpp
)
list(APPEND BOARDCORE_EXPORTS
  document/exports/fixed_exports.cpp
  document/exports/pending_exports.cpp
  document/exports/origin_export.cpp
  document/exports/check_exports.cpp
)
# The QR code of a text, host contours offset and rounded, the pad and
# outline edits of the selection and the numbered dispatchers' settings
# (board layer), with their shells.
list(APPEND BOARDCORE_BOARD_SOURCES
  document/work/qr_modules.cpp
  document/work/host_contours.cpp
  document/work/dispatch_settings.cpp
  document/work/work_pad_edits.cpp
  document/work/work_net_objects.cpp
  document/work/work_conversion.cpp
)
list(APPEND BOARDCORE_EXPORTS
  document/exports/polygon_exports.cpp
  document/exports/pad_edit_exports.cpp
  document/exports/selection_query_exports.cpp
  document/exports/dispatch_exports.cpp
)
# Part names, placement texts, character finding, snapping and single-item
# edits (board layer), with their shells.
list(APPEND BOARDCORE_BOARD_SOURCES
  document/parts/part_naming.cpp
  document/work/text_positions.cpp
  document/work/char_finding_work.cpp
  document/work/picked_edits.cpp
)
list(APPEND BOARDCORE_EXPORTS
  document/exports/naming_exports.cpp
  document/exports/picked_edit_exports.cpp
)
# The board's Gerber, pad-lines Gerber and PDF writers (board layer), with
# their shells.
list(APPEND BOARDCORE_BOARD_SOURCES
  output/writers/gerber_writer.cpp
  output/writers/pad_lines_writer.cpp
  output/writers/pdf_writer.cpp
  output/writers/dxf_solids.cpp
  output/writers/dxf_band_walk.cpp
  output/writers/dxf_writer.cpp
  output/writers/cam_writer.cpp
  output/writers/bitmap_writer.cpp
  output/operations/qr_reading.cpp
  output/laser/laser_program.cpp
)
# The first layer's outline as a grid-corrected, straightened Gerber file
# (board layer; its shell is the net-object dispatcher's).
list(APPEND BOARDCORE_BOARD_SOURCES
  document/work/work_contour_gerber.cpp
)
# The stencil job readers (board layer); their shell is the dispatcher's.
list(APPEND BOARDCORE_BOARD_SOURCES
  output/laser/job_reading.cpp
  output/laser/lmd_reader.cpp
  output/laser/stc_reader.cpp
  output/laser/tcm_reader.cpp
)
# The stencil job writer (board layer); its shell is the dispatcher's.
list(APPEND BOARDCORE_BOARD_SOURCES
  output/laser/stencil_job_writer.cpp
)
list(APPEND BOARDCORE_EXPORTS
  document/exports/output_exports.cpp
)
# Nets from the copper through drill spans, the part, pin and net lists and
# the Gerber-to-CAD frame (board layer), with their shells.
list(APPEND BOARDCORE_BOARD_SOURCES
  document/parts/part_pins.cpp
  document/parts/work_nets.cpp
  document/parts/work_part_list.cpp
  document/parts/work_pin_lists.cpp
  document/parts/work_net_list.cpp
  document/work/gerber_to_cad.cpp
  document/work/work_parts_from_pads.cpp
  document/work/work_part_making.cpp
  document/work/work_parts_to_pads.cpp
)
list(APPEND BOARDCORE_EXPORTS
  document/exports/part_exports.cpp
)
# Selection and processing operations: strokes joined into paths, arcs
# fitted, trace names emptied, part arrays and openings in large pads
# (board layer; their shells are the dispatchers').
list(APPEND BOARDCORE_BOARD_SOURCES
  output/operations/line_joins.cpp
  output/operations/trace_edits.cpp
  output/operations/part_arrays.cpp
  output/operations/pad_openings.cpp
)
# Layers made from layers: component layers, the board material and the
# found-parts layer (board layer), with their shells.
list(APPEND BOARDCORE_BOARD_SOURCES
  output/operations/component_layers.cpp
  output/operations/board_material.cpp
)
# The two-up panel of a board and its other side (board layer).
list(APPEND BOARDCORE_BOARD_SOURCES
  document/work/work_panel_layout.cpp
)
list(APPEND BOARDCORE_EXPORTS
  document/exports/layer_build_exports.cpp
)
# Components from placement data: the pad pattern search and the
# placement-guided extraction (board layer), with their shell.
list(APPEND BOARDCORE_BOARD_SOURCES
  output/cad/pad_records.cpp
  output/cad/pad_pattern_search.cpp
  output/cad/xy_components.cpp
)
list(APPEND BOARDCORE_EXPORTS
  document/exports/xy_component_exports.cpp
)
# Part names for copies of a trace group from placement labels (board
# layer; its shell is the dispatcher's).
list(APPEND BOARDCORE_BOARD_SOURCES
  output/operations/trace_naming.cpp
)
# The named-object and part-template libraries and the search that places
# templates among the pads (board layer), with their shells.
list(APPEND BOARDCORE_BOARD_SOURCES
  document/work/work_named_objects.cpp
  document/work/work_part_library.cpp
  document/work/work_part_placement.cpp
)
list(APPEND BOARDCORE_EXPORTS
  document/exports/library_exports.cpp
)
