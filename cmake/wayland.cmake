# Wayland: libwayland-client and xkbcommon, and wayland-scanner to turn the
# protocols' XML into C at build time.
#
#   brivel_wayland_protocols(TARGET XML...)
# generates each protocol's client header and glue code into the build tree
# and builds the code into TARGET, whose sources then include
# "<name>-client-protocol.h" (name: the XML file's, without .xml). An XML
# given by name alone ("xdg-shell") is looked up in the system's
# wayland-protocols (stable/, then staging/); otherwise it is a path.
pkg_check_modules(WAYLAND_CLIENT IMPORTED_TARGET wayland-client)
pkg_check_modules(XKBCOMMON IMPORTED_TARGET xkbcommon)
pkg_check_modules(WAYLAND_PROTOCOLS wayland-protocols)
pkg_get_variable(WAYLAND_SCANNER_PATH wayland-scanner wayland_scanner)
if(NOT WAYLAND_SCANNER_PATH)
  find_program(WAYLAND_SCANNER_PATH wayland-scanner)
endif()
pkg_get_variable(WAYLAND_PROTOCOLS_DIR wayland-protocols pkgdatadir)

set(BRIVEL_WAYLAND_FOUND OFF)
if(WAYLAND_CLIENT_FOUND AND XKBCOMMON_FOUND AND WAYLAND_PROTOCOLS_FOUND AND WAYLAND_SCANNER_PATH)
  set(BRIVEL_WAYLAND_FOUND ON)
endif()

function(brivel_wayland_protocols target)
  set(out ${CMAKE_CURRENT_BINARY_DIR}/wayland-protocols-${target})
  file(MAKE_DIRECTORY ${out})
  foreach(xml ${ARGN})
    if(NOT xml MATCHES "/")
      set(found)
      foreach(kind stable staging)
        if(EXISTS ${WAYLAND_PROTOCOLS_DIR}/${kind}/${xml}/${xml}.xml)
          set(found ${WAYLAND_PROTOCOLS_DIR}/${kind}/${xml}/${xml}.xml)
          break()
        endif()
        file(GLOB versioned ${WAYLAND_PROTOCOLS_DIR}/${kind}/*/${xml}.xml)
        if(versioned)
          list(GET versioned 0 found)
          break()
        endif()
      endforeach()
      if(NOT found)
        message(FATAL_ERROR "wayland-protocols has no ${xml}")
      endif()
      set(xml ${found})
    endif()
    get_filename_component(name ${xml} NAME_WE)
    add_custom_command(
      OUTPUT ${out}/${name}-client-protocol.h ${out}/${name}-protocol.c
      COMMAND ${WAYLAND_SCANNER_PATH} client-header ${xml} ${out}/${name}-client-protocol.h
      COMMAND ${WAYLAND_SCANNER_PATH} private-code ${xml} ${out}/${name}-protocol.c
      DEPENDS ${xml}
      VERBATIM)
    target_sources(${target} PRIVATE ${out}/${name}-protocol.c ${out}/${name}-client-protocol.h)
  endforeach()
  target_include_directories(${target} PRIVATE ${out})
endfunction()
