#!/usr/bin/env bash
# The Debian packages as a packager builds them and an administrator installs, upgrades, removes
# and purges them: built by CPack from this build under the file mode masks 077 and 000, read
# with dpkg-deb, then installed into a throwaway root by dpkg itself (its maintainer scripts run
# with DPKG_ROOT, under fakeroot). systemd does not run there: systemctl and deb-systemd-invoke are
# stand-ins that write down their calls; deb-systemd-helper is the real one, working in the root.
#
#   package_install_test.sh BUILD_DIR
set -euo pipefail
build=$1
work=$(mktemp -d "${TMPDIR:-/tmp}/kelmarfb-install.XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# The units an administrator may enable, in the package's order.
units=(kelmarfb-send.timer kelmarfb-receive.timer kelmarfb-backup.timer kelmar-hq.service)

# --- The packages, built under two file mode masks.
pack() {
  local mask=$1 out=$work/pkg$1
  (umask "$mask" && cpack -G DEB -B "$out" --config "$build/CPackConfig.cmake") >"$out.log" 2>&1 ||
    { cat "$out.log"; fail "cpack under umask $mask"; }
}
pack 077
pack 000
station_deb=$(ls "$work"/pkg077/kelmarfb-station_*.deb)
sim_deb=$(ls "$work"/pkg077/kelmarfb-vanhost-sim_*.deb)

# Modes, owners and names of every entry.
listing() { dpkg-deb -c "$1" | awk '{ print $1, $2, $6 }' | sort -k3; }
for name in kelmarfb-station kelmarfb-vanhost-sim; do
  diff <(listing "$work"/pkg077/"$name"_*.deb) <(listing "$work"/pkg000/"$name"_*.deb) ||
    fail "$name: modes differ between umask 077 and 000"
  # Folders and programs 0755, everything else (libraries too, as Debian wants them) 0644; all
  # root's.
  listing "$work"/pkg000/"$name"_*.deb | awk '
    $2 != "root/root" { print "owner:", $0; bad = 1 }
    /^d/ && $1 != "drwxr-xr-x" { print "folder:", $0; bad = 1 }
    /^-/ {
      n = split($3, part, "/"); file = part[n]
      executable = ($3 ~ /^\.\/opt\/kelmarfb\/[^\/]+$/ && file !~ /\./)
      want = executable ? "-rwxr-xr-x" : "-rw-r--r--"
      if ($1 != want) { print "file (want " want "):", $0; bad = 1 }
    }
    END { exit bad }' || fail "$name: wrong modes or owners (above)"
done

dpkg-deb -c "$station_deb" | awk '{ print $6 }' >"$work/station.list"
dpkg-deb -c "$sim_deb" | awk '{ print $6 }' >"$work/sim.list"
for f in kelmarfb vanlink kelmar-station kelmar-initdb kelmar-transfer libVRRsaSeed.so readme.txt; do
  grep -qx "./opt/kelmarfb/$f" "$work/station.list" || fail "kelmarfb-station lacks $f"
done
for f in vanhost kelmar-keygen; do
  ! grep -q "/$f\$" "$work/station.list" || fail "kelmarfb-station carries $f"
  grep -qx "./opt/kelmarfb/$f" "$work/sim.list" || fail "kelmarfb-vanhost-sim lacks $f"
done
for unit in "${units[@]}"; do
  grep -qx "./lib/systemd/system/$unit" "$work/station.list" || fail "kelmarfb-station lacks $unit"
done

# Depends: versioned from the linked libraries, plus what is loaded without linking.
station_depends=$(dpkg-deb -f "$station_deb" Depends)
for dep in 'libc6 (>= ' 'libqt6core6 (>= ' 'libqt6widgets6 (>= ' 'libssl3 (>= ' libqt6sql6-sqlite fonts-nanum; do
  [[ $station_depends == *"$dep"* ]] || fail "kelmarfb-station Depends lacks '$dep': $station_depends"
done
[[ $(dpkg-deb -f "$sim_deb" Depends) == *'libssl3 (>= '* ]] || fail "kelmarfb-vanhost-sim Depends"

# Stripped: no symbol table, no debugging information.
for deb in "$station_deb" "$sim_deb"; do
  unpacked=$work/unpacked/$(basename "$deb")
  mkdir -p "$unpacked"
  dpkg-deb -x "$deb" "$unpacked"
  while IFS= read -r -d '' f; do
    readelf -h "$f" >/dev/null 2>&1 || continue
    ! readelf -S --wide "$f" | grep -qE ' \.(symtab|debug_info) ' || fail "not stripped: $f"
  done < <(find "$unpacked" -type f -print0)
done

# --- Install, upgrade, remove, purge in a throwaway root.
root=$work/root
fake=$work/fake-bin
calls=$work/calls
mkdir -p "$root/etc" "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates" "$root/run/systemd/system" \
  "$fake"
touch "$root/var/lib/dpkg/status" "$calls"
printf 'root:x:0:\n' >"$root/etc/group"
printf 'root:*::\n' >"$root/etc/gshadow"
printf 'root:x:0:0:root:/root:/bin/sh\n' >"$root/etc/passwd"
for tool in systemctl deb-systemd-invoke; do
  printf '#!/bin/sh\necho "%s $*" >>"%s"\n' "$tool" "$calls" >"$fake/$tool"
  chmod 755 "$fake/$tool"
done
state=$work/fakeroot.state
touch "$state"
as_root() { fakeroot -i "$state" -s "$state" -- "$@"; }
dpkg_root() {
  as_root env PATH="$fake:/usr/sbin:/usr/bin:/sbin:/bin" dpkg --root="$root" --log=/dev/null \
    --force-script-chrootless --force-depends --force-unsafe-io "$@" >>"$work/dpkg.log" 2>&1 ||
    { cat "$work/dpkg.log"; fail "dpkg $*"; }
}
took() { grep -qxF "$1" "$calls" || { cat "$calls"; fail "no call '$1'"; }; }
wants=$root/etc/systemd/system/timers.target.wants

dpkg_root -i "$station_deb" "$sim_deb"
[ -x "$root/opt/kelmarfb/vanlink" ] && [ -x "$root/opt/kelmarfb/vanhost" ] || fail "not installed"
gid=$(awk -F: '$1 == "kelmarfb" { print $3 }' "$root/etc/group")
[ -n "$gid" ] || fail "no group kelmarfb"
[ "$(as_root stat -c '%a %u %g' "$root/var/lib/kelmarfb")" = "2770 0 $gid" ] ||
  fail "station folder: $(as_root stat -c '%a %u %g' "$root/var/lib/kelmarfb")"
[ "$(cat "$root/etc/kelmarfb/station")" = /var/lib/kelmarfb ] || fail "/etc/kelmarfb/station"
took "systemctl --system daemon-reload"
! grep -q ' stop \| disable \| enable ' "$calls" ||
  fail "install stopped, disabled or enabled units: $(cat "$calls")"
[ ! -e "$wants" ] || fail "install enabled units: $(ls "$wants")"

# The administrator enables the evening send, puts the VAN's key in place, the branch works.
mkdir -p "$wants"
ln -s /lib/systemd/system/kelmarfb-send.timer "$wants/kelmarfb-send.timer"
echo key >"$root/etc/kelmarfb/vanhost.pub.pem"
mkdir -p "$root/var/lib/kelmarfb/db"
echo records >"$root/var/lib/kelmarfb/db/kelmarfb.db"
echo /srv/branch >"$root/etc/kelmarfb/station"

# An upgrade keeps all of it.
: >"$calls"
dpkg_root -i "$station_deb"
[ -L "$wants/kelmarfb-send.timer" ] || fail "an upgrade disabled the send timer"
! grep -q ' stop \| disable ' "$calls" || fail "an upgrade stopped or disabled units: $(cat "$calls")"
[ "$(cat "$root/etc/kelmarfb/station")" = /srv/branch ] || fail "an upgrade reset the pointer"

# Removal stops and disables the units and leaves no enabled link behind.
: >"$calls"
dpkg_root -r kelmarfb-station kelmarfb-vanhost-sim
took "deb-systemd-invoke stop ${units[*]}"
took "systemctl --root=$root disable ${units[*]}"
took "systemctl --system daemon-reload"
[ ! -e "$wants/kelmarfb-send.timer" ] && [ ! -L "$wants/kelmarfb-send.timer" ] ||
  fail "the enabled send timer survived the removal"
[ ! -e "$root/opt/kelmarfb" ] || fail "/opt/kelmarfb left: $(find "$root/opt/kelmarfb")"
[ -f "$root/etc/kelmarfb/station" ] || fail "removal (not purge) dropped /etc/kelmarfb/station"

# Purge forgets the pointer and deb-systemd-helper's state, never the branch's data or key.
dpkg_root -P kelmarfb-station kelmarfb-vanhost-sim
[ ! -e "$root/etc/kelmarfb/station" ] || fail "purge kept /etc/kelmarfb/station"
[ "$(cat "$root/etc/kelmarfb/vanhost.pub.pem")" = key ] || fail "purge touched the VAN's key"
[ "$(cat "$root/var/lib/kelmarfb/db/kelmarfb.db")" = records ] || fail "purge touched the station"
[ -z "$(find "$root/var/lib/systemd" -name 'kelmarfb-*' 2>/dev/null)" ] ||
  fail "deb-systemd-helper state left: $(find "$root/var/lib/systemd" -name 'kelmarfb-*')"
echo "the packages install, upgrade, remove and purge as they should"
