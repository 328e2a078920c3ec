# SPDX-License-Identifier: GPL-3.0-or-later
# The Debian package: `cpack -G DEB` in a build folder makes fernscope_VERSION_ARCH.deb of
# what `cmake --install` puts in place, under /usr. The shared libraries the programs link
# are worked out from the binaries (dpkg-shlibdeps); the Qt plugins they load at run time,
# which no binary links, are named here.
set(CPACK_PACKAGE_NAME fernscope)
set(CPACK_PACKAGE_VENDOR "Fernscope")
set(CPACK_PACKAGE_CONTACT "Fernscope developers <fernscope@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "image-file browser and icon workshop")
set(CPACK_PACKAGE_DESCRIPTION
    "Walk drives and folders and see each file as it is clicked: pictures scaled to fit, the icons inside Windows executables and libraries, icon and cursor files, metafiles, text and RTF. Extract icons to ICO, BMP or PNG, make icons of bitmaps, run slide shows and draw 32 x 32 icons in the built-in editor. Includes fernscope-icons, a command-line companion, and a thumbnailer for file managers.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The window system plugin and the WebP and TIFF readers are plugins Qt loads.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, qt6-image-formats-plugins")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils")
include(CPack)
