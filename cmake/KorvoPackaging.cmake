# What `cmake --install` adds for the desktop beyond the programs' own rules,
# and the Debian package `cpack` makes of the installed tree.

# The software centres' description of the program.
install(FILES ${CMAKE_SOURCE_DIR}/res/desktop/org.korvo.Korvo.metainfo.xml DESTINATION share/metainfo)

# Debian wants the copyright and a changelog beside every package's files.
set(KORVO_DOC_DIR ${CMAKE_BINARY_DIR}/package-doc)
file(WRITE ${KORVO_DOC_DIR}/copyright
  "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
  "Upstream-Name: korvo\n"
  "\n"
  "Files: *\n"
  "Copyright: 2026 The Korvo developers\n"
  "License: proprietary\n"
  " All rights reserved.\n")
file(WRITE ${KORVO_DOC_DIR}/changelog
  "korvo (${PROJECT_VERSION}) unstable; urgency=medium\n"
  "\n"
  "  * First release.\n"
  "\n"
  " -- Korvo developers <maintainers@korvo.example>  Tue, 15 Dec 2026 10:00:00 +0000\n")
install(FILES ${KORVO_DOC_DIR}/copyright DESTINATION share/doc/korvo)
install(CODE "
  file(MAKE_DIRECTORY \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/share/doc/korvo\")
  execute_process(COMMAND gzip -9n -c \"${KORVO_DOC_DIR}/changelog\"
                  OUTPUT_FILE \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/share/doc/korvo/changelog.gz\")")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME korvo)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Korvo developers <maintainers@korvo.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "AM/FM radio for the Korvo USB receiver")
# The body under the summary line.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "Tunes the Korvo USB AM/FM receiver, plays what it hears, pauses it with a\n"
  "time shift and records it to WAV or WMA files, also on a schedule. Comes\n"
  "with korvo-demo, the same program on a simulated receiver, and korvoctl,\n"
  "its command-line front end.")
string(REPLACE ";" "" CPACK_DEBIAN_PACKAGE_DESCRIPTION "${CPACK_DEBIAN_PACKAGE_DESCRIPTION}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Libraries the programs link come from dpkg-shlibdeps; the GStreamer
# elements, the font and the icon loader are loaded at run time.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
  "gstreamer1.0-plugins-base, gstreamer1.0-plugins-good, gstreamer1.0-plugins-bad, gstreamer1.0-plugins-ugly, gstreamer1.0-libav, fonts-liberation2, libqt6svg6")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "dbus-user-session")
include(CPack)
