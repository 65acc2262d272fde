#!/usr/bin/env bash
# Makes the Debian package of the build tree and checks its control data:
# name, the run-time packages it depends on, that apt can install it, and
# lintian's verdict when lintian is there (errors only).
# Usage: DebianPackageTest.sh <build dir>
set -euo pipefail
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work" > "$work/cpack.log" 2>&1 ||
  fail "cpack: $(tail -20 "$work/cpack.log")"
deb=$(ls "$work"/korvo_*.deb 2>/dev/null | head -1)
[ -n "$deb" ] || fail "no korvo_*.deb: $(ls "$work")"
info=$(dpkg-deb --info "$deb")
echo "$info"
depends=$(echo "$info" | sed -n 's/^ Depends: //p')
for package in gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-plugins-bad \
    gstreamer1.0-plugins-ugly gstreamer1.0-libav fonts-liberation2 libqt6svg6 libqt6widgets6 libqt6dbus6 \
    libgstreamer1.0-0 libudev1; do
  echo "$depends" | grep -q "\b$package\b" || fail "Depends lacks $package: $depends"
done
contents=$(dpkg-deb --contents "$deb")
for file in ./usr/bin/korvo ./usr/lib/korvo/libgstcircbuf.so ./usr/share/applications/korvo.desktop \
    ./usr/share/metainfo/org.korvo.Korvo.metainfo.xml ./usr/lib/udev/rules.d/70-korvo.rules; do
  echo "$contents" | grep -q " $file\$" || fail "package lacks $file"
done
# apt can satisfy every dependency from the distribution (a dry run).
apt-get install --simulate --no-install-recommends "$deb" > "$work/apt.log" 2>&1 ||
  fail "apt cannot install the package: $(tail -20 "$work/apt.log")"
grep -q '^Inst korvo ' "$work/apt.log" || fail "apt would not install korvo: $(tail -20 "$work/apt.log")"
if command -v lintian > /dev/null; then
  lintian --tag-display-limit 0 "$deb" > "$work/lintian.log" 2>&1 || true
  cat "$work/lintian.log"
  ! grep -q '^E: ' "$work/lintian.log" || fail "lintian reports errors"
fi
echo "package $deb is sound"
