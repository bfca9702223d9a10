# The Debian package: `cpack -G DEB` in the build folder, after the build.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kbdconf)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_CONTACT "The kbdconf developers <maintainers@kbdconf.example.com>")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://kbdconf.example.com/")
# The libraries from what the binary links; the Qt plugins it loads at run time by hand: the
# platforms (xcb comes with libqt6gui6, Wayland natively with qt6-wayland) and the SVG images.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-wayland, libqt6svg6")
# "Grant access" asks for the password through pkexec; without it the window shows the commands.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "pkexec")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "configure the keys, macros and lighting of a USB gaming keyboard")
set(CPACK_PACKAGE_DESCRIPTION "kbdconf configures a USB gaming keyboard with three on-board profiles. It
shows a picture of the keyboard: click a key and give it another key, a media
key, a fixed key chord or a recorded macro, or clear it. It records and edits
macros, drives the ten LED lighting modes, switches the active profile and
restores the factory settings. It speaks English and Chinese.
.
The package installs a udev rule that lets the user at the seat open the
keyboard without root.")
include(CPack)
