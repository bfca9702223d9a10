#!/usr/bin/env bash
# The package and the installed program: builds the .deb from the test build, checks it with
# lintian (no errors, no warnings), the desktop entry with desktop-file-validate and the metadata
# with appstreamcli; then installs into a temporary DESTDIR and unpacks the .deb, and runs the
# installed program from each tree, read-only, with HOME and the XDG folders in a temporary place.
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${KBDCONF_BUILD_DIR:-$root/build-test}
work=$(mktemp -d)
chmod 0755 "$work"
cleanup() { chmod -R u+w "$work" 2>/dev/null; rm -rf "$work"; }
trap cleanup EXIT
status=0
fail() { echo "package: FAILED: $*"; status=1; }

cmake --build "$build" --target kbdconf kbdconf_data kbdconf_packaging >/dev/null || { fail "build"; exit 1; }
(cd "$build" && cpack -G DEB -B "$work/pkg" >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log"; fail "cpack"; exit 1; }
deb=$(ls "$work"/pkg/*.deb)
echo "package: $(basename "$deb"), $(du -k "$deb" | cut -f1) KiB"

# Errors and warnings fail the run; lintian's overrides would live in packaging/ with a reason.
lintian --fail-on error,warning "$deb" 2>&1 | grep -v 'running with root privileges' || true
lintian --fail-on error,warning "$deb" >/dev/null 2>&1 || fail "lintian"

DESTDIR="$work/dest" cmake --install "$build" --prefix /usr >/dev/null || fail "cmake --install"
dpkg-deb -x "$deb" "$work/deb" || fail "dpkg-deb -x"

# The program runs as an ordinary user, so that a read-only tree really is read-only.
as_user=()
if [ "$(id -u)" -eq 0 ]; then as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups); fi

check_tree() {  # name, tree
  local name=$1 tree=$2 home="$work/home-$1"
  local app="$tree/usr/share/applications/org.kbdconf.Kbdconf.desktop"
  desktop-file-validate "$app" || fail "$name: desktop-file-validate"
  appstreamcli validate --no-net "$tree/usr/share/metainfo/org.kbdconf.Kbdconf.metainfo.xml" >"$work/as.log" 2>&1 ||
    { cat "$work/as.log"; fail "$name: appstreamcli validate"; }
  for f in usr/bin/kbdconf usr/share/kbdconf/config.xml usr/share/kbdconf/keyboard.xml usr/share/kbdconf/uires/uires.idx \
           usr/libexec/kbdconf/kbdconf-grant-access usr/lib/udev/rules.d/70-kbdconf.rules \
           usr/share/icons/hicolor/scalable/apps/org.kbdconf.Kbdconf.svg usr/share/man/man1/kbdconf.1.gz \
           usr/share/doc/kbdconf/copyright usr/share/doc/kbdconf/changelog.gz; do
    [ -e "$tree/$f" ] || fail "$name: $f is missing"
  done

  mkdir -p "$home/config" "$home/data" "$home/run"
  chmod -R a-w "$tree"
  [ ${#as_user[@]} -gt 0 ] && chown -R 65534:65534 "$home"
  touch "$work/stamp"
  sleep 1
  local env=(env -i PATH=/usr/bin:/bin HOME="$home" XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data"
             XDG_RUNTIME_DIR="$home/run" QT_QPA_PLATFORM=offscreen)
  "${as_user[@]}" "${env[@]}" timeout 60 "$tree/usr/bin/kbdconf" --demo --screenshot="$home/shot.png" \
    >"$work/run.log" 2>&1 || { cat "$work/run.log"; fail "$name: the installed program did not run"; }
  [ -s "$home/shot.png" ] || fail "$name: no picture (resources not found?)"
  grep -q "cannot be saved" "$work/run.log" && fail "$name: the XDG folders were refused: $(cat "$work/run.log")"
  "${as_user[@]}" "${env[@]}" "$tree/usr/bin/kbdconf" --udev-rule | cmp -s - "$tree/usr/lib/udev/rules.d/70-kbdconf.rules" ||
    fail "$name: --udev-rule differs from the installed rule"
  local written
  written=$(find "$tree" -newer "$work/stamp" | head)
  [ -z "$written" ] || fail "$name: written into the install tree: $written"
  # The user's folders, not the tree, would take the files; they must be creatable here.
  "${as_user[@]}" sh -c "mkdir -p '$home/data/kbdconf' '$home/config/kbdconf'" || fail "$name: XDG folders not writable"
  chmod -R u+w "$tree"
  echo "package: $name: runs from the read-only tree, resources found, nothing written beside the binary"
}
check_tree destdir "$work/dest"
check_tree deb "$work/deb"

exit $status
