#!/usr/bin/env bash
# Installs the build tree into a temporary prefix and checks that the tree
# stands on its own: the files a desktop needs, valid launchers and
# metainfo, korvo-demo started from the prefix, loading its plug-ins from
# the prefix and writing a picture of its window, and its media-player
# interface on a session bus.
# Usage: InstallTreeTest.sh <build dir>
set -euo pipefail
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/usr
fail() { echo "FAIL: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$prefix" > "$work/install.log" || fail "cmake --install: $(cat "$work/install.log")"

for file in bin/korvo bin/korvo-demo bin/korvoctl \
    lib/korvo/libgstcircbuf.so lib/korvo/libgstpcmdest.so \
    share/applications/korvo.desktop share/applications/korvo-demo.desktop \
    share/icons/hicolor/scalable/apps/korvo.svg share/metainfo/org.korvo.Korvo.metainfo.xml \
    lib/udev/rules.d/70-korvo.rules share/doc/korvo/copyright share/doc/korvo/changelog.gz; do
  [ -e "$prefix/$file" ] || fail "not installed: $file"
done
desktop-file-validate "$prefix"/share/applications/*.desktop || fail "desktop files"
appstreamcli validate --no-net "$prefix/share/metainfo/org.korvo.Korvo.metainfo.xml" > "$work/appstream.log" ||
  fail "metainfo: $(cat "$work/appstream.log")"
grep -q 'ATTRS{idVendor}=="1209", ATTRS{idProduct}=="4b52", TAG+="uaccess"' "$prefix/lib/udev/rules.d/70-korvo.rules" ||
  fail "udev rule"

# korvo-demo from the prefix, with data folders of its own.
home=$work/home
mkdir -p "$home/run" && chmod 700 "$home/run"
export HOME=$home XDG_CONFIG_HOME=$home/config XDG_CACHE_HOME=$home/cache XDG_DATA_HOME=$home/data \
  XDG_RUNTIME_DIR=$home/run QT_QPA_PLATFORM=offscreen \
  GST_DEBUG=GST_PLUGIN_LOADING:5 GST_DEBUG_NO_COLOR=1
timeout 120 "$prefix/bin/korvo-demo" --screenshot "$work/window.png" > "$work/demo.log" 2>&1 ||
  fail "korvo-demo: $(tail -20 "$work/demo.log")"
[ "$(head -c 8 "$work/window.png" | od -An -tx1 | tr -d ' \n')" = "89504e470d0a1a0a" ] || fail "no PNG written"
for plugin in libgstcircbuf.so libgstpcmdest.so; do
  grep -q "plugin \"$prefix/lib/korvo/$plugin\" loaded" "$work/demo.log" ||
    fail "$plugin not loaded from the prefix: $(grep -i "$plugin" "$work/demo.log" | head -5)"
done

# On a session bus of its own, the installed program offers its media-player
# interface, and Quit ends it.
dbus-run-session -- bash -c '
  timeout 120 "$1" > "$2/mpris.log" 2>&1 & demo=$!
  gdbus wait --session --timeout 60 org.mpris.MediaPlayer2.korvo || exit 2
  call() { gdbus call --session --dest org.mpris.MediaPlayer2.korvo --object-path /org/mpris/MediaPlayer2 "$@"; }
  call --method org.freedesktop.DBus.Properties.Get org.mpris.MediaPlayer2 Identity > "$2/identity.txt" || exit 3
  call --method org.freedesktop.DBus.Properties.Get org.mpris.MediaPlayer2.Player PlaybackStatus > "$2/status.txt" || exit 4
  call --method org.mpris.MediaPlayer2.Quit > /dev/null || exit 5
  wait $demo
' _ "$prefix/bin/korvo-demo" "$work" || fail "media-player interface (exit $?): $(tail -20 "$work/mpris.log")"
[ "$(cat "$work/identity.txt")" = "(<'Korvo'>,)" ] || fail "Identity: $(cat "$work/identity.txt")"
[ "$(cat "$work/status.txt")" = "(<'Playing'>,)" ] || fail "PlaybackStatus: $(cat "$work/status.txt")"
echo "installed tree works from $prefix"
