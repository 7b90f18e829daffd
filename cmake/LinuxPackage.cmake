# Installing Orvex on a Linux desktop and packaging it as a .deb: the program, its desktop
# entry, its icon in the hicolor theme and its AppStream metadata, all under one id.
if(WIN32)
  return()  # the Windows build carries these as resources in Orvex.exe
endif()

include(GNUInstallDirs)

set(ORVEX_APP_ID org.orvex.Orvex)
set(ORVEX_ICON_SIZES 16 32 48 64 128 256)
set(orvex_linux_data ${PROJECT_SOURCE_DIR}/packaging/linux)
set(orvex_icons ${PROJECT_SOURCE_DIR}/resources/icon)

install(TARGETS Orvex RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${orvex_linux_data}/${ORVEX_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
# The metadata, the changelog and the manual page take the version from project().
set(orvex_generated ${PROJECT_BINARY_DIR}/packaging)
configure_file(${orvex_linux_data}/${ORVEX_APP_ID}.metainfo.xml.in
               ${orvex_generated}/${ORVEX_APP_ID}.metainfo.xml @ONLY)
configure_file(${orvex_linux_data}/changelog.in ${orvex_generated}/changelog @ONLY)
configure_file(${orvex_linux_data}/Orvex.1.in ${orvex_generated}/Orvex.1 @ONLY)
# Compressed as Debian asks, without a name or time stamp in the gzip header, so that the
# bytes depend on the text alone.
foreach(doc changelog Orvex.1)
  add_custom_command(OUTPUT ${orvex_generated}/${doc}.gz
    COMMAND gzip -9nc ${orvex_generated}/${doc} > ${orvex_generated}/${doc}.gz
    DEPENDS ${orvex_generated}/${doc}
    VERBATIM)
endforeach()
add_custom_target(orvex-docs ALL
  DEPENDS ${orvex_generated}/changelog.gz ${orvex_generated}/Orvex.1.gz)

install(FILES ${orvex_generated}/${ORVEX_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${orvex_linux_data}/copyright ${orvex_generated}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/orvex)
install(FILES ${orvex_generated}/Orvex.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
foreach(size IN LISTS ORVEX_ICON_SIZES)
  install(FILES ${orvex_icons}/orvex-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
          RENAME ${ORVEX_APP_ID}.png)
endforeach()
install(FILES ${orvex_icons}/orvex.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
        RENAME ${ORVEX_APP_ID}.svg)

# cpack -G DEB: orvex_1.0.0.0_amd64.deb, installed under /usr, with the Qt libraries it links
# to declared by dpkg-shlibdeps (from dpkg-dev).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME orvex)
set(CPACK_PACKAGE_VENDOR "The Orvex developers")
set(CPACK_PACKAGE_CONTACT "The Orvex developers <developers@orvex.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "watch what becomes of references to windows that close themselves")
# Lines within 80 characters, as Debian's checker wants them.
set(CPACK_PACKAGE_DESCRIPTION
    "Orvex is a small desktop program that lets you watch what becomes of\n\
references to windows that destroy themselves when they are closed.")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Faces close to Tahoma's metrics (without them Qt takes whatever sans-serif face is there),
# and Qt's Wayland platform, without which a Wayland session runs Orvex through XWayland.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-dejavu-core, qt6-wayland")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://orvex.org/)
include(CPack)
