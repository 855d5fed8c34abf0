/*
 * Paints components or takes finished images, and compares them with PNG files within a tolerance.
 * A comparison with a file first writes the new image into the build tree, then loads the file,
 * counts the differing pixels in compare() and lets judge() turn the counts into a gtest result.
 * The source location of the calling test picks both the folder of the references and the folder
 * of the written images, so it is handed down through the calls. Painting swaps the font look-up
 * for a scope, so that text comes from the embedded faces and not from those of the machine.
 */
#include "support/ReferenceImage.h"
#include "support/ScopedFontLookUp.h"
#include "support/SourceTree.h"

#include "identifiers/StaticTypefaces.h"

#include <cmath>
#include <sstream>

namespace kobu::test
{

namespace referenceImageHelpers
{
    /** Gives every font that names no embedded face one of them: the default sans-serif and
        any unknown family Lato (bold or regular by the font's style), the monospaced names
        the code face.
    */
    struct EmbeddedFontsLookAndFeel : public juce::LookAndFeel_V4
    {
        juce::Typeface::Ptr getTypefaceForFont (const juce::Font& font) override
        {
            return StaticTypefaces::findForFont (font);
        }
    };

    /** Fonts found through the embedded faces. */
    using ScopedEmbeddedFonts = ScopedFontLookUp<EmbeddedFontsLookAndFeel>;

    /** Fonts found as JUCE itself finds them. */
    using ScopedSystemFonts = ScopedFontLookUp<juce::LookAndFeel_V4>;

    /** The test source file as a full path: the build names it relative to the repository
        (see SourceTree.h) or in full.
    */
    juce::File getSourceFile (const std::source_location& test)
    {
        const juce::String name (test.file_name());

        // An absolute name is taken as it is; a relative one is joined to the source tree, because
        // juce::File's constructor expects a full path.
        if (juce::File::isAbsolutePath (name))
            return juce::File (name);

        return getSourceTree().getChildFile (name);
    }

    // Returns false when the folder cannot be made, the stream does not open, the encoding fails
    // or the final move fails; callers decide whether that fails the test.
    bool writePng (const juce::Image& image, const juce::File& file)
    {
        // Test processes running side by side make the same folders: where another one made a
        // folder of the path in the meantime (mkdir then fails with EEXIST), the rest of the
        // path is made on the next try.
        const auto folder = file.getParentDirectory();
        bool made = false;

        // isDirectory() also accepts a folder that another process made first, so losing that race
        // still ends the loop. After eight tries without a folder the function gives up.
        for (int attempt = 0; attempt < 8 && ! made; ++attempt)
            made = folder.createDirectory().wasOk() || folder.isDirectory();

        if (! made)
            return false;

        // Written next to the target and moved over it, so that a reader never sees half a file.
        const juce::TemporaryFile temporary (file);

        {
            // The stream lives in a block of its own so that it is flushed and closed before the
            // file is moved over the target.
            juce::FileOutputStream out (temporary.getFile());

            if (! out.openedOk() || ! juce::PNGImageFormat().writeImageToStream (image, out))
                return false;
        }

        return temporary.overwriteTargetFileWithTemporary();
    }

    // What compare() found: the counts that judge() measures against the tolerance, and two
    // pictures of the same size as the compared images.
    struct Difference
    {
        int differing = 0;
        // The largest channel difference of the whole image, pixels within the tolerance included,
        // so it can be above 0 while differing is 0.
        int largest = 0;
        // For people to look at: solid red where a pixel differs beyond the tolerance, elsewhere a
        // faded copy of the reference.
        juce::Image image;
        juce::Image differs;    // single-channel: 255 where the pixel differs beyond the tolerance
    };

    /** Two images of the same size, pixel by pixel. */
    Difference compare (const juce::Image& actual, const juce::Image& reference, int channelTolerance)
    {
        // The loops run over the size of actual and read the reference at the same coordinates
        // without a check, so callers must have made sure that the sizes are equal.
        Difference d;
        d.image = juce::Image (juce::Image::ARGB, actual.getWidth(), actual.getHeight(), true);
        // Created cleared to 0, so only the pixels beyond the tolerance have to be marked below.
        d.differs = juce::Image (juce::Image::SingleChannel, actual.getWidth(), actual.getHeight(), true);
        juce::Image::BitmapData marks (d.differs, juce::Image::BitmapData::writeOnly);

        const juce::Image::BitmapData a (actual, juce::Image::BitmapData::readOnly);
        const juce::Image::BitmapData r (reference, juce::Image::BitmapData::readOnly);
        juce::Image::BitmapData out (d.image, juce::Image::BitmapData::writeOnly);

        for (int y = 0; y < actual.getHeight(); ++y)
        {
            for (int x = 0; x < actual.getWidth(); ++x)
            {
                const auto pa = a.getPixelColour (x, y);
                const auto pr = r.getPixelColour (x, y);

                // A pixel's difference is that of its worst channel, not a sum. Opaque pixels
                // (200, 100, 50) and (190, 104, 50) differ by 10, 4 and 0, which gives 10: counted
                // with a tolerance of 8, not counted with one of 10.
                const auto diff = juce::jmax (std::abs ((int) pa.getAlpha() - (int) pr.getAlpha()),
                                              std::abs ((int) pa.getRed() - (int) pr.getRed()),
                                              std::abs ((int) pa.getGreen() - (int) pr.getGreen()),
                                              std::abs ((int) pa.getBlue() - (int) pr.getBlue()));

                d.largest = juce::jmax (d.largest, diff);

                if (diff > channelTolerance)
                {
                    ++d.differing;
                    *marks.getPixelPointer (x, y) = 255;
                    out.setPixelColour (x, y, juce::Colour ((juce::uint8) 255, (juce::uint8) 0, (juce::uint8) 0, (juce::uint8) 255));
                }
                else
                {
                    // A quarter of the reference's opacity over a thin white wash, which keeps
                    // dark drawings visible on a dark background. An opaque reference pixel ends
                    // at about 36 % opacity (1 - 0.85 * 0.75); a fully transparent one stays
                    // transparent, as the wash is scaled by its alpha.
                    out.setPixelColour (x, y, juce::Colours::white.withAlpha (0.15f * pr.getFloatAlpha())
                                                  .overlaidWith (pr.withMultipliedAlpha (0.25f)));
                }
            }
        }

        return d;
    }

    /** The result of comparing two images of the same size within the tolerance, with the
        difference made for the files of a failure.
    */
    ::testing::AssertionResult judge (const Difference& difference, int width, int height, const ImageTolerance& tolerance)
    {
        const juce::Image::BitmapData marks (difference.differs, juce::Image::BitmapData::readOnly);
        const auto pixels = width * height;
        // A fraction, not a percentage; only the messages multiply by 100. In an image of 100 x 50
        // pixels, 24 differing ones give 0.0048 and pass a limit of 0.005, while 26 give 0.0052
        // and fail.
        const auto share = (double) difference.differing / (double) juce::jmax (1, pixels);

        if (share > tolerance.share)
            return ::testing::AssertionFailure()
                   << difference.differing << " of " << pixels << " pixels (" << share * 100.0
                   << " %) differ by more than " << tolerance.channel << " in a channel (at most " << tolerance.share * 100.0
                   << " % may; the largest difference is " << difference.largest << ")";

        // The share of the whole image hides a small spot that is entirely wrong: 40 differing
        // pixels are 0.004 % of 1000 x 1000, but 10 % of a 20 x 20 area. The areas are therefore
        // counted again one by one, and the first that exceeds strictShare ends the check.
        for (const auto& a : tolerance.strictAreas)
        {
            // The areas are in pixels of the compared image. Clipping keeps the reads of marks
            // inside it; an area wholly outside becomes empty, counts 0 of 1 and passes.
            const auto area = a.getIntersection ({ width, height });
            int differing = 0;

            for (int y = area.getY(); y < area.getBottom(); ++y)
                for (int x = area.getX(); x < area.getRight(); ++x)
                    if (*marks.getPixelPointer (x, y) != 0)
                        ++differing;

            const auto areaShare = (double) differing / (double) juce::jmax (1, area.getWidth() * area.getHeight());

            if (areaShare > tolerance.strictShare)
                return ::testing::AssertionFailure()
                       << differing << " of " << area.getWidth() * area.getHeight() << " pixels of the area " << area.toString()
                       << " (" << areaShare * 100.0 << " %) differ by more than " << tolerance.channel << " in a channel (at most "
                       << tolerance.strictShare * 100.0 << " % of an area around a text may)";
        }

        return ::testing::AssertionSuccess();
    }

    // Maps a folder below the tests folder to its path from there, so that folders of the same
    // name in different places stay apart. A folder elsewhere, or the tests folder itself, gives
    // just its own name.
    std::string relativeToTests (const juce::File& folder)
    {
        const juce::File tests (KOBU_TESTS_SOURCE_DIR);

        if (folder.isAChildOf (tests))
            return folder.getRelativePathFrom (tests).toStdString();

        return folder.getFileName().toStdString();
    }
}

juce::File getReferenceFolder (std::source_location test)
{
    // For a test in tests/ui/KnobTest.cpp this is tests/ui/references.
    return referenceImageHelpers::getSourceFile (test).getParentDirectory().getChildFile ("references");
}

juce::File getActualImageFolder (std::source_location test)
{
    const auto sourceFolder = referenceImageHelpers::getSourceFile (test).getParentDirectory();
    // Mirrors the layout of the tests under the build root: tests/ui/KnobTest.cpp gets
    // test-images/ui, so painted images never land beside the references in the source tree.
    return juce::File (KOBU_TEST_BUILD_ROOT).getChildFile ("test-images").getChildFile (referenceImageHelpers::relativeToTests (sourceFolder));
}

juce::Image paintAtScale (juce::Component& c, float scale)
{
    // Must live until the painting is done: the component looks up its typefaces while it paints.
    const referenceImageHelpers::ScopedEmbeddedFonts fonts;

    // A component without a size still gives an image of one pixel, since JUCE cannot make an
    // image of zero width or height.
    const auto w = juce::jmax (1, juce::roundToInt ((float) c.getWidth() * scale));
    const auto h = juce::jmax (1, juce::roundToInt ((float) c.getHeight() * scale));
    juce::Image image (juce::Image::ARGB, w, h, true);

    {
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (scale));
        // The true makes JUCE ignore the component's own alpha, so a component that is faded out
        // as a whole is still painted in full; its children keep theirs.
        c.paintEntireComponent (g, true);
    }

    return image;
}

::testing::AssertionResult drawsTextOnlyInEmbeddedFaces (const std::function<juce::Image()>& draw)
{
    // Draws the same thing twice, with JUCE's own font look-up and with the embedded one. Text
    // that names an embedded face looks the same both times; text that relies on a fallback
    // changes. The function draw must otherwise paint the same on both calls, because whatever
    // else changes is reported as a font difference too.
    juce::Image system, embedded;

    {
        const referenceImageHelpers::ScopedSystemFonts fonts;
        system = draw();
    }

    {
        const referenceImageHelpers::ScopedEmbeddedFonts fonts;
        embedded = draw();
    }

    // Checking one image for validity is enough: if only the second is empty, its bounds differ
    // from those of the first. Equal sizes are also what compare() needs.
    if (! system.isValid() || system.getBounds() != embedded.getBounds())
        return ::testing::AssertionFailure() << "the drawing made no image, or two of different sizes";

    // Tolerance 0, as both images come from the same renderer in the same process: one step in one
    // channel already counts.
    const auto d = referenceImageHelpers::compare (system, embedded, 0);

    if (d.differing > 0)
        return ::testing::AssertionFailure() << d.differing << " of " << system.getWidth() * system.getHeight()
                                             << " pixels differ between a system face and the embedded one (by up to "
                                             << d.largest << " in a channel): a text falls back to a system face";

    return ::testing::AssertionSuccess();
}

::testing::AssertionResult drawsTextOnlyInEmbeddedFaces (juce::Component& c)
{
    return drawsTextOnlyInEmbeddedFaces ([&c]
    {
        // Painted here and not with paintAtScale(), which would install the embedded fonts for
        // both passes and make the two images equal whatever the component does.
        juce::Image image (juce::Image::ARGB, juce::jmax (1, c.getWidth()), juce::jmax (1, c.getHeight()), true);
        juce::Graphics g (image);
        c.paintEntireComponent (g, true);
        return image;
    });
}

namespace referenceImageHelpers
{
    /** Compares an image with a PNG file after writing it as actualFile; on failure the
        reference's copy and the difference are written beside it.
    */
    ::testing::AssertionResult compareWithFile (const juce::Image& actual, const juce::File& referenceFile,
                                                const juce::File& actualFile, const std::string& name, ImageTolerance tolerance)
    {
        // Written before the reference is looked at, so that a missing or unreadable reference
        // still leaves an image to inspect or to copy into place.
        if (! writePng (actual, actualFile))
            return ::testing::AssertionFailure() << "could not write " << actualFile.getFullPathName();

        if (! referenceFile.existsAsFile())
            return ::testing::AssertionFailure()
                   << "no reference image " << referenceFile.getFullPathName() << "\n"
                   << "  the test painted " << actualFile.getFullPathName() << "\n"
                   << "  look at it; when it is right, keep it as the reference:\n"
                   << "    mkdir -p '" << referenceFile.getParentDirectory().getFullPathName() << "' && cp '"
                   << actualFile.getFullPathName() << "' '" << referenceFile.getFullPathName() << "'";

        const auto reference = juce::ImageFileFormat::loadFrom (referenceFile);

        if (! reference.isValid())
            return ::testing::AssertionFailure() << "the reference image " << referenceFile.getFullPathName() << " does not load";

        const auto base = actualFile.getFileNameWithoutExtension();
        const auto referenceCopy = actualFile.getSiblingFile (base + "-reference.png");
        const auto differenceFile = actualFile.getSiblingFile (base + "-difference.png");

        // Images of different sizes have no pixel-by-pixel difference, so only the reference's
        // copy is put beside the new image.
        if (reference.getWidth() != actual.getWidth() || reference.getHeight() != actual.getHeight())
        {
            referenceFile.copyFileTo (referenceCopy);

            return ::testing::AssertionFailure()
                   << name << ": the image is " << actual.getWidth() << " x " << actual.getHeight()
                   << ", the reference " << reference.getWidth() << " x " << reference.getHeight() << "\n"
                   << "  actual:    " << actualFile.getFullPathName() << "\n"
                   << "  reference: " << referenceFile.getFullPathName();
        }

        // The loader chooses the pixel format of the reference; both sides are brought to ARGB so
        // that the four channels are compared alike.
        const auto converted = reference.convertedToFormat (juce::Image::ARGB);
        const auto difference = compare (actual.convertedToFormat (juce::Image::ARGB), converted, tolerance.channel);
        const auto result = judge (difference, actual.getWidth(), actual.getHeight(), tolerance);

        if (result)
        {
            // Removes what an earlier failed run left, so that these two files do not suggest a
            // failure that is over.
            referenceCopy.deleteFile();
            differenceFile.deleteFile();
            return ::testing::AssertionSuccess();
        }

        referenceFile.copyFileTo (referenceCopy);
        writePng (difference.image, differenceFile);

        return ::testing::AssertionFailure()
               << name << ": " << result.message() << "\n"
               << "  actual:     " << actualFile.getFullPathName() << "\n"
               << "  reference:  " << referenceFile.getFullPathName() << "\n"
               << "  difference: " << differenceFile.getFullPathName();
    }
} // namespace referenceImageHelpers

::testing::AssertionResult imagesMatch (const juce::Image& actual, const juce::Image& reference, const ImageTolerance& tolerance)
{
    // Compares in memory only: unlike the comparisons with a file, it writes nothing, and the
    // message is all that a failure leaves.
    if (! actual.isValid() || ! reference.isValid())
        return ::testing::AssertionFailure() << "an image to compare is empty";

    if (actual.getBounds() != reference.getBounds())
        return ::testing::AssertionFailure() << "the image is " << actual.getWidth() << " x " << actual.getHeight()
                                             << ", the reference " << reference.getWidth() << " x " << reference.getHeight();

    const auto difference = referenceImageHelpers::compare (actual.convertedToFormat (juce::Image::ARGB),
                                                            reference.convertedToFormat (juce::Image::ARGB), tolerance.channel);
    return referenceImageHelpers::judge (difference, actual.getWidth(), actual.getHeight(), tolerance);
}

::testing::AssertionResult matchesReferenceImage (const juce::Image& actual, const std::string& fileName,
                                                  ImageTolerance tolerance, std::source_location test)
{
    // The location is passed on explicitly; a default taken here would name this source file and
    // lead to the wrong folders.
    return referenceImageHelpers::compareWithFile (actual, getReferenceFolder (test).getChildFile (fileName),
                                                   getActualImageFolder (test).getChildFile (fileName), fileName, tolerance);
}

::testing::AssertionResult matchesImageFile (const juce::Image& actual, const juce::File& file, ImageTolerance tolerance,
                                             std::source_location test)
{
    const auto name = file.getFileName().toStdString();
    // The file may lie anywhere, but the painted image goes to the calling test's image folder
    // under the file's bare name.
    return referenceImageHelpers::compareWithFile (actual, file, getActualImageFolder (test).getChildFile (file.getFileName()),
                                                   name, tolerance);
}

bool writeImageFileUnlessItMatches (const juce::Image& image, const juce::File& file, ImageTolerance tolerance,
                                    std::source_location test)
{
    // A file that matches within the tolerance is left untouched, so small rendering differences
    // do not rewrite it. A missing, unreadable or differently sized file counts as no match and is
    // written anew.
    if (matchesImageFile (image, file, tolerance, test))
        return false;

    const auto written = referenceImageHelpers::writePng (image, file);
    EXPECT_TRUE (written) << "could not write " << file.getFullPathName();
    // True only when the file was really replaced. False means either a match or a failed write,
    // and the latter has already failed the test through the expectation above.
    return written;
}

::testing::AssertionResult matchesReferenceImages (juce::Component& c, const std::string& name,
                                                   ImageTolerance tolerance, std::source_location test)
{
    auto result = ::testing::AssertionSuccess();
    std::ostringstream failures;
    bool failed = false;

    for (const auto scale : { 1, 2 })
    {
        const auto r = matchesReferenceImage (paintAtScale (c, (float) scale), name + "@" + std::to_string (scale) + "x.png",
                                              tolerance, test);

        if (! r)
        {
            failed = true;
            failures << r.message() << "\n";
        }
    }

    if (failed)
        return ::testing::AssertionFailure() << failures.str();

    return result;
}

void keepScreenshotIfAsked (const juce::Image& image, const juce::String& name)
{
    // An unset variable and an empty one both mean that no screenshot is kept.
    if (juce::SystemStats::getEnvironmentVariable ("KOBU_KEEP_SCREENSHOT", {}).isEmpty())
        return;

    // Without an argument the location is this source file, whose image folder is
    // test-images/support; two parents up is the build root. This holds only while the file lies
    // exactly one folder below the tests folder.
    const auto build = getActualImageFolder().getParentDirectory().getParentDirectory();
    const auto kept = build.getChildFile ("screenshots").getChildFile (name);
    kept.getParentDirectory().createDirectory();
    // A FileOutputStream appends to a file that exists, so an older screenshot has to go first.
    kept.deleteFile();
    juce::FileOutputStream out (kept);
    EXPECT_TRUE (out.openedOk() && juce::PNGImageFormat().writeImageToStream (image, out)) << kept.getFullPathName();
}

bool haveSamePixels (const juce::Image& a, const juce::Image& b)
{
    // An exact comparison without tolerance that stops at the first different pixel. Two empty
    // images have equal bounds and no pixels, and so count as the same.
    if (a.getBounds() != b.getBounds())
        return false;

    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;

    return true;
}

} // namespace kobu::test
