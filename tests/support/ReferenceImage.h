#pragma once

// The reference-image check of the interface tests: a component painted at scale 1 and 2 is
// compared with reference PNGs kept beside the test, with a tolerance.
//
//     TEST (Knob, LooksAsBefore)
//     {
//         juce::Slider knob;
//         ...
//         EXPECT_MATCHES_REFERENCE_IMAGES (knob, "knob-unipolar-0");
//     }
//
// compares the knob with tests/<folder of the test>/references/knob-unipolar-0@1x.png and
// ...@2x.png. Every run writes what it painted under the build folder, in
// build/test-images/<folder of the test>/ (name@1x.png, name@2x.png). A failure names the
// actual, the reference and a difference image (differing pixels red, the others a faint
// grey copy of the reference). A missing reference fails the test: look at the actual image
// and, when it is right, copy it into the references folder (the failure prints the command),
// then commit it with the test.
//
// Text is painted with the framework's embedded typefaces (the default sans-serif font is
// Lato), so the images agree on every machine.

#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <source_location>
#include <string>
#include <vector>

namespace kobu::test
{

/** How far an image may differ from its reference.

    A pixel differs when one of its channels differs by more than `channel`. Up to `share` of
    the image's pixels may differ, which keeps what another machine paints a little otherwise
    (an outline's antialiasing) from failing; a changed character of a text is far fewer
    pixels than that share of a whole editor. Inside each of the `strictAreas` (in the image's
    pixels, clipped to it) at most `strictShare` of the area's pixels may differ: areas around
    texts, where one character changed is many times that share.
*/
struct ImageTolerance
{
    /** The largest difference of a channel (0 ... 255) that still counts as equal. */
    int channel = 24;

    /** The share of pixels (0 ... 1) that may differ by more. */
    double share = 0.01;

    /** Areas that must match more closely, and the share of each that may differ. */
    std::vector<juce::Rectangle<int>> strictAreas;
    double strictShare = 0.0;
};

/** Whether the image matches the reference within the tolerance: same size, at most the
    tolerated share of differing pixels in the whole image and in each strict area. A failure
    says how many pixels differ, where, and by how much at most.
*/
::testing::AssertionResult imagesMatch (const juce::Image& actual, const juce::Image& reference, const ImageTolerance& tolerance = {});

/** The component and its children painted into a transparent ARGB image of its size times
    the scale, text with the embedded typefaces.
*/
juce::Image paintAtScale (juce::Component& c, float scale);

/** Whether every text that the drawing sets is set in an embedded face: the image that draw()
    makes is the same, pixel for pixel, when a font that names no embedded face is found as
    JUCE's own look-and-feel finds it (a face of the system, as the product finds a named family
    it does not embed) and when it is found among the embedded faces. A failure says how many
    pixels differ.
    draw() runs once under each look-up, so that it makes its fonts (and any component that
    keeps a font) afresh each time: a font keeps the face it found first.
*/
::testing::AssertionResult drawsTextOnlyInEmbeddedFaces (const std::function<juce::Image()>& draw);

/** The same for a component painted at scale 1 (fonts it keeps were found before). */
::testing::AssertionResult drawsTextOnlyInEmbeddedFaces (juce::Component& c);

/** With the environment variable KOBU_KEEP_SCREENSHOT set, keeps the image as
    <build>/screenshots/<name> (a failure to write it fails the test); otherwise nothing.
*/
void keepScreenshotIfAsked (const juce::Image& image, const juce::String& name);

/** Compares an image with the reference PNG of that file name (for example
    "editor-confirm-overwrite.png") in the references folder beside the test source file, and
    writes it, and on failure the reference and the difference, under the build folder.
*/
::testing::AssertionResult matchesReferenceImage (const juce::Image& actual, const std::string& fileName,
                                                  ImageTolerance tolerance = {},
                                                  std::source_location test = std::source_location::current());

/** Compares an image with a PNG file elsewhere (a picture that the documents show, say) as
    matchesReferenceImage() compares it with a reference; what it painted goes under the build
    folder as there.
*/
::testing::AssertionResult matchesImageFile (const juce::Image& actual, const juce::File& file,
                                             ImageTolerance tolerance = {},
                                             std::source_location test = std::source_location::current());

/** Writes the image as the PNG file when the file is missing or differs from it beyond the
    tolerance, and leaves a file that matches alone, so that a picture made again on another
    machine changes no byte while it shows the same. Returns whether it wrote.
*/
bool writeImageFileUnlessItMatches (const juce::Image& image, const juce::File& file, ImageTolerance tolerance = {},
                                    std::source_location test = std::source_location::current());

/** Paints the component at scale 1 and 2 and compares both with "<name>@1x.png" and
    "<name>@2x.png".
*/
::testing::AssertionResult matchesReferenceImages (juce::Component& c, const std::string& name,
                                                   ImageTolerance tolerance = {},
                                                   std::source_location test = std::source_location::current());

/** True when both images have the same size and the same pixels, to the last bit. */
bool haveSamePixels (const juce::Image& a, const juce::Image& b);

/** The folder in which the references of the test source file are kept. */
juce::File getReferenceFolder (std::source_location test = std::source_location::current());

/** The folder under the build folder in which the images of the test source file are written. */
juce::File getActualImageFolder (std::source_location test = std::source_location::current());

} // namespace kobu::test

#define EXPECT_MATCHES_REFERENCE_IMAGES(component, name) \
    EXPECT_TRUE (::kobu::test::matchesReferenceImages ((component), (name)))
