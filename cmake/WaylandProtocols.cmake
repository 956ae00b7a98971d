# The C code wayland-scanner makes of a protocol description, added to TARGET: SIDE "client" or
# "server" (the header <name>-<side>.h) and the interfaces (<name>-protocol.c), in OUTDIR, which
# TARGET then includes. <name> is the description's file name without ".xml".
function(add_wayland_protocol target side xml outdir)
  get_filename_component(protocol ${xml} NAME_WE)
  add_custom_command(
    OUTPUT ${outdir}/${protocol}-${side}.h ${outdir}/${protocol}-protocol.c
    COMMAND ${CMAKE_COMMAND} -E make_directory ${outdir}
    COMMAND ${WAYLAND_SCANNER} ${side}-header ${xml} ${outdir}/${protocol}-${side}.h
    COMMAND ${WAYLAND_SCANNER} private-code ${xml} ${outdir}/${protocol}-protocol.c
    DEPENDS ${xml}
    COMMENT "Generating the Wayland ${side} code of ${protocol}"
    VERBATIM)
  target_sources(${target} PRIVATE ${outdir}/${protocol}-${side}.h ${outdir}/${protocol}-protocol.c)
  target_include_directories(${target} PRIVATE ${outdir})
endfunction()
