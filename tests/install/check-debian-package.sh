#!/usr/bin/env bash
# Builds the Debian package of the build folder with cpack and checks its control fields, its
# files and the paths its launchers name. The package is only inspected, never installed.
# Usage: check-debian-package.sh BUILD-FOLDER VERSION
set -euo pipefail
build=$1
version=$2
work="$build/tests/install/package"
rm -rf "$work"
mkdir -p "$work"

failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work" >"$work/cpack.log" 2>&1 || {
    cat "$work/cpack.log" >&2
    exit 1
}
architecture=$(dpkg --print-architecture)
deb="$work/orvane-deploy_${version}_${architecture}.deb"
[[ -f $deb ]] || { ls "$work" >&2; echo "FAIL: no $deb" >&2; exit 1; }

field() { dpkg-deb --field "$deb" "$1"; }
expect_field() {
    local actual
    actual=$(field "$1")
    [[ $actual == "$2" ]] || fail "$1 is '$actual', expected '$2'"
}
expect_field Package orvane-deploy
expect_field Version "$version"
expect_field Architecture "$architecture"
expect_field Section devel
expect_field Priority optional
expect_field Maintainer "Orvane Deploy team <deploy@orvane.dev>"
expect_field Homepage https://orvane.dev/deploy
[[ $(field Description | head -n 1) == "start and watch the local development apps of your projects" ]] ||
    fail "the description's summary line is '$(field Description | head -n 1)'"
[[ $(field Description | wc -l) -ge 5 ]] || fail "the description has no long text"
[[ $(field Description | awk 'length > 80' | wc -l) -eq 0 ]] ||
    fail "description lines longer than 80 columns: $(field Description | awk 'length > 80')"

# Found by dpkg-shlibdeps in the program itself, then the ones it loads without linking them.
depends=$(field Depends)
for package in libc6 libstdc++6 libqt6core6 libqt6dbus6 libqt6network6 libqt6keychain1 \
    libglib2.0-0 libqt6svg6 qt6-qpa-plugins hicolor-icon-theme; do
    [[ ", $depends," == *", $package "* || ", $depends," == *", $package,"* ]] ||
        fail "Depends lacks $package: $depends"
done

expected_files=(
    ./usr/bin/orvane-deploy
    "./usr/bin/orvane-mcp -> orvane-deploy"
    ./usr/share/applications/dev.orvane.Deploy.desktop
    ./usr/share/dbus-1/services/dev.orvane.Deploy.service
    ./usr/share/metainfo/dev.orvane.Deploy.metainfo.xml
    ./usr/share/icons/hicolor/scalable/apps/dev.orvane.Deploy.svg
    ./usr/share/icons/hicolor/symbolic/apps/dev.orvane.Deploy-symbolic.svg
    ./usr/share/icons/hicolor/symbolic/apps/dev.orvane.Deploy-active-symbolic.svg
)
for size in 16 22 24 32 48 64 128 256; do
    expected_files+=("./usr/share/icons/hicolor/${size}x${size}/apps/dev.orvane.Deploy.png")
done
# Regular files and links, with a link's target, without owner, size or date.
actual_files=$(dpkg-deb --contents "$deb" | awk '$1 !~ /^d/ { $1 = $2 = $3 = $4 = $5 = ""; sub(/^ +/, ""); print }' | sort)
if ! diff -u <(printf '%s\n' "${expected_files[@]}" | sort) <(printf '%s\n' "$actual_files"); then
    fail "the package's files differ from the expected list"
fi

unpacked="$work/unpacked"
dpkg-deb --extract "$deb" "$unpacked"
grep -qx 'Exec=/usr/bin/orvane-deploy --background' \
    "$unpacked/usr/share/dbus-1/services/dev.orvane.Deploy.service" ||
    fail "the D-Bus service does not start /usr/bin/orvane-deploy"
grep -qx 'Exec=/usr/bin/orvane-deploy' "$unpacked/usr/share/applications/dev.orvane.Deploy.desktop" ||
    fail "the desktop entry does not start /usr/bin/orvane-deploy"
file "$unpacked/usr/bin/orvane-deploy" | grep -q ', stripped' || fail "the program is not stripped"
[[ $(stat -c %a "$unpacked/usr/bin/orvane-deploy") == 755 ]] || fail "the program is not mode 755"

if ((failures > 0)); then
    echo "$failures check(s) of $deb failed" >&2
    exit 1
fi
echo "$deb: control fields and files as expected"
