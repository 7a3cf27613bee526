#!/usr/bin/env bash
# The Debian packages as an administrator gets them: built by CPack from this build, unpacked with
# dpkg-deb, and a day run from the unpacked programs alone against the VAN host simulator, on a
# station folder laid out by kelmar-station init and passed by kelmar-station check.
#
#   package_day_test.sh BUILD_DIR
set -euo pipefail
build=$1
work=$(mktemp -d "${TMPDIR:-/tmp}/kelmarfb-package.XXXXXX")
host_pid=
cleanup() {
  if [ -n "$host_pid" ]; then
    kill "$host_pid" 2>/dev/null || true
    wait "$host_pid" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# The station's package and the simulator's (modes, Depends and maintainer scripts are
# package_install_test's).
cpack -G DEB -B "$work/pkg" --config "$build/CPackConfig.cmake" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log"; fail "cpack could not build the packages"; }
deb=$(ls "$work"/pkg/kelmarfb-station_*.deb)
dpkg-deb -c "$deb" >"$work/contents"
for f in kelmarfb vanlink kelmar-station kelmar-initdb kelmar-transfer libVRRsaSeed.so \
  splash.jpg kelmar-title.jpg readme.txt kelmarfb.png vanlink.png; do
  grep -q " ./opt/kelmarfb/$f\$" "$work/contents" || fail "the package lacks /opt/kelmarfb/$f"
done

root=$work/root
dpkg-deb -x "$deb" "$root"
dpkg-deb -x "$(ls "$work"/pkg/kelmarfb-vanhost-sim_*.deb)" "$root"
programs=$root/opt/kelmarfb
for launcher in kelmarfb vanlink; do
  desktop=$root/usr/share/applications/$launcher.desktop
  grep -q "^Exec=/opt/kelmarfb/$launcher\$" "$desktop" || fail "$launcher.desktop starts no program"
  grep -q '^Name\[ko\]=' "$desktop" || fail "$launcher.desktop has no Korean name"
  grep -q "^Icon=/opt/kelmarfb/$launcher.png\$" "$desktop" || fail "$launcher.desktop has no icon"
done
iconv -f CP949 -t UTF-8 "$programs/readme.txt" | grep -q '사용설명서' ||
  fail "readme.txt is not the manual in CP949"

# The VAN host with a key pair of its own; its public key goes beside the cipher library, as the
# administrator puts the one the VAN gives.
hostdata=$work/vanhost
mkdir -p "$hostdata"
"$programs/vanhost" --generate-key "$programs/vanhost.pub.pem" --key "$hostdata/vanhost.key.pem" \
  --data "$hostdata" --station PK01:van-secret --transcript "$hostdata/transcript.txt" --port 0 \
  >"$hostdata/out" 2>"$hostdata/err" &
host_pid=$!
port=
for _ in $(seq 1 300); do
  port=$(sed -n 's/^listening [^ ]* \([0-9]*\)$/\1/p' "$hostdata/out" 2>/dev/null || true)
  [ -n "$port" ] && break
  kill -0 "$host_pid" 2>/dev/null || { cat "$hostdata/err"; fail "the simulator did not start"; }
  sleep 0.1
done
[ -n "$port" ] || fail "the simulator did not listen"

# The station folder, apart from the programs.
station=$work/station
group=$(id -gn)
printf 'van-secret\n지점암호1\n' | "$programs/kelmar-station" init "$station" --van-code PK01 \
  --van-password - --bank-code 0880 --firm-kind 1 --host 127.0.0.1 --port "$port" \
  --login-password - --group "$group" || fail "kelmar-station init"
"$programs/kelmar-station" check "$station" --group "$group" >"$work/check" ||
  { cat "$work/check"; fail "kelmar-station check found faults in a new station"; }
[ "$(grep -vc '^OK ' "$work/check")" = 0 ] || { cat "$work/check"; fail "check printed a fault"; }

# The day: prepare a deposit file, send it, fetch and book its result.
today=$(date +%Y%m%d)
printf '110200300001,1000\r\n110200300002,2500\r\n110200300003,300\r\n' >"$work/accounts.csv"
"$programs/kelmar-transfer" prepare "$station" --direction deposit --institution 1000001 \
  --trade-code 91 --date "$today" "$work/accounts.csv" || fail "kelmar-transfer prepare"
[ -f "$station/send/${today:0:6}/${today:6:2}/1000001.dat" ] || fail "no transfer file waiting"

export KELMARFB_ROOT=$station
"$programs/vanlink" --send 2>"$work/send.log" ||
  { cat "$work/send.log" "$hostdata/err"; tail -5 "$hostdata/transcript.txt"; fail "vanlink --send"; }
"$programs/vanlink" --receive --kind R --from "$today" 2>"$work/receive.log" ||
  { cat "$work/receive.log"; fail "vanlink --receive"; }
unset KELMARFB_ROOT

db=$station/db/kelmarfb.db
[ "$(sqlite3 "$db" "SELECT Status FROM kinhistory WHERE Gikwan_code = '1000001'")" = 2 ] ||
  fail "the sent file is not booked as sent"
booked=$(sqlite3 "$db" "SELECT COUNT(*) FROM kelmarin WHERE result_code IN ('00', '07')")
[ "$booked" = 3 ] || fail "the results are not booked ($booked of 3)"
ls "$station"/recv/*/*/*.dat >/dev/null 2>&1 || fail "no received file archived"
ls "$station"/log/*/*.log >/dev/null 2>&1 || fail "no traffic log"

# What the programs wrote is the group's and no one else's.
bad=$(find "$station" \( -perm /o=rwx -o \( -type d ! -perm -2770 \) -o \( -type f ! -perm -0660 \) \) -print)
[ -z "$bad" ] || fail "modes of the station folder: $bad"
nothing_written=$(find "$programs" -newer "$programs/vanhost.pub.pem" -type f -print)
[ -z "$nothing_written" ] || fail "the programs wrote into the program folder: $nothing_written"
echo "the day went through from the unpacked package"
