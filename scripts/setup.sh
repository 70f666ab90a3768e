#!/usr/bin/env bash
# Installs everything the build and the tests need on a Debian 12 machine.
# Idempotent: returns quickly when everything is already there.
set -euo pipefail

SUDO=
if [ "$(id -u)" -ne 0 ]; then SUDO=sudo; fi
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

packages=(wine wine32:i386 g++-mingw-w64-i686 libz-mingw-w64-dev mingw-w64-i686-dev
          xvfb xauth x11-utils imagemagick locales fonts-wqy-microhei cmake make
          googletest dpkg-dev python3 zip unzip openssl osslsigncode nginx-light
          fonts-wine)  # Wine's own fonts: without them the caption buttons draw as letters

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
  if ! dpkg --print-foreign-architectures | grep -qx i386; then
    $SUDO dpkg --add-architecture i386
  fi
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The locales Wine takes the test systems' code pages from (zh_CN.UTF-8: 936, as on the
# users' systems; the others in scripts/wine-systems.txt). Made in one locale-gen run, under
# a lock, as several set-ups may run at once.
locales=()
while read -r _ loc _; do
  [ -n "$loc" ] && locales+=("$loc")
done < <(grep -v '^[[:space:]]*#' "$here/scripts/wine-systems.txt")
missing_locales=()
for loc in "${locales[@]}"; do
  name="${loc%%.*}"
  locale -a 2>/dev/null | grep -qi "^$name\.utf-\?8$" || missing_locales+=("$name")
done
if [ ${#missing_locales[@]} -gt 0 ]; then
  for name in "${missing_locales[@]}"; do
    $SUDO sed -i "s/^# *\($name.UTF-8 UTF-8\)/\1/" /etc/locale.gen
    grep -q "^$name.UTF-8 UTF-8" /etc/locale.gen || echo "$name.UTF-8 UTF-8" | $SUDO tee -a /etc/locale.gen >/dev/null
  done
  $SUDO flock /tmp/repliqo-locale-gen.lock locale-gen >/dev/null
fi

# Third-party sources come from Debian's source packages, unpacked into .deps/<name>.
ensure_deb_src() {
  src_list=/etc/apt/sources.list.d/repliqo-deb-src.sources
  apt-get source --print-uris -qq "$1" >/dev/null 2>&1 && return 0
  # Derive deb-src entries from the machine's own deb entries.
  tmp="$(mktemp)"
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    [ "$f" = "$src_list" ] && continue
    case "$f" in *disabled*) continue;; esac
    sed -n '/^Types:/{s/^Types:.*/Types: deb-src/};p' "$f" >>"$tmp"
    echo >>"$tmp"
  done
  if [ -f /etc/apt/sources.list ]; then
    grep -E '^deb ' /etc/apt/sources.list | sed 's/^deb /deb-src /' >"${tmp}.list" || true
    [ -s "${tmp}.list" ] && $SUDO cp "${tmp}.list" /etc/apt/sources.list.d/repliqo-deb-src.list
  fi
  [ -s "$tmp" ] && $SUDO cp "$tmp" "$src_list"
  rm -f "$tmp" "${tmp}.list"
  $SUDO apt-get update -qq
}

# fetch_source PACKAGE FILE_THAT_PROVES_IT_IS_THERE
fetch_source() {
  local package="$1" src_dir="$here/.deps/$1"
  [ -f "$src_dir/$2" ] && return 0
  ensure_deb_src "$package"
  local work
  work="$(mktemp -d)"
  ( cd "$work"
    if ! apt-get source -qq --download-only "$package" >/dev/null 2>&1; then
      # The newest version (often the security suite's) may not download: try the others.
      for v in $(apt-cache showsrc "$package" | sed -n 's/^Version: //p' | sort -ru); do
        apt-get source -qq --download-only "$package=$v" >/dev/null 2>&1 && break
      done
    fi
    dsc=$(ls "${package}"_*.dsc | head -n1)
    dpkg-source -x "$dsc" "$package" >/dev/null )
  mkdir -p "$here/.deps"
  rm -rf "$src_dir"
  mv "$work/$package" "$src_dir"
  rm -rf "$work"
}

# minizip comes from Debian's zlib source package (contrib/minizip).
fetch_source zlib contrib/minizip/unzip.c
# Scintilla (with its Win32 layer) comes from Debian's scite source package.
fetch_source scite scintilla/win32/ScintillaWin.cxx
echo "setup: ready"
