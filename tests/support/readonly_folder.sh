#!/usr/bin/env bash
# A program folder that cannot be written, as Program Files is for a standard user (under
# Wine, running as root, read-only file attributes are ignored, so a read-only bind mount
# stands in for the missing rights).
#   readonly_folder.sh mount TARGET SOURCE [FILE=RELATIVE ...]
#       TARGET becomes a fresh copy of SOURCE (each FILE copied over it as RELATIVE), mounted
#       read-only over itself. Where mounting is not allowed the copy stays writable and the
#       tests that need it skip.
#   readonly_folder.sh unmount TARGET
set -euo pipefail
action="$1" target="$2"
unmount() { while mountpoint -q "$target" 2>/dev/null; do umount "$target" || umount -l "$target" || break; done; }
case "$action" in
  mount)
    source="$3"; shift 3
    unmount
    rm -rf "$target"
    mkdir -p "$target"
    cp -a "$source"/. "$target"/
    for pair in "$@"; do
      mkdir -p "$(dirname "$target/${pair#*=}")"
      cp "${pair%%=*}" "$target/${pair#*=}"
    done
    if mount --bind "$target" "$target" 2>/dev/null && mount -o remount,ro,bind "$target" 2>/dev/null; then
      echo "read-only: $target"
    else
      unmount
      echo "mounting is not allowed here: $target stays writable"
    fi
    ;;
  unmount)
    unmount
    rm -rf "$target"
    ;;
  *) echo "usage: $0 mount|unmount TARGET ..." >&2; exit 2 ;;
esac
