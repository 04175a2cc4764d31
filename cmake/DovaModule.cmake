# dova_module(<name> [SOURCES ...] [EXPORTS file] [LIBS ...])
#
# Builds <name>_core, a static library of the module's code that unit tests
# link directly, and <name>.so, the module loaded at run time from the
# program folder. EXPORTS names the files of extern "C" shells (kept out of
# the core so tests can link the core without the flat surface).
function(dova_module name)
  cmake_parse_arguments(M "" "" "SOURCES;EXPORTS;LIBS;INCLUDES" ${ARGN})
  if(M_SOURCES)
    add_library(${name}_core STATIC ${M_SOURCES})
  else()
    add_library(${name}_core INTERFACE)
  endif()
  get_target_property(core_type ${name}_core TYPE)
  if(core_type STREQUAL "INTERFACE_LIBRARY")
    set(scope INTERFACE)
  else()
    set(scope PUBLIC)
  endif()
  target_include_directories(${name}_core ${scope} ${CMAKE_CURRENT_SOURCE_DIR} ${M_INCLUDES})
  target_link_libraries(${name}_core ${scope} dova_common ${M_LIBS})

  if(NOT M_EXPORTS)
    set(M_EXPORTS ${DOVA_EMPTY_EXPORTS})
  endif()
  add_library(${name} MODULE ${M_EXPORTS})
  set_target_properties(${name} PROPERTIES PREFIX "" SUFFIX ".so")
  target_link_libraries(${name} PRIVATE ${name}_core)
  # C++ symbols stay inside the module even where the standard library's
  # templates carry default visibility; only the flat C entries are seen.
  target_link_options(${name} PRIVATE
    -Wl,--version-script=${DOVA_MODULE_MAP} -Wl,--no-undefined)
  set_property(TARGET ${name} APPEND PROPERTY LINK_DEPENDS ${DOVA_MODULE_MAP})
endfunction()

set(DOVA_MODULE_MAP ${CMAKE_CURRENT_LIST_DIR}/module.map)
set(DOVA_EMPTY_EXPORTS ${CMAKE_CURRENT_LIST_DIR}/empty_exports.cpp)
