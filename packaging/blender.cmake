# SPDX-License-Identifier: GPL-2.0-or-later
# The Blender exporter add-on and what its "Write a show" needs: the add-on
# folder and a zip of it (what Blender's Install add-on button takes) under
# share/vexmont/blender, the headless export script beside them, and the
# fixed parts every show holds (start-up pictures, font, flares, panel
# pictures, tunes) in share/vexmont/show-parts, written by the generator at
# build time.
set(VEXMONT_ADDON_SOURCE ${PROJECT_SOURCE_DIR}/tools/blender/vexmont_export)
file(GLOB VEXMONT_ADDON_FILES CONFIGURE_DEPENDS ${VEXMONT_ADDON_SOURCE}/*.py ${VEXMONT_ADDON_SOURCE}/*.toml)
set(VEXMONT_ADDON_STAGE ${CMAKE_BINARY_DIR}/blender-addon)
set(VEXMONT_ADDON_ZIP ${CMAKE_BINARY_DIR}/vexmont_export.zip)
set(VEXMONT_SHOW_PARTS ${CMAKE_BINARY_DIR}/show-parts)
add_custom_command(
  OUTPUT ${VEXMONT_ADDON_ZIP}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${VEXMONT_ADDON_STAGE}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${VEXMONT_ADDON_STAGE}/vexmont_export
  COMMAND ${CMAKE_COMMAND} -E copy ${VEXMONT_ADDON_FILES} ${VEXMONT_ADDON_STAGE}/vexmont_export
  COMMAND ${CMAKE_COMMAND} -E rm -f ${VEXMONT_ADDON_ZIP}
  COMMAND ${CMAKE_COMMAND} -E chdir ${VEXMONT_ADDON_STAGE} ${CMAKE_COMMAND} -E tar cf ${VEXMONT_ADDON_ZIP} --format=zip
          vexmont_export
  DEPENDS ${VEXMONT_ADDON_FILES}
  COMMENT "Packing the Blender add-on"
  VERBATIM)
add_custom_command(
  OUTPUT ${CMAKE_BINARY_DIR}/show-parts.stamp
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${VEXMONT_SHOW_PARTS}
  COMMAND demogen --fixed ${VEXMONT_SHOW_PARTS}
  COMMAND ${CMAKE_COMMAND} -E touch ${CMAKE_BINARY_DIR}/show-parts.stamp
  DEPENDS demogen
  COMMENT "Writing the shows' fixed parts"
  VERBATIM)
add_custom_target(blender_addon ALL DEPENDS ${VEXMONT_ADDON_ZIP} ${CMAKE_BINARY_DIR}/show-parts.stamp)

install(FILES ${VEXMONT_ADDON_FILES} DESTINATION ${CMAKE_INSTALL_DATADIR}/vexmont/blender/vexmont_export)
install(FILES ${VEXMONT_ADDON_ZIP} ${PROJECT_SOURCE_DIR}/tools/blender/export.py
        DESTINATION ${CMAKE_INSTALL_DATADIR}/vexmont/blender)
install(DIRECTORY ${VEXMONT_SHOW_PARTS}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/vexmont/show-parts)
