#!/bin/sh
# Regenerates docs/interface.png, the README's picture of Quillmere's interface, from the
# screenshot that the product's editor test takes under Xvfb (build/screenshots/product-editor.png).
#
#   ./scripts/interface-screenshot.sh          (after ./scripts/build.sh; KOBU_BUILD_DIR=... for another build)
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
build=${KOBU_BUILD_DIR:-$root/build}
tests="$build/tests/product/quillmere_product_tests"
shot="$build/screenshots/product-editor.png"

if [ ! -x "$tests" ]; then
    echo "$0: $tests is missing: build first (./scripts/build.sh)" >&2
    exit 1
fi

rm -f "$shot"

# The test compares the screenshot with its reference image too; a changed interface fails
# that comparison but still writes the screenshot, which is what this script wants.
KOBU_KEEP_SCREENSHOT=1 xvfb-run -a -s "-screen 0 1920x1080x24 -noreset" "$tests" \
    --gtest_filter='ProductEditor.OpensAtTheInterfaceSizeAndShowsTheNineSlotsAndTheGain' >/dev/null || true

if [ ! -f "$shot" ]; then
    echo "$0: the editor test wrote no screenshot (is xvfb-run installed?)" >&2
    exit 1
fi

mkdir -p "$root/docs"
cp "$shot" "$root/docs/interface.png"
echo "docs/interface.png updated from $shot"
