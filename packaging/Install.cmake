# The install layout: relocatable, found by the program from its own folder
# (<prefix>/bin/kbdconf reads <prefix>/share/kbdconf and runs <prefix>/libexec/kbdconf/...).
include(GNUInstallDirs)

# The keyboard's USB identity, read from the shipped config.xml, for the udev rule and the
# metadata's modalias. A change of the file reconfigures.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/res/config.xml)
file(READ ${CMAKE_SOURCE_DIR}/res/config.xml kbdconf_config)
string(REGEX MATCH "<usb[^>]*vid=\"(0[xX])?([0-9a-fA-F]+)\"" _ "${kbdconf_config}")
set(KBDCONF_VID "${CMAKE_MATCH_2}")
string(REGEX MATCH "<usb[^>]*pid=\"(0[xX])?([0-9a-fA-F]+)\"" _ "${kbdconf_config}")
set(KBDCONF_PID "${CMAKE_MATCH_2}")
if(NOT KBDCONF_VID MATCHES "^[0-9a-fA-F][0-9a-fA-F][0-9a-fA-F][0-9a-fA-F]$" OR
   NOT KBDCONF_PID MATCHES "^[0-9a-fA-F][0-9a-fA-F][0-9a-fA-F][0-9a-fA-F]$")
  message(FATAL_ERROR "res/config.xml must name the keyboard's vid and pid as four hexadecimal digits each")
endif()
string(TOLOWER "${KBDCONF_VID}" KBDCONF_VID)
string(TOLOWER "${KBDCONF_PID}" KBDCONF_PID)
string(TOUPPER "${KBDCONF_VID}" KBDCONF_VID_UPPER)
string(TOUPPER "${KBDCONF_PID}" KBDCONF_PID_UPPER)

set(KBDCONF_PACKAGING_OUT ${CMAKE_BINARY_DIR}/packaging)
configure_file(${CMAKE_SOURCE_DIR}/packaging/70-kbdconf.rules.in ${KBDCONF_PACKAGING_OUT}/70-kbdconf.rules @ONLY)
configure_file(${CMAKE_SOURCE_DIR}/packaging/kbdconf.desktop.in
               ${KBDCONF_PACKAGING_OUT}/${KBDCONF_APP_ID}.desktop @ONLY)
configure_file(${CMAKE_SOURCE_DIR}/packaging/kbdconf.metainfo.xml.in
               ${KBDCONF_PACKAGING_OUT}/${KBDCONF_APP_ID}.metainfo.xml @ONLY)

# Debian wants the manual page and the changelog compressed, without a time stamp.
find_program(GZIP_PROGRAM gzip REQUIRED)
foreach(doc kbdconf.1 changelog)
  add_custom_command(OUTPUT ${KBDCONF_PACKAGING_OUT}/${doc}.gz
    COMMAND ${GZIP_PROGRAM} -9nc ${CMAKE_SOURCE_DIR}/packaging/${doc} > ${KBDCONF_PACKAGING_OUT}/${doc}.gz
    DEPENDS ${CMAKE_SOURCE_DIR}/packaging/${doc} VERBATIM)
endforeach()
add_custom_target(kbdconf_packaging ALL
  DEPENDS ${KBDCONF_PACKAGING_OUT}/kbdconf.1.gz ${KBDCONF_PACKAGING_OUT}/changelog.gz)

if(TARGET kbdconf)
  install(TARGETS kbdconf RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
install(FILES res/config.xml res/keyboard.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/kbdconf)
install(DIRECTORY res/uires DESTINATION ${CMAKE_INSTALL_DATADIR}/kbdconf)
install(PROGRAMS packaging/kbdconf-grant-access DESTINATION ${CMAKE_INSTALL_LIBEXECDIR}/kbdconf)
install(FILES ${KBDCONF_PACKAGING_OUT}/${KBDCONF_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES res/uires/image/logo.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
        RENAME ${KBDCONF_APP_ID}.svg)
install(FILES ${KBDCONF_PACKAGING_OUT}/${KBDCONF_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
# udev reads rules from lib/udev/rules.d under the prefix /usr (and /), never /usr/local.
install(FILES ${KBDCONF_PACKAGING_OUT}/70-kbdconf.rules DESTINATION lib/udev/rules.d)
install(FILES ${KBDCONF_PACKAGING_OUT}/kbdconf.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES packaging/copyright ${KBDCONF_PACKAGING_OUT}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})
include(${CMAKE_CURRENT_LIST_DIR}/Package.cmake)
