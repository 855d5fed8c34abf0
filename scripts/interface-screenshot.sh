#!/bin/sh
# usage: scripts/interface-screenshot.sh [--help]
#
# Makes the product editor's reference image (tests/product/references/product-editor.png) and
# docs/interface.png, the README's picture of Quillmere's interface, again from the one
# screenshot that the product's editor test takes under Xvfb. Each is written only when the
# screenshot differs from it beyond the reference-image check's tolerance (more than 1 % of the
# pixels, or any pixel of a knob's, chooser's or button's area, by more than 24 of 255 in a
# channel): the same interface painted on another machine leaves both files, and so a fresh
# clone, as they were. The suite checks that the picture is the reference's.
#
# Run it after ./scripts/build.sh (KOBU_BUILD_DIR=... for another build folder).
set -eu

. "$(dirname "$0")/lib/command-line.sh"
script_takes_no_arguments "$0" "$@"

root=$(cd "$(dirname "$0")/.." && pwd)
build=${KOBU_BUILD_DIR:-$root/build}
tests="$build/tests/product/quillmere_product_tests"
picture="$root/docs/interface.png"
reference="$root/tests/product/references/product-editor.png"
test_name='ProductEditor.OpensAtTheInterfaceSizeAndShowsTheNineSlotsAndTheGain'

if [ ! -x "$tests" ]; then
    echo "$0: $tests is missing: build first (./scripts/build.sh)" >&2
    exit 1
fi

mkdir -p "$root/docs" "$(dirname "$reference")"
before=$(cksum < "$picture" 2>/dev/null || true)
before_reference=$(cksum < "$reference" 2>/dev/null || true)

# The test writes both files itself (KOBU_UPDATE_INTERFACE_PICTURE, KOBU_UPDATE_INTERFACE_REFERENCE),
# with the image check's comparison; it fails only when the editor does not open or shows what the
# test refuses.
if ! KOBU_UPDATE_INTERFACE_PICTURE="$picture" KOBU_UPDATE_INTERFACE_REFERENCE="$reference" \
        xvfb-run -a -s "-screen 0 1920x1080x24 -noreset" "$tests" \
        --gtest_filter="$test_name" > "$build/interface-screenshot.log" 2>&1; then
    echo "$0: the editor test failed (see $build/interface-screenshot.log); the files may still have been written" >&2
fi

if [ ! -f "$picture" ] || [ ! -f "$reference" ]; then
    echo "$0: the editor test wrote no picture (is xvfb-run installed? see $build/interface-screenshot.log)" >&2
    exit 1
fi

if [ "$(cksum < "$picture")" = "$before" ] && [ "$(cksum < "$reference")" = "$before_reference" ]; then
    echo "docs/interface.png and the editor's reference image show the interface as it is (within the image check's tolerance): left as they were"
else
    echo "docs/interface.png and tests/product/references/product-editor.png updated from the same screenshot: the interface changed (look at them)"
fi
