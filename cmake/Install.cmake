# Install layout (GNUInstallDirs) and the .deb package.
#
# bin/pinfish finds share/pinfish beside its own bin/ at run time (platform/core/data_location),
# so the same tree works under any prefix, a DESTDIR, or unpacked from the package.

set(PINFISH_APP_ID com.pinfish.game)
# AppStream wants screenshots at web addresses: where the publisher serves docs/'s pictures.
set(PINFISH_SCREENSHOT_URL "https://pinfish.invalid/screenshots" CACHE STRING
    "Web address where docs/'s screenshots are published (metainfo)")
set(PINFISH_MAINTAINER "Pinfish developers <maintainers@pinfish.invalid>" CACHE STRING
    "Maintainer named in the .deb")
set(PINFISH_RELEASE_DATE "2027-01-04")

# Icons: the SVG is drawn by tools/levels/icon.py; each hicolor size is rasterised from it.
add_executable(pinfish_icon ${CMAKE_SOURCE_DIR}/tools/icon/main.cpp)
target_compile_options(pinfish_icon PRIVATE ${PINFISH_WARNINGS})
target_link_libraries(pinfish_icon PRIVATE SDL2::SDL2 SDL2_image::SDL2_image)
set(PINFISH_ICON_SVG ${CMAKE_SOURCE_DIR}/packaging/pinfish.svg)
set(PINFISH_ICON_SIZES 16 22 24 32 48 64 128 256 512)
add_custom_command(
  OUTPUT ${PINFISH_GENERATED_DIR}/icons/.stamp
  COMMAND pinfish_icon ${PINFISH_ICON_SVG} ${PINFISH_GENERATED_DIR}/icons ${PINFISH_APP_ID} ${PINFISH_ICON_SIZES}
  COMMAND ${CMAKE_COMMAND} -E touch ${PINFISH_GENERATED_DIR}/icons/.stamp
  DEPENDS pinfish_icon ${PINFISH_ICON_SVG}
  COMMENT "Drawing the icon at its hicolor sizes")
add_custom_target(pinfish_icons ALL DEPENDS ${PINFISH_GENERATED_DIR}/icons/.stamp)

set(PINFISH_PACKAGING_OUT ${CMAKE_BINARY_DIR}/packaging)
configure_file(${CMAKE_SOURCE_DIR}/packaging/${PINFISH_APP_ID}.metainfo.xml.in
               ${PINFISH_PACKAGING_OUT}/${PINFISH_APP_ID}.metainfo.xml @ONLY)
configure_file(${CMAKE_SOURCE_DIR}/packaging/pinfish.6.in ${PINFISH_PACKAGING_OUT}/pinfish.6 @ONLY)
# Debian keeps man pages compressed; -n leaves the time out, so rebuilds give the same file.
add_custom_command(
  OUTPUT ${PINFISH_PACKAGING_OUT}/pinfish.6.gz
  COMMAND gzip -9 -n -c ${PINFISH_PACKAGING_OUT}/pinfish.6 > ${PINFISH_PACKAGING_OUT}/pinfish.6.gz
  DEPENDS ${PINFISH_PACKAGING_OUT}/pinfish.6
  COMMENT "Compressing the man page")
add_custom_target(pinfish_manpage ALL DEPENDS ${PINFISH_PACKAGING_OUT}/pinfish.6.gz)

set(PINFISH_SHARE ${CMAKE_INSTALL_DATADIR}/pinfish)
install(TARGETS pinfish RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${CMAKE_SOURCE_DIR}/assets/ DESTINATION ${PINFISH_SHARE})
install(DIRECTORY ${PINFISH_GENERATED_DIR}/sounds DESTINATION ${PINFISH_SHARE} PATTERN .stamp EXCLUDE)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/${PINFISH_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PINFISH_PACKAGING_OUT}/${PINFISH_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(DIRECTORY ${PINFISH_GENERATED_DIR}/icons/ DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor
        PATTERN .stamp EXCLUDE)
install(FILES ${PINFISH_ICON_SVG} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
        RENAME ${PINFISH_APP_ID}.svg)
install(FILES ${PINFISH_PACKAGING_OUT}/pinfish.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME pinfish)
set(CPACK_PACKAGE_VENDOR "Pinfish developers")
set(CPACK_PACKAGE_CONTACT "${PINFISH_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
# Library dependencies come from what the executable links; the fonts are opened by path at run
# time and the libraries of platform/core/shared_library.h on first use, which no library scan
# can see. Text is needed; the network, notifications and downloaded JPEGs are done without.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core, libsdl2-ttf-2.0-0")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libcurl4 | libcurl3-gnutls, libnotify4, libsdl2-image-2.0-0")
include(CPack)
