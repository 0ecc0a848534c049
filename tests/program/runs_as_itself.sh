#!/usr/bin/env bash
# The program runs in the process it was started in: started through the dynamic loader (as
# debuggers and tracing tools start it) it answers --version, and it does not loop or restart
# under a different name. Usage: runs_as_itself.sh PATH/TO/quillo
set -euo pipefail
program=$1
loader=$(readelf -l "$program" | sed -n 's/.*Requesting program interpreter: \(.*\)]/\1/p')
[ -x "$loader" ] || { echo "no loader named in $program"; exit 1; }

expected=$("$program" --version)
case $expected in quillo\ *) ;; *) echo "unexpected --version: $expected"; exit 1 ;; esac

got=$(timeout 20 "$loader" "$program" --version) || { echo "through $loader: failed"; exit 1; }
[ "$got" = "$expected" ] || { echo "through $loader: '$got', expected '$expected'"; exit 1; }
