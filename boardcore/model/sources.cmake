# Board object model: apertures and aperture tables.
list(APPEND BOARDCORE_MODEL_SOURCES
  model/gbr_dcode.cpp
  model/gbr_dcode_draw.cpp
  model/gbr_dcode_list.cpp
  model/gbr_dcode_table.cpp
  model/rotated_outline_cache.cpp
)
