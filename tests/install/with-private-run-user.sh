#!/bin/sh
# Runs a command in a mount namespace of its own whose /run/user is an empty memory folder with
# the user's runtime folder in it, so that a test can put a session bus where a relay with a
# stripped environment looks for one (/run/user/<uid>/bus) without touching the machine's.
set -eu
if [ "$(id -u)" -eq 0 ]; then
    namespace="--mount"
else
    namespace="--user --map-root-user --mount"
fi
# shellcheck disable=SC2086 # the options are meant to split
exec unshare $namespace --propagation private -- sh -c '
    set -eu
    if [ -d /run/user ]; then
        mount -t tmpfs -o mode=0755 orvane-test /run/user
    else
        mount -t tmpfs -o mode=0755 orvane-test /run
        mkdir /run/user
    fi
    mkdir -m 0700 "/run/user/$(id -u)"
    ORVANE_PRIVATE_RUN_USER=1 exec "$@"' with-private-run-user "$@"
