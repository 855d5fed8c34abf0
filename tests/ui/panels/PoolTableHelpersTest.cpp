// The preview images of pool entries and the properties sheet of the pool tables.

#include "resources/PoolTestHelpers.h"

#include "support/AllocationCounter.h"
#include "support/ComponentImage.h"
#include "support/ReferenceImage.h"
#include "ui/panels/ExternalFileTableBase.h"
#include "ui/panels/PoolTableHelpers.h"

#include <gtest/gtest.h>

#include <cmath>

namespace kobu::test
{

namespace poolTableHelpersTest
{
    // Builds a zone as a "sample" tree with the four range properties. The same trees feed both
    // the rectangle check and the painted map, so both tests rest on the same input. The nullptr
    // means that no undo manager records the changes.
    juce::ValueTree zone (int loKey, int hiKey, int loVel, int hiVel)
    {
        juce::ValueTree s ("sample");
        s.setProperty ("LoKey", loKey, nullptr);
        s.setProperty ("HiKey", hiKey, nullptr);
        s.setProperty ("LoVel", loVel, nullptr);
        s.setProperty ("HiVel", hiVel, nullptr);
        return s;
    }
} // namespace poolTableHelpersTest

TEST (PoolTableHelpers, ImagesArePreviewedScaledToTheWidthOrAsTheTopOfAStrip)
{
    struct Case
    {
        int w0, h0;
        float width;
        int expectedWidth, expectedHeight;
        const char* what;
    };

    // The first row gives 2000 * 236 / 3000 = 157.3, so 157. The second is 20 times as high as
    // wide and is cropped to 100 x 200, while the third is 10 times as high and is scaled by 500 /
    // 1000 to 50 x 500. Together they hold the strip rule from both sides: a ratio of 10 must
    // still scale and a ratio of 20 must crop.
    const Case cases[] = {
        { 3000, 2000, 236.0f, 236, 157, "wider than the width: scaled down in its proportions" },
        { 100, 2000, 236.0f, 100, 200, "a vertical strip of frames: its top two squares" },
        { 100, 1000, 236.0f, 50, 500, "taller than 500: scaled to 500 high" },
        { 120, 80, 236.8f, 120, 80, "small enough: unchanged (the width's fraction is dropped)" },
    };

    for (const auto& tc : cases)
    {
        SCOPED_TRACE (tc.what);
        // The image is cleared to transparent, which is enough because the loop checks sizes and
        // no pixels.
        const juce::Image source (juce::Image::ARGB, tc.w0, tc.h0, true);
        const auto preview = PoolTableHelpers::createPreviewImage (&source, tc.width);
        EXPECT_EQ (preview.getWidth(), tc.expectedWidth);
        EXPECT_EQ (preview.getHeight(), tc.expectedHeight);
    }

    // A pointer to a null image is a different case from a null pointer: here the result is a null
    // image, while the null pointers below give the "Missing" picture.
    const juce::Image null;
    EXPECT_TRUE (PoolTableHelpers::createPreviewImage (&null, 236.0f).isNull());

    // No data at all: the "Missing" image, 150 high, for every kind.
    const auto missingImage = PoolTableHelpers::createPreviewImage ((const juce::Image*) nullptr, 236.0f);
    // The casts choose the overload, since a bare nullptr would fit several pointer types and not
    // compile.
    const auto missingMap = PoolTableHelpers::createPreviewImage ((const juce::ValueTree*) nullptr, 236.0f);
    const auto missingAudio = PoolTableHelpers::createPreviewImage ((const juce::AudioSampleBuffer*) nullptr, 236.0f);
    const auto missingMidi = PoolTableHelpers::createPreviewImage ((const SharedFileReference<juce::MidiFile>*) nullptr, 236.0f);

    // The width follows the argument, while the height of 150 is fixed, so the four kinds can be
    // checked in one loop.
    for (const auto& img : { missingImage, missingMap, missingAudio, missingMidi })
    {
        EXPECT_EQ (img.getWidth(), 236);
        EXPECT_EQ (img.getHeight(), 150);
    }
}

/** An audio file's preview is the thumbnail's picture of the pool's own samples: drawn
    without a copy of them (no block as large as a channel), and pixel for pixel as it was drawn
    from a copy.
*/
TEST (PoolTableHelpers, AnAudioFileIsPreviewedFromItsOwnSamples)
{
    // 1 << 20 is 1048576 samples, so one channel takes 4 MiB of floats. The 256 x 150 picture
    // needs about 150 KB at four bytes a pixel, which leaves a wide gap between the blocks a
    // drawing needs and a copied channel.
    constexpr int numSamples = 1 << 20;
    juce::AudioSampleBuffer buffer (2, numSamples);

    // The channels differ on purpose: the first swings about 167 times and decays to 3 percent,
    // the second swings about 3 times at a quarter of full scale. Swapped or merged lanes would
    // therefore show in the reference image.
    for (int i = 0; i < numSamples; ++i)
    {
        buffer.setSample (0, i, std::exp (-(float) i / 300000.0f) * std::sin ((float) i * 0.001f));
        buffer.setSample (1, i, 0.25f * std::sin ((float) i * 0.00002f));
    }

    // Declared outside the inner scope so that the picture outlives the counter, and the
    // comparison with the reference file is not counted.
    juce::Image wave;

    {
        ScopedAllocationCounter allocations;
        wave = PoolTableHelpers::createPreviewImage (&buffer, 256.0f);

        // Where allocations cannot be counted the size check is skipped, but the picture is still
        // compared below.
        if (ScopedAllocationCounter::canCount())
        {
            // The largest single block is tested, not the sum, so many small blocks are fine. The
            // limit is 1048576 * 4 = 4194304 bytes, exactly one channel.
            EXPECT_LT (allocations.getLargestAllocation(), (size_t) numSamples * sizeof (float)) << "a copy of the samples";
        }
    }

    ASSERT_EQ (wave.getBounds(), juce::Rectangle<int> (0, 0, 256, 150));

    // Every pixel as before; the translucent edges of the outline come back from the PNG file
    // (which keeps the colours apart from their alpha) up to 2 off.
    ImageTolerance samePixels;
    samePixels.channel = 2;
    samePixels.share = 0.0;
    EXPECT_TRUE (matchesReferenceImage (wave, "pool-audio-file-preview.png", samePixels));
}

TEST (PoolTableHelpers, ASampleMapShowsEachZoneOverKeysAndVelocities)
{
    using poolTableHelpersTest::zone;

    struct Case
    {
        juce::ValueTree sample;
        juce::Rectangle<int> expected;
        const char* what;
    };

    // At 256 pixels for 128 keys a key is 2 pixels wide, and the last key counts: key 64 alone
    // starts at 128 and is 2 wide. Velocity runs upwards from y = 128, so the top is 128 minus the
    // high velocity (128 - 100 = 28), and the height is high minus low (127 - 64 = 63), which is 0
    // for equal velocities.
    const Case cases[] = {
        { zone (0, 127, 0, 127), { 0, 1, 256, 127 }, "the whole keyboard at every velocity" },
        { zone (64, 64, 100, 100), { 128, 28, 2, 0 }, "equal velocities: no height" },
        { zone (0, 63, 64, 127), { 0, 1, 128, 63 }, "the lower half, loud" },
    };

    for (const auto& tc : cases)
        EXPECT_EQ (PoolTableHelpers::getZoneRectangle (tc.sample, 256), tc.expected) << tc.what;

    // One loud zone over the lower half: painted there, not over the upper half.
    juce::ValueTree map ("samplemap");
    // The first zone covers x 0 to 128 and y 1 to 64. The second would stand at x 128 to 130 and y
    // 28, just right of it, so a mark there could come from the second zone alone.
    map.appendChild (zone (0, 63, 64, 127), nullptr);
    map.appendChild (zone (64, 64, 100, 100), nullptr);

    const auto img = PoolTableHelpers::createPreviewImage (&map, 256.0f);
    ASSERT_EQ (img.getBounds(), juce::Rectangle<int> (0, 0, 256, 128));
    // The three probes lie inside the loud zone, in the empty upper half at the same height, and
    // at the spot of the zone without height.
    EXPECT_GT (img.getPixelAt (60, 30).getAlpha(), 0);
    EXPECT_EQ (img.getPixelAt (190, 30).getAlpha(), 0);
    EXPECT_EQ (img.getPixelAt (129, 28).getAlpha(), 0) << "a zone without height leaves no mark";

    // An invalid map: only the outline.
    const juce::ValueTree invalid;
    // The pointer is valid but the tree is not, so this takes another way than the null pointer,
    // which gives the "Missing" image. The second probe is the point that was painted for the map
    // above.
    const auto empty = PoolTableHelpers::createPreviewImage (&invalid, 256.0f);
    EXPECT_GT (empty.getPixelAt (0, 64).getAlpha(), 0);
    EXPECT_EQ (empty.getPixelAt (60, 30).getAlpha(), 0);
}

TEST (PoolTableHelpers, MidiFilesAndAudioFilesArePreviewedAsNotesAndOutlines)
{
    juce::MidiMessageSequence track;
    // Two notes follow each other, 960 ticks each, which is one quarter note at the resolution set
    // below.
    track.addEvent (juce::MidiMessage::noteOn (1, 60, 0.8f), 0.0);
    track.addEvent (juce::MidiMessage::noteOff (1, 60), 960.0);
    track.addEvent (juce::MidiMessage::noteOn (1, 72, 0.8f), 960.0);
    track.addEvent (juce::MidiMessage::noteOff (1, 72), 1920.0);
    // Links the note-ons with their note-offs, which gives the notes their lengths. addTrack
    // copies the sequence together with these links, so the pairs have to be matched before it.
    track.updateMatchedPairs();

    SharedFileReference<juce::MidiFile> midi;
    midi.getData().setTicksPerQuarterNote (960);
    midi.getData().addTrack (track);

    const auto notes = PoolTableHelpers::createPreviewImage (&midi, 256.0f);
    ASSERT_EQ (notes.getBounds(), juce::Rectangle<int> (0, 0, 256, 200));
    EXPECT_TRUE (isPaintedIn (notes));
    // Notes 60 and 72 lie near the middle of the MIDI range of 0 to 127. A picture stretched to
    // the highest note played could put 72 into these top 20 rows.
    EXPECT_FALSE (isPaintedIn (notes, { 0, 0, 256, 20 })) << "no note near the top of the range";

    juce::AudioSampleBuffer buffer (2, 1000);

    // The second channel is silent, so paint in the upper half comes from the first channel's sine
    // of about 8 periods.
    for (int i = 0; i < 1000; ++i)
    {
        buffer.setSample (0, i, std::sin ((float) i * 0.05f));
        buffer.setSample (1, i, 0.0f);
    }

    const auto wave = PoolTableHelpers::createPreviewImage (&buffer, 256.0f);
    ASSERT_EQ (wave.getBounds(), juce::Rectangle<int> (0, 0, 256, 150));
    EXPECT_TRUE (isPaintedIn (wave, { 0, 0, 256, 75 })) << "the first channel's lane";

    // The thumbnail's picture: its outline filled grey (0xffcccccc) and stroked dark, never
    // white, so that it shows on the sheet's light text as on a dark one.
    int filled = 0, white = 0;

    for (int y = 0; y < 150; ++y)
        for (int x = 0; x < 256; ++x)
        {
            // The fill must match exactly, which leaves out the blended edge pixels. Its grey has
            // a brightness of 0xcc / 0xff = 0.8, below the limit of 0.9, so it is not counted as
            // white, and faint pixels are ignored through the alpha limit.
            const auto p = wave.getPixelAt (x, y);
            filled += p.getARGB() == 0xffcccccc ? 1 : 0;
            white += p.getAlpha() > 0x80 && p.getBrightness() > 0.9f ? 1 : 0;
        }

    EXPECT_GT (filled, 1000);
    EXPECT_EQ (white, 0);
}

TEST (PoolTableHelpers, ThePropertiesSheetNamesTheFileReferenceHashAndMetadata)
{
    PoolTestController mc;
    ImagePool pool (&mc, &mc.getProject());

    using Preview = ImagePoolTable::PreviewComponent;

    // The file is only named here and not written; the sheet is checked for its path.
    const auto file = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("logo.png");
    PoolHelpers::Reference fileRef (&mc, file.getFullPathName(), FileHandlerBase::Images);
    const auto embeddedRef = PoolHelpers::Reference::createEmbeddedReference ("logo.png", &pool, FileHandlerBase::Images);

    juce::var metadata (new juce::DynamicObject());
    metadata.getDynamicObject()->setProperty ("Size", "12 x 8 px");

    struct Case
    {
        PoolHelpers::Reference ref;
        juce::var additionalData;
        juce::String fileLine;
        bool hasMetadata;
    };

    // Metadata appears only when the additional data is an object. The last three rows share one
    // reference and differ in the data alone: a number, a text and nothing at all add no section.
    const Case cases[] = {
        { fileRef, metadata, file.getFullPathName(), true },
        { embeddedRef, juce::var (3), "Embedded", false },
        { embeddedRef, juce::var ("text"), "Embedded", false },
        { embeddedRef, juce::var(), "Embedded", false },
    };

    for (const auto& tc : cases)
    {
        SCOPED_TRACE (tc.fileLine + " " + tc.additionalData.toString());
        PoolEntry<juce::Image> entry (tc.ref);
        entry.additionalData = tc.additionalData;

        juce::String expected;
        // The two spaces before each newline are Markdown's line break, and since whole strings
        // are compared they are part of the result.
        expected << "### File  \n**File:** " << tc.fileLine << "  \n"
                 << "**Reference:** `" << tc.ref.getReferenceString() << "`  \n"
                 << "**Hashcode:** " << juce::String (tc.ref.getHashCode()) << "  \n";

        if (tc.hasMetadata)
            expected << "### Metadata  \n**Size**: 12 x 8 px  \n";

        expected << "### Preview  \n![preview](/images/preview)  \n";
        EXPECT_EQ (Preview::createSheetText (&entry), expected);
    }

    EXPECT_EQ (Preview::createSheetText (nullptr), juce::String());
}

TEST (PoolTableHelpers, APreviewKeepsItsTextAndLosesItsImageWhenTheEntryDies)
{
    PoolTestController mc;
    ImagePool pool (&mc, &mc.getProject());

    auto* entry = new PoolEntry<juce::Image> (PoolHelpers::Reference::createEmbeddedReference ("a.png", &pool, FileHandlerBase::Images));
    // The holder is the test's only counted reference, so clearing it later deletes the entry
    // unless the preview or the provider keeps it alive, which they must not.
    PoolEntry<juce::Image>::Ptr holder (entry);
    entry->data = juce::Image (juce::Image::ARGB, 40, 30, true);

    ImagePoolTable::PreviewComponent preview (entry);
    EXPECT_EQ (preview.getWidth(), 256);
    EXPECT_GT (preview.getHeight(), 20) << "the sheet's height plus 20";

    ImagePoolTable::PreviewComponent::TypedImageProvider provider (&preview.getRenderer(), entry);
    EXPECT_EQ (provider.getPriority(), 2);
    EXPECT_EQ (provider.getId().toString(), "PoolPreviewImageProvider");
    // At 40 x 30 the image is narrower than the 200 asked for, so it comes back unscaled.
    EXPECT_EQ (provider.getImage ({}, 200.0f).getBounds(), juce::Rectangle<int> (0, 0, 40, 30));

    // Read before the entry goes, so that the later check compares with the height of the sheet
    // that had its text.
    const auto height = preview.getHeight();
    // From here on entry dangles and is not used again; the checks go through the preview and the
    // provider, which both have to notice the loss themselves.
    holder = nullptr;

    EXPECT_EQ (preview.getEntry(), nullptr);
    EXPECT_TRUE (provider.getImage ({}, 200.0f).isNull());
    EXPECT_EQ (preview.getHeight(), height);
    EXPECT_TRUE (paintsSomething (preview)) << "the text stays";

    // Without an entry the sheet is empty: 256 x 20.
    ImagePoolTable::PreviewComponent none (nullptr);
    // With no text the sheet adds nothing, so only the extra 20 of height remain.
    EXPECT_EQ (none.getBounds(), juce::Rectangle<int> (0, 0, 256, 20));
}

} // namespace kobu::test
