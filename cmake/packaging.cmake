# Installation (bin/zevo, its desktop entry and icons) and the Debian package:
#   cmake --install <build> [--prefix <dir>]      cpack --config <build>/CPackConfig.cmake
include(GNUInstallDirs)

install(TARGETS zevo RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# Loaded by the program at the first preview, found relative to the program.
install(TARGETS zevo_media_player LIBRARY DESTINATION ${ZEVO_MEDIA_PLAYER_MODULE_DIR})
install(FILES ${PROJECT_SOURCE_DIR}/assets/zevo.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/assets/zevo.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/256x256/apps)
install(FILES ${PROJECT_SOURCE_DIR}/assets/zevo.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zevo)
set(CPACK_PACKAGE_VENDOR "zevo developers")
set(CPACK_PACKAGE_CONTACT "zevo developers <zevo@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Desktop client for finding, previewing and downloading songs")
set(CPACK_PACKAGE_DESCRIPTION
  "芷檀音乐 (zevo) searches the Kuwo music service by song or singer, lists the songs found, previews them with their artist picture and downloads them as mp3 files into a folder of your choice.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The shared libraries the program links come from dpkg-shlibdeps; the media plugins that
# play the preview (http source, aac parser and decoder) are loaded at run time, so they
# are named here.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
  "gstreamer1.0-plugins-base, gstreamer1.0-plugins-good, gstreamer1.0-libav | gstreamer1.0-plugins-bad")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS
  "gstreamer1.0-plugins-bad, fonts-wqy-microhei | fonts-noto-cjk, xdg-utils")
include(CPack)
