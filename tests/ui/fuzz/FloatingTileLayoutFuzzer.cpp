// The fuzz target of layout texts.
//
// runFloatingTileLayoutInput() treats the bytes as a layout text: a text that the parser
// refuses ends there; any other builds a tile tree (without a main controller), lays it out,
// paints it, writes it back and builds the written text again. The test run calls it over a
// corpus of damaged layouts (tests/ui/tiles/FloatingTileLayoutFuzzTest.cpp); compiled with
// KOBU_FLOATING_TILE_LAYOUT_FUZZER, this file also provides the entry point of a libFuzzer
// binary.

#include "ui/tiles/FloatingTile.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace kobu::fuzz
{

/** Runs one input; always returns 0 (a crash or a sanitizer report is the failure). */
int runFloatingTileLayoutInput (const std::uint8_t* data, std::size_t size)
{
    // Larger inputs only make the trees slower to build, not different.
    size = juce::jmin (size, (std::size_t) 16384);

    const auto* chars = reinterpret_cast<const char*> (data);
    const auto text = juce::CharPointer_UTF8::isValidString (chars, (int) size) ? juce::String::fromUTF8 (chars, (int) size)
                                                                                : juce::String (juce::CharPointer_ASCII ("{}"));

    juce::var description;

    if (FloatingTile::parseLayoutText (text, description).failed())
        return 0;

    auto root = std::make_unique<FloatingTile> (nullptr, nullptr, description);
    root->setSize (320, 240);

    {
        juce::Image image (juce::Image::ARGB, 320, 240, true);
        juce::Graphics g (image);
        root->paintEntireComponent (g, true);
    }

    const auto written = FloatingTile::toLayoutText (root->getCurrentContent()->toDynamicObject());

    juce::var again;

    if (FloatingTile::parseLayoutText (written, again).wasOk())
    {
        auto second = std::make_unique<FloatingTile> (nullptr, nullptr, again);
        second->setSize (160, 120);
        second->getCurrentContent()->toDynamicObject();
    }

    return 0;
}

} // namespace kobu::fuzz

#if defined (KOBU_FLOATING_TILE_LAYOUT_FUZZER)
extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    // Components, fonts and timers need JUCE's GUI side. It is never shut down: at exit JUCE's
    // own statics may already be gone (a static initialiser freed JUCE's shutdown list twice).
    juce::initialiseJuce_GUI();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    return kobu::fuzz::runFloatingTileLayoutInput (data, size);
}
#endif
