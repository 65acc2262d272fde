# Libraries from Debian's packages (scripts/setup installs them).
find_package(PkgConfig REQUIRED)
pkg_check_modules(GST REQUIRED IMPORTED_TARGET gstreamer-1.0>=1.22 gstreamer-base-1.0 gstreamer-audio-1.0 gstreamer-app-1.0 gstreamer-pbutils-1.0 gio-2.0)
pkg_check_modules(UDEV REQUIRED IMPORTED_TARGET libudev)
# The time-shift plug-in stores compressed audio with libopus.
pkg_check_modules(OPUS REQUIRED IMPORTED_TARGET opus)
find_package(Qt6 REQUIRED COMPONENTS Core Gui Widgets Network DBus Test)
find_package(GTest REQUIRED)
find_package(Threads REQUIRED)
