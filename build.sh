#!/usr/bin/env bash
# Set up, build and run Quillmar, or build and run its tests.
#   ./build.sh run [args...]   optimised build, then start the program with the given arguments
#   ./build.sh test            sanitizer build, then every test through ctest
#   ./build.sh build           optimised build only
set -euo pipefail
cd "$(dirname "$0")"

PACKAGES=(cmake g++ ninja-build ccache pkg-config
          qt6-base-dev qt6-serialport-dev qt6-svg-dev libqt6svg6
          libgtest-dev libgmock-dev libbenchmark-dev fonts-dejavu-core xvfb)

install_missing() {
    local missing=()
    for p in "${PACKAGES[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing: ${missing[*]}"
    local sudo=()
    [ "$(id -u)" -ne 0 ] && sudo=(sudo)
    "${sudo[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

configure_and_build() {   # $1 build dir, rest: cmake options
    local dir=$1; shift
    local launcher=()
    command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
    export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
    cmake -S . -B "$dir" -G Ninja "${launcher[@]}" "$@" >/dev/null
    cmake --build "$dir" --parallel "$(nproc)"
}

mode=${1:-run}
[ $# -gt 0 ] && shift
case "$mode" in
    run|build)
        install_missing
        configure_and_build build/release -DCMAKE_BUILD_TYPE=Release -DQUILLMAR_TESTS=OFF -DQUILLMAR_BENCH=OFF
        if [ "$mode" = run ]; then exec ./build/release/Quillmar "$@"; fi
        ;;
    test)
        install_missing
        configure_and_build build/test -DCMAKE_BUILD_TYPE=Debug -DQUILLMAR_SANITIZE=ON -DQUILLMAR_TESTS=ON
        cd build/test
        # Two tests per core: about half of a test's time is spent waiting in the event loop (timers, simulated
        # replies), so one per core leaves the cores idle half the time.
        ctest --output-on-failure --parallel "$((2 * $(nproc)))" "$@"
        ;;
    *)
        echo "usage: $0 run|test|build" >&2
        exit 2
        ;;
esac
