#!/usr/bin/env bash
# Builds the Debian package, installs it, starts the installed program twice as a
# throwaway ordinary user under Xvfb, and removes everything again by exact names.
# The first start is that person's first run (the screen-size box), the second is not;
# the first-run flag lands in their own configuration folder, never in /opt/korvane.
# Needs root (it installs a package and makes a user); exits 77 (skipped) otherwise.
set -euo pipefail
[ "$(id -u)" -eq 0 ] || { echo "not root: the package is not installed here"; exit 77; }
here=$(cd "$(dirname "$0")/../.." && pwd)
if dpkg-query -W -f='${Status}' korvane 2>/dev/null | grep -q 'install ok installed'; then
  echo "korvane is installed on this machine already: not touching it"; exit 77
fi

user=kvpkg$$
home=$(mktemp -d /tmp/kv-package-home.XXXXXX)
runtime=$(mktemp -d /tmp/kv-package-run.XXXXXX)
cleanup() {
  apt-get -o DPkg::Lock::Timeout=300 remove -y korvane >/dev/null 2>&1 || true
  userdel "$user" 2>/dev/null || true
  rm -rf "$home" "$runtime"
}
trap cleanup EXIT

deb=$("$here/scripts/package" | tail -1)
dpkg -c "$deb"
apt-get -o DPkg::Lock::Timeout=300 install -y "$deb"
[ -x /opt/korvane/korvane ] && [ -L /usr/bin/korvane ] && [ -f /usr/share/applications/korvane.desktop ] \
  && [ -f /usr/share/metainfo/com.halvexa.korvane.metainfo.xml ] \
  && [ -f /usr/share/icons/hicolor/256x256/apps/korvane.png ] || { echo "FAIL: files missing"; exit 1; }

useradd -M -d "$home" -s /bin/sh "$user"
chown "$user" "$home" "$runtime"
chmod 700 "$runtime"

# Starts the installed program as the user; prints the titles of the windows it showed.
start() {
  runuser -u "$user" -- env -i HOME="$home" XDG_RUNTIME_DIR="$runtime" PATH=/usr/bin:/bin \
    xvfb-run -a -s "-screen 0 1024x768x24" sh -c '
      korvane & pid=$!
      for i in $(seq 100); do
        titles=$(xwininfo -root -tree | grep -o "\"Korvane 2.1\"\|\"Screen size!\"" | sort -u)
        [ -n "$titles" ] && break
        sleep 0.1
      done
      sleep 0.5
      xwininfo -root -tree | grep -o "\"Korvane 2.1\"\|\"Screen size!\"" | sort -u
      kill $pid' 2>/dev/null
}

first=$(start)
echo "first start showed: $first"
second=$(start)
echo "second start showed: $second"
flag=$(od -An -c "$home/.config/korvane/Config.ini" | tr -d ' ')
shipped=$(od -An -c /opt/korvane/Config.ini | tr -d ' ')
echo "the user's flag: $flag; the program folder's: $shipped"
fail=0
grep -qx '"Screen size!"' <<<"$first" || { echo "FAIL: the first start did not show the first run's screen-size box"; fail=1; }
[ "$second" = '"Korvane 2.1"' ] || { echo "FAIL: the second start did not show the main window, and only it"; fail=1; }
[ "$flag" = '1\r\n' ] || { echo "FAIL: the first-run flag is not in the user's folder"; fail=1; }
[ "$shipped" = '0\r\n' ] || { echo "FAIL: the program folder's Config.ini changed"; fail=1; }
[ $fail -eq 0 ] && echo "package: installed, started twice as $user, removed"
exit $fail
