#!/usr/bin/env bash
# Runs a command against a private, unlocked GNOME keyring on a private session bus, so that tests reach a
# real Secret Service without a desktop session and without touching the user's own keyring. The sound server
# stays reachable although the runtime folder changes.
set -euo pipefail

if [ -z "${PULSE_SERVER:-}" ] && command -v pactl >/dev/null; then
    server=$(LC_ALL=C pactl info 2>/dev/null | sed -n 's/^Server String: //p' || true)
    case "$server" in
        /*) export PULSE_SERVER="unix:$server" ;;
        ?*) export PULSE_SERVER="$server" ;;
    esac
fi

if [ "$#" -eq 0 ]; then
    echo "usage: $0 command [argument...]" >&2
    exit 2
fi

exec dbus-run-session -- bash -c '
    set -euo pipefail
    scratch=$(mktemp -d)
    trap "rm -rf \"\$scratch\"" EXIT
    chmod 700 "$scratch"
    mkdir -m 700 "$scratch/data" "$scratch/runtime"
    export HOME="$scratch" XDG_DATA_HOME="$scratch/data" XDG_RUNTIME_DIR="$scratch/runtime"
    echo -n "test-password" | gnome-keyring-daemon --daemonize --login >/dev/null
    gnome-keyring-daemon --start --components=secrets >/dev/null
    # Tells the tests that a keyring must answer, so a broken setup fails instead of skipping.
    export VELOMIRA_TEST_KEYRING=1
    "$@"
' bash "$@"
