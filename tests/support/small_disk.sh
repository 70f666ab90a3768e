#!/bin/sh
# A 6 MB tmpfs for one test's full-disk cases: small_disk.sh mount|unmount FOLDER.
# Where this machine does not let us mount one, the folder stays an ordinary one and the tests
# skip their disk-full cases (they check for the mount themselves).
set -u
action="$1" folder="$2"
case "$action" in
  mount)
    mkdir -p "$folder"
    mountpoint -q "$folder" || mount -t tmpfs -o size=6m tmpfs "$folder" 2>/dev/null ||
      echo "no tmpfs: disk-full cases will be skipped"
    ;;
  unmount)
    ! mountpoint -q "$folder" || umount "$folder"
    ;;
esac
exit 0
