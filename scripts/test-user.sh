#!/usr/bin/env bash
# Makes (once) the ordinary user that tests run as where the program must act
# as for someone without root's privileges: no file leases on others' files,
# no reading of files without read permission. Prints the user's name.
# Run as root; safe to run again.
set -euo pipefail
name=velmora-test
if ! id -u "$name" >/dev/null 2>&1; then
  useradd --system --user-group --create-home --home-dir "/var/lib/$name" --shell /usr/sbin/nologin "$name"
fi
echo "$name"
