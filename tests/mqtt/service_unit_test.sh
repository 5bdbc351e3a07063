#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The decoders' service template: systemd's own check finds nothing to say, its hardening keeps the
# exposure systemd rates under 2.0 (of 10), and the command line it runs parses in the decoder.
set -euo pipefail
unit=${1:?usage: service_unit_test.sh UNIT DECODER}
decoder=${2:?usage: service_unit_test.sh UNIT DECODER}
fail() { echo "service unit: $*" >&2; exit 1; }
if ! command -v systemd-analyze >/dev/null; then
    echo "service unit: SKIPPED: no systemd-analyze on this machine"
    exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
instance="$work/kx52b-decode@bench1.service"
cp "$unit" "$instance"

said=$(cd "$work" && systemd-analyze verify --man=no "./$(basename "$instance")" 2>&1) || fail "verify failed: $said"
[ -z "$said" ] || fail "verify says: $said"
systemd-analyze security --offline=yes --threshold=20 "$instance" >/dev/null 2>&1 \
    || fail "exposure over 2.0: $(systemd-analyze security --offline=yes "$instance" 2>&1 | tail -1)"

# The environment file's values in place of the variables, then --help: the options must parse.
exec_start=$(sed -n 's/^ExecStart=//p' "$unit")
BUILD=40k PORT=COM1 BROKER=mqtt://broker.lab PREFIX=lab/bench1 OPTIONS="--mqtt-queue 1000"
# shellcheck disable=SC2086
set -- $(eval "echo $exec_start")
[ "$1 $2" = "/usr/bin/env kx52b-40k-decode" ] || fail "ExecStart does not run the build's decoder: $*"
shift 2
"$decoder" "$@" --help >/dev/null || fail "the decoder refuses the unit's options: $*"
echo "service unit: verified; $(systemd-analyze security --offline=yes "$instance" 2>&1 | tail -1)"
