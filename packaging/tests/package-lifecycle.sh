#!/usr/bin/env bash
# The package's life on a Debian system of its own (a debootstrap chroot of
# the release the build runs on), as an administrator lives it:
#   1. the previous version installed (built from its commit), the service
#      enabled with systemctl as the README says, a workshop file and a
#      token left by the service;
#   2. upgraded to this build: the files, the token, the user and the
#      enabled service kept, the service manager reloaded and a running
#      server restarted (systemctl is stood in for: nothing runs systemd);
#   3. removed (the server stopped) and purged: no file and no link of the
#      package left anywhere, against a listing of the system taken before
#      the first install;
#   4. installed, removed, installed again, purged;
#   5. refused where `zolan` is a person's login account, with nothing of
#      that account taken.
# The service user is checked to be a system account without a login.
# Skipped (exit 0 with "Skipped:") where it cannot run: not root, or no
# debootstrap. The system and the previous package are kept in WORK for
# the next run.
# Run as: package-lifecycle.sh NEW_DEB SOURCE_DIR WORK PREVIOUS_COMMIT
set -euo pipefail
new_deb=$1
source_dir=$2
work=$3
previous_commit=$4

if [[ $(id -u) -ne 0 ]]; then
  echo "Skipped: the package's life test needs root (chroot, dpkg)"
  exit 0
fi
if ! command -v debootstrap >/dev/null; then
  echo "Skipped: debootstrap is not installed (Debian package debootstrap, ./setup.sh installs it)"
  exit 0
fi
mkdir -p "$work"
faults=0
fault() {
  echo "FALLO: $*" >&2
  faults=$((faults + 1))
}

# The system, made once: the build machine's release, the smallest variant,
# with systemd's systemctl (for `systemctl enable`; nothing runs it).
base=$work/base.tar
if [[ ! -s $base ]]; then
  suite=$(. /etc/os-release && echo "$VERSION_CODENAME")
  mirror=$(sed -n 's/^URIs: *\([^ ]*\).*/\1/p' /etc/apt/sources.list.d/debian.sources 2>/dev/null |
    head -n 1)
  mirror=${mirror:-http://deb.debian.org/debian}
  rm -rf "$work/debootstrap"
  debootstrap --variant=minbase --include=systemd "$suite" "$work/debootstrap" "$mirror" \
    >"$work/debootstrap.log" 2>&1 || {
    echo "Skipped: debootstrap could not make a $suite system (see $work/debootstrap.log)"
    exit 0
  }
  tar -C "$work/debootstrap" -cf "$base.new" .
  mv "$base.new" "$base"
  rm -rf "$work/debootstrap"
fi

# The previous version's package, built from its commit as ./package.sh
# built it then.
previous_deb=$(ls "$work/previous-$previous_commit"/src/build/package/*.deb 2>/dev/null | head -n 1 || true)
if [[ -z $previous_deb ]]; then
  if ! git -C "$source_dir" cat-file -e "$previous_commit^{commit}" 2>/dev/null; then
    echo "Skipped: the previous version's commit $previous_commit is not in this clone"
    exit 0
  fi
  src=$work/previous-$previous_commit/src
  rm -rf "$src"
  mkdir -p "$src"
  git -C "$source_dir" archive "$previous_commit" | tar -x -C "$src"
  ln -s "$source_dir/serve/web/node_modules" "$src/serve/web/node_modules"
  (
    cd "$src"
    cmake --preset release -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON >/dev/null
    nice cmake --build --preset release -j "$(nproc)" --target package_contents >build.log 2>&1
    DEBFULLNAME="ZOLAN package tests" DEBEMAIL=zolan-tests@example.org \
      cpack -G DEB --config build/CPackConfig.cmake >>build.log 2>&1
  ) || {
    fault "the previous version ($previous_commit) did not build: $src/build.log"
    exit 1
  }
  previous_deb=$(ls "$src"/build/package/*.deb | head -n 1)
fi
echo "previous: $(dpkg-deb -f "$previous_deb" Version), this build: $(dpkg-deb -f "$new_deb" Version)"

# A fresh system for each life, the packages copied in.
root=""
fresh_system() {
  root=$(mktemp -d "$work/root.XXXXXX")
  tar -C "$root" -xf "$base"
  cp "$previous_deb" "$root/tmp/previous.deb"
  cp "$new_deb" "$root/tmp/new.deb"
}
in_root() {
  chroot "$root" /usr/bin/env -i PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin "$@"
}
# As if systemd ran: /run/systemd/system is there, and systemctl writes down
# what it is asked to do to the service manager (reload, start, stop,
# restart), doing what it does to files (enable) as ever.
pretend_systemd_runs() {
  mkdir -p "$root/run/systemd/system" "$root/usr/local/sbin"
  cat >"$root/usr/local/sbin/systemctl" <<'STUB'
#!/bin/sh
echo "$*" >>/tmp/systemctl.log
case " $* " in
  *" enable "* | *" disable "* | *" is-enabled "* | *" preset "*) exec /usr/bin/systemctl --root=/ "$@" ;;
  *" is-active "*) exit 3 ;;
esac
exit 0
STUB
  chmod +x "$root/usr/local/sbin/systemctl"
}
# What the maintainer scripts asked of the service manager since the last
# call, on one line.
asked_of_systemd() {
  if [[ -f $root/tmp/systemctl.log ]]; then
    grep -v -E ' (enable|is-enabled|is-active|preset) ' "$root/tmp/systemctl.log" | tr '\n' '|'
    rm -f "$root/tmp/systemctl.log"
  fi
}
dpkg_in_root() { in_root dpkg --force-confnew "$@" >>"$work/dpkg.log" 2>&1; }
# Every path of the system but those dpkg, the logs and the caches keep as
# their own, with the target of each link.
listing() {
  (cd "$root" && find . -xdev \( -path ./proc -o -path ./tmp -o -path ./var/lib/dpkg \
    -o -path ./var/log -o -path ./var/cache -o -path ./run \) -prune -o -printf '%p %l\n' |
    sort)
}
service_link=etc/systemd/system/multi-user.target.wants/zolan-serve.service

check_service_user() {
  local entry uid shell password
  entry=$(in_root getent passwd zolan) || {
    fault "no user zolan"
    return
  }
  uid=$(cut -d: -f3 <<<"$entry")
  shell=$(cut -d: -f7 <<<"$entry")
  password=$(in_root getent shadow zolan | cut -d: -f2)
  ((uid >= 100 && uid <= 999)) || fault "zolan's uid $uid is not a system account's"
  [[ $shell == */nologin || $shell == */false ]] || fault "zolan logs in with $shell"
  [[ $password == '*' || $password == '!'* ]] || fault "zolan has a password ($password)"
}

# 1 to 3: previous version, upgrade, purge.
fresh_system
before=$(listing)
pretend_systemd_runs
dpkg_in_root -i /tmp/previous.deb || fault "the previous version did not install"
in_root systemctl enable zolan-serve.service >>"$work/dpkg.log" 2>&1 ||
  fault "systemctl enable failed"
[[ -L $root/$service_link ]] || fault "systemctl enable made no link"
in_root install -d -o zolan -g zolan /var/lib/zolan/taller
echo "CANAL 1" >"$root/var/lib/zolan/taller/karvon.dat"
echo "secreto" >"$root/etc/zolan/token"
uid_before=$(in_root id -u zolan)
asked_of_systemd >/dev/null
dpkg_in_root -i /tmp/new.deb || fault "the upgrade failed"
asked=$(asked_of_systemd)
[[ $asked == *"daemon-reload"* ]] || fault "no daemon-reload on upgrade (asked: $asked)"
[[ $asked == *"try-restart zolan-serve.service"* ]] ||
  fault "a running server is not restarted on upgrade (asked: $asked)"
[[ $asked != *" stop zolan-serve.service"* ]] || fault "the upgrade stops the server (asked: $asked)"
[[ $(cat "$root/var/lib/zolan/taller/karvon.dat") == "CANAL 1" ]] || fault "the workshop file is gone"
[[ $(cat "$root/etc/zolan/token") == secreto ]] || fault "the token is gone"
[[ $(in_root id -u zolan) == "$uid_before" ]] || fault "the service user changed"
[[ -L $root/$service_link ]] || fault "the upgrade disabled the service"
[[ $(in_root zolan --version) == "zolan $(dpkg-deb -f "$new_deb" Version)" ]] ||
  fault "zolan --version does not say the package's version"
check_service_user
dpkg_in_root --remove zolan || fault "remove failed"
asked=$(asked_of_systemd)
[[ $asked == *"stop zolan-serve.service"* ]] || fault "remove does not stop the server (asked: $asked)"
[[ $asked == *"daemon-reload"* ]] || fault "no daemon-reload on remove (asked: $asked)"
dpkg_in_root --purge zolan || fault "purge failed"
rm -rf "$root/usr/local/sbin/systemctl" "$root/run/systemd" "$root/tmp/systemctl.log"
after=$(listing)
left=$(comm -13 <(echo "$before") <(echo "$after") |
  grep -v -E '^\./etc/(passwd|group|shadow|gshadow)-? ' || true)
[[ -z $left ]] || fault "left after purge:
$left"
rm -rf "$root"

# 4: install, remove, install again, purge.
fresh_system
before=$(listing)
dpkg_in_root -i /tmp/new.deb || fault "install failed"
in_root systemctl enable zolan-serve.service >>"$work/dpkg.log" 2>&1
dpkg_in_root --remove zolan || fault "remove failed"
[[ -d $root/etc/zolan ]] || fault "remove took /etc/zolan (only purge does)"
dpkg_in_root -i /tmp/new.deb || fault "install after remove failed"
[[ -L $root/$service_link ]] || fault "installed again, the service is no longer enabled"
[[ ! -e $root/etc/systemd/system/zolan-serve.service ]] ||
  fault "installed again, the service is still masked"
check_service_user
dpkg_in_root --purge zolan || fault "purge failed"
after=$(listing)
left=$(comm -13 <(echo "$before") <(echo "$after") |
  grep -v -E '^\./etc/(passwd|group|shadow|gshadow)-? ' || true)
[[ -z $left ]] || fault "left after install, remove, install, purge:
$left"
rm -rf "$root"

# 5: a person's account named zolan.
fresh_system
in_root useradd --create-home --shell /bin/bash zolan
if dpkg_in_root -i /tmp/new.deb; then
  fault "installed over the login account zolan"
fi
grep -q "no es una" "$work/dpkg.log" || fault "no message about the account zolan"
[[ ! -e $root/etc/zolan ]] || fault "/etc/zolan made for the login account"
[[ $(in_root getent passwd zolan | cut -d: -f7) == /bin/bash ]] || fault "the account was changed"
dpkg_in_root --purge zolan || true
rm -rf "$root"

if ((faults)); then
  echo "dpkg's output: $work/dpkg.log" >&2
  exit 1
fi
rm -f "$work/dpkg.log"
echo "The package's life: install, enable, upgrade, purge, remove and reinstall, refusal: as wanted"
