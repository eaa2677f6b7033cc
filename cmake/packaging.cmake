# SPDX-FileCopyrightText: 2026 zevo developers
# SPDX-License-Identifier: GPL-3.0-or-later

# Installation (programs with their man pages, the desktop entry, icons, AppStream
# metadata, copyright and changelog) and the Debian package:
#   cmake --install <build> [--prefix <dir>]      cpack --config <build>/CPackConfig.cmake
# scripts/check-package.sh builds the package and checks it with lintian and appstreamcli.
include(GNUInstallDirs)

set(ZEVO_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/zevo)
# The compressed documents are made by the build (target zevo_docs, part of "all").
add_custom_target(zevo_docs ALL)

# Installs `source` gzipped as <destination>/<name>.gz; -n keeps the time stamp out, so the
# package builds the same twice.
function(zevo_install_gzipped source destination name)
  set(gz ${PROJECT_BINARY_DIR}/docs/${name}.gz)
  add_custom_command(OUTPUT ${gz}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/docs
    COMMAND gzip -9n -c ${source} > ${gz}
    DEPENDS ${source} VERBATIM)
  add_custom_target(zevo_doc_${name} DEPENDS ${gz})
  add_dependencies(zevo_docs zevo_doc_${name})
  install(FILES ${gz} DESTINATION ${destination})
endfunction()

# An installed program and its man page (docs/<program>.<section>):
#   zevo_install_program(<target> <man page>)
function(zevo_install_program target man_page)
  # Read-only relocations resolved at start, as Debian builds its programs.
  target_link_options(${target} PRIVATE LINKER:-z,relro LINKER:-z,now)
  install(TARGETS ${target} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  get_filename_component(page_name ${man_page} NAME)
  string(REGEX MATCH "[1-9]$" section ${page_name})
  zevo_install_gzipped(${man_page} ${CMAKE_INSTALL_MANDIR}/man${section} ${page_name})
endfunction()

zevo_install_program(zevo ${PROJECT_SOURCE_DIR}/docs/zevo.1)
zevo_install_program(zevo-cli ${PROJECT_SOURCE_DIR}/docs/zevo-cli.1)
# zevo-cli's completions, where bash, zsh and fish look for them.
set(completions ${PROJECT_SOURCE_DIR}/src/cli/completions)
install(FILES ${completions}/zevo-cli.bash
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME zevo-cli)
install(FILES ${completions}/_zevo-cli DESTINATION ${CMAKE_INSTALL_DATADIR}/zsh/vendor-completions)
install(FILES ${completions}/zevo-cli.fish DESTINATION ${CMAKE_INSTALL_DATADIR}/fish/vendor_completions.d)
# Loaded by the program at the first preview, found relative to the program.
install(TARGETS zevo_media_player LIBRARY DESTINATION ${ZEVO_MEDIA_PLAYER_MODULE_DIR})
target_link_options(zevo_media_player PRIVATE LINKER:-z,relro LINKER:-z,now)

install(FILES ${PROJECT_SOURCE_DIR}/assets/zevo.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/assets/zevo.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/256x256/apps)
install(FILES ${PROJECT_SOURCE_DIR}/assets/zevo.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${PROJECT_SOURCE_DIR}/assets/zevo.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo RENAME io.github.zevo.zevo.metainfo.xml)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright DESTINATION ${ZEVO_DOC_DIR})
# A native package (its version has no Debian revision): the changelog is changelog.gz.
zevo_install_gzipped(${PROJECT_SOURCE_DIR}/packaging/changelog ${ZEVO_DOC_DIR} changelog)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/lintian-overrides
        DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME zevo)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zevo)
set(CPACK_PACKAGE_VENDOR "zevo developers")
set(CPACK_PACKAGE_CONTACT "zevo developers <zevo@users.noreply.github.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Desktop client for finding, previewing and downloading songs")
# Lines of the description stay within 80 columns, a Chinese character counting two.
set(CPACK_PACKAGE_DESCRIPTION
  "芷檀音乐 (zevo) searches the Kuwo music service by song or singer,
lists the songs found, previews them with their artist picture and
downloads them as mp3 files into a folder of your choice.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The shared libraries the program links (TagLib among them) come from dpkg-shlibdeps, so
# they are the packages of the release it is built on (libtag1v5 on Debian 12, libtag2 on
# 13); the media plugins that play the preview (http source, aac parser and decoder) are
# loaded at run time, so they are named here.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
  "gstreamer1.0-plugins-base, gstreamer1.0-plugins-good, gstreamer1.0-libav | gstreamer1.0-plugins-bad")
# Qt's Wayland platform plugin: without it the window cannot start on a desktop with no X
# server. Recommended, as Debian's own Qt 6 programs (calibre, explosive-c4) do.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS
  "gstreamer1.0-plugins-bad, fonts-wqy-microhei | fonts-noto-cjk, xdg-utils, qt6-wayland")
include(CPack)
