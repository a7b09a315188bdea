#!/usr/bin/env bash
# Builds the Debian package from the build tree, unpacks it into a temporary
# root as dpkg would install it, and checks what a user meets: the installed
# program answers --version and --help without a display, the desktop entry,
# icon and manual page are where the desktop and man look for them, and
# Depends names every package whose libraries or programs it uses.
#   deb_install_test.sh CPACK CPACK_CONFIG VERSION
set -euo pipefail
cpack=$1 config=$2 version=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

"$cpack" --config "$config" -B "$work/out" >/dev/null
debs=("$work"/out/*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "expected one package, found: ${debs[*]}"
deb=${debs[0]}
root=$work/root
dpkg-deb -x "$deb" "$root"
program=$root/usr/bin/raze-dudodov

# Its libraries are the system's: no LD_LIBRARY_PATH, and no display.
run() { env -u DISPLAY -u WAYLAND_DISPLAY -u LD_LIBRARY_PATH "$program" "$@"; }
out=$(run --version) || fail "--version exited with status $?"
[ "$out" = "raze-dudodov $version" ] || fail "--version printed '$out'"
for flag in --help -h; do
  out=$(run "$flag") || fail "$flag exited with status $?"
  [[ $out == Usage:* ]] || fail "$flag printed '$out'"
done

desktop=$root/usr/share/applications/raze-dudodov.desktop
for file in "$desktop" "$root/usr/share/icons/hicolor/scalable/apps/raze-dudodov.svg" \
            "$root/usr/share/man/man1/raze-dudodov.1.gz"; do
  [ -f "$file" ] || fail "the package lacks ${file#"$root"}"
done
desktop-file-validate "$desktop" || fail "the desktop entry is not valid"
for type in video/quicktime video/mp4 application/mxf; do
  grep -q "^MimeType=.*$type;" "$desktop" || fail "the desktop entry does not open $type"
done
warnings=$(MANWIDTH=80 man --warnings -E UTF-8 -l "$root/usr/share/man/man1/raze-dudodov.1.gz" 2>&1 >/dev/null)
[ -z "$warnings" ] || fail "the manual page does not format cleanly: $warnings"

# Depends: the package of every library the program links, and of what it
# loads or runs (Qt's platform plugins, ffprobe, xdg-open); each a package
# this Debian has.
depends=$(dpkg-deb -f "$deb" Depends | tr ',' '\n' | sed 's/(.*)//; s/[[:space:]]//g')
required=(qt6-qpa-plugins ffmpeg xdg-utils)
libraries=$(ldd "$program")
for soname in $(objdump -p "$program" | awk '$1 == "NEEDED" { print $2 }'); do
  # The dynamic loader, which ldd lists by path only, comes with libc6.
  case $soname in ld-linux*) continue ;; esac
  path=$(awk -v name="$soname" '$1 == name { print $3 }' <<<"$libraries")
  [ -n "$path" ] || fail "$soname is not found on this system"
  # By folder and name, as /lib and /usr/lib are one folder but not to dpkg.
  owner=$(dpkg -S "*/$(basename "$(dirname "$path")")/$soname" 2>/dev/null | cut -d: -f1 | sort -u)
  [ -n "$owner" ] || fail "no package holds $path"
  required+=($owner)
done
for package in "${required[@]}"; do
  grep -qx "$package" <<<"$depends" || fail "Depends lacks $package"
done
for package in $depends; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
    fail "Depends names $package, which is not installed here"
done
echo "$(basename "$deb"): installed into a temporary root; $(run --version); Depends: $(tr '\n' ' ' <<<"$depends")"
