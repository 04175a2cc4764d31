# Board object model: apertures and aperture tables.
list(APPEND BOARDCORE_MODEL_SOURCES
  model/gbr_dcode.cpp
  model/gbr_dcode_draw.cpp
  model/gbr_dcode_list.cpp
  model/gbr_dcode_table.cpp
  model/rotated_outline_cache.cpp
)
# Graphic items: the base, texts and their strokes, items as shapes.
list(APPEND BOARDCORE_MODEL_SOURCES
  model/gbr_item.cpp
  model/item_batch.cpp
  model/gbr_item_text.cpp
  model/text_strokes.cpp
  model/item_shapes.cpp
)
# Flashes, traces and the trace pattern records.
list(APPEND BOARDCORE_MODEL_SOURCES
  model/gbr_item_flash.cpp
  model/gbr_item_flash_draw.cpp
  model/gbr_item_trace.cpp
  model/trace_signature.cpp
)
# Sub-layers: the container and its adders, drawn shapes, regions, drawing.
list(APPEND BOARDCORE_MODEL_SOURCES
  model/gbr_sublayer.cpp
  model/sublayer_drawn_shapes.cpp
  model/sublayer_regions.cpp
  model/sublayer_draw.cpp
  model/sublayer_draw_records.cpp
)
# Sub-layer selection.
list(APPEND BOARDCORE_MODEL_SOURCES
  model/sublayer_selection.cpp
  model/sublayer_selection_order.cpp
  model/sublayer_growth.cpp
  model/trace_pattern_grouping.cpp
)
# Mirroring items onto the mirror twins of their apertures.
list(APPEND BOARDCORE_MODEL_SOURCES
  model/dcode_mirror_twin.cpp
  model/item_mirror.cpp
)
# Outlines back into trace items, one polarity rule for every edit.
list(APPEND BOARDCORE_MODEL_SOURCES
  model/shape_traces.cpp
)
# Sub-layer editing: list edits, array copies, flash explosion, pads from
# drawn items, and trace edits at a point.
list(APPEND BOARDCORE_MODEL_SOURCES
  model/sublayer_edit.cpp
  model/sublayer_array_copy.cpp
  model/flash_explode.cpp
  model/sublayer_pad_from_items.cpp
  model/trace_point_edit.cpp
)
# Layers: life and sub-layers, the name rule, parameters, drawing, items in
# and out, plain outlines.
list(APPEND BOARDCORE_MODEL_SOURCES
  model/gbr_layer.cpp
  model/layer_name_rule.cpp
  model/gbr_layer_params.cpp
  model/gbr_layer_draw.cpp
  model/gbr_layer_items.cpp
  model/gbr_layer_outline.cpp
)
# Layer services: item collectors, flash labels and flagged flashes, the
# text sub-layer, marker symbols.
list(APPEND BOARDCORE_MODEL_SOURCES
  model/layer_collectors.cpp
  model/flash_labels.cpp
  model/marker_symbols.cpp
)
# Layer selection and editing: selection over the sub-layers, the edit
# codes, copies into the layer's table, pads from outlines, snap points; and
# the transforms of the selection.
list(APPEND BOARDCORE_MODEL_SOURCES
  model/layer_selection.cpp
  model/layer_edit_codes.cpp
  model/layer_copies.cpp
  model/selection_transforms.cpp
)
# Layer outline caches: the merged outline, its regions and their unions.
list(APPEND BOARDCORE_MODEL_SOURCES
  model/layer_merged_outline.cpp
  model/layer_regions.cpp
  model/region_union.cpp
)
# Character finding and glyph learning, placement records and their label
# view, and the aperture views.
list(APPEND BOARDCORE_MODEL_SOURCES
  model/char_search.cpp
  model/char_finding.cpp
  model/char_results.cpp
  model/char_words.cpp
  model/xy_records.cpp
  model/dcode_views.cpp
)
# Pads: group recognition, separation, stepped areas and cuts.
list(APPEND BOARDCORE_MODEL_SOURCES
  model/pad_groups.cpp
  model/layer_pad_separation.cpp
  model/layer_stepped_areas.cpp
  model/layer_pad_cuts.cpp
)
# Pads from outlines: items from polycalc lists, polarity flattening and pad
# outlines to flashes, template copy finding.
list(APPEND BOARDCORE_MODEL_SOURCES
  model/layer_calc_items.cpp
  model/layer_pad_flashes.cpp
  model/template_copies.cpp
)
# Host exchange: host records to and from shapes and layers, the pad
# change, outline edits of the selection, the drawing tools' adders and
# the arrangement, and the measuring points of a sub-layer.
list(APPEND BOARDCORE_MODEL_SOURCES
  model/host_primitives.cpp
  model/layer_host_exchange.cpp
  model/layer_pad_change.cpp
  model/layer_outline_edits.cpp
  model/layer_arrange.cpp
  model/sublayer_measure_points.cpp
)
# The sub-layer adder only reader plug-ins use.
list(APPEND BOARDCORE_MODEL_SOURCES
  model/sublayer_reader_adds.cpp
)
# Project-file records: the bounded reader and writer, the read switches,
# and the aperture, layer, sub-layer and item records.
list(APPEND BOARDCORE_MODEL_SOURCES
  model/record_stream.cpp
  model/read_switches.cpp
  model/dcode_records.cpp
  model/layer_records.cpp
  model/sublayer_records.cpp
  model/item_records.cpp
)
