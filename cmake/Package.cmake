# The Debian package: `make deb` (cpack -G DEB in the build folder) writes
# tamiro_<version>_amd64.deb. The libraries it needs are found by dpkg-shlibdeps; what it uses
# at run time without linking it is named here.
set(CPACK_PACKAGE_NAME tamiro)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Harwen")
set(CPACK_PACKAGE_CONTACT "Tamiro developers <tamiro@example.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "alarm clock and reminder with a Chinese interface")
set(CPACK_PACKAGE_DESCRIPTION "Velora keeps a list of alarms, each with its own ring mode, reminder text\n\
and MP3 or WAV sound, and rings them from the notification area. It also\n\
chimes every full hour, powers the computer off at a set time and keeps an\n\
activity log. The interface is in Simplified Chinese.")
set(CPACK_PACKAGE_INSTALL_DIRECTORY tamiro)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)  # tamiro_<version>_amd64.deb, tamiro-dbgsym_<version>_amd64.ddeb
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE amd64)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://www.example.com/")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Chinese glyphs, the links of the About page, the update check's certificates, Qt's own
# dialogs in Chinese; systemctl for the timed power-off.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-wqy-microhei, xdg-utils, ca-certificates, qt6-translations-l10n")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "systemd")
# The libraries opened at their first use, which dpkg-shlibdeps cannot see.
if(TAMIRO_LAZY_DEPENDS)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "${CPACK_DEBIAN_PACKAGE_DEPENDS}, ${TAMIRO_LAZY_DEPENDS}")
endif()
# Qt's Wayland platform, so a Wayland desktop runs the window natively (without it Qt falls
# back to Xwayland with a warning).
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "${CPACK_DEBIAN_PACKAGE_RECOMMENDS}, qt6-wayland")
# The input methods Chinese desktops type with; Qt carries the IBus module itself.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "fcitx5-frontend-qt6 | ibus")
# The debug symbols go to a package of their own, tamiro-dbgsym (found by build id under
# /usr/lib/debug/.build-id/). That split strips the programs of the main package, so they
# must reach it unstripped.
set(CPACK_DEBIAN_DEBUGINFO_PACKAGE ON)
set(CPACK_STRIP_FILES OFF)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
# The wake helper gets its capability from the postinst, through setcap (libcap2-bin).
string(APPEND CPACK_DEBIAN_PACKAGE_DEPENDS ", libcap2-bin")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${CMAKE_SOURCE_DIR}/cmake/deb/postinst)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION TRUE)
include(CPack)
