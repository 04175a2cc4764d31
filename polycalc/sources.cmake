list(APPEND POLYCALC_SOURCES
  arc_flatten.cpp
  calc_shape.cpp
  calc_list.cpp
  library_state.cpp
  primitives.cpp)
list(APPEND POLYCALC_EXPORTS
  exports.cpp)
