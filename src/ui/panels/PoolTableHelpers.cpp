/*
 * Draws the two pool table icons and renders pool entries into preview images. Each
 * createPreviewImage() overload takes the same path: a null pointer gives the placeholder, the
 * width is cut to whole pixels, and a width of zero ends in a null image wherever a picture of
 * that width would have to be made. The functions keep no state between calls; only the icon
 * factory records its ids.
 */
#include "ui/panels/PoolTableHelpers.h"

#include "complexdata/ui/KobuAudioThumbnail.h"
#include "core/midi/KobuMidiSequence.h"
#include "identifiers/SharedIdentifiers.h"
#include "update/MarkdownLinkHelpers.h"
#include "resources/pools/PoolHelpers.h"

namespace kobu::PoolTableHelpers
{

namespace poolTableHelpersDetail
{
    constexpr int missingImageHeight = 150;

    int toWholeWidth (float width) noexcept
    {
        // Cuts the fraction and holds negative widths at zero: 199.9 gives 199, -3 gives 0.
        return juce::jmax (0, (int) width);
    }

    juce::Image missing (float width)
    {
        return PoolHelpers::createMissingImage (toWholeWidth (width), missingImageHeight);
    }

    juce::int8 readRangeValue (const juce::ValueTree& sample, const juce::Identifier& id)
    {
        // A missing property reads as 0; keys and velocities from 0 to 127 pass unchanged.
        return (juce::int8) (int) sample.getProperty (id, 0);
    }
} // namespace poolTableHelpersDetail

juce::Path Factory::createPath (const juce::String& name) const
{
    const auto id = MarkdownLinkHelpers::toPathId (name);
    iconIds.addIfNotAlreadyThere ("preview");
    iconIds.addIfNotAlreadyThere ("reload");

    juce::Path p;

    if (id == "preview")
    {
        // An eye: the lid as two arcs and the pupil.
        p.startNewSubPath (0.0f, 5.0f);
        p.quadraticTo (5.0f, -1.0f, 10.0f, 5.0f);
        p.quadraticTo (5.0f, 11.0f, 0.0f, 5.0f);
        p.closeSubPath();
        // Stroking replaces the path by its outline, so the pupil is added afterwards and stays a
        // solid disc.
        juce::PathStrokeType (0.8f).createStrokedPath (p, p);
        p.addEllipse (3.5f, 3.5f, 3.0f, 3.0f);
    }
    else if (id == "reload")
    {
        // Angles run clockwise from the top, so 0.5 to 5.5 radians leaves a gap at twelve o'clock,
        // where the arrow head goes once the arc is stroked.
        p.addCentredArc (5.0f, 5.0f, 4.0f, 4.0f, 0.0f, 0.5f, 5.5f, true);
        juce::PathStrokeType (1.5f).createStrokedPath (p, p);
        p.addTriangle (5.0f, -1.0f, 8.0f, 1.5f, 5.0f, 3.5f);
    }

    return p;
}

//==============================================================================
juce::Rectangle<int> getZoneRectangle (const juce::ValueTree& sample, int width)
{
    using namespace poolTableHelpersDetail;
    namespace ids = SamplePropertyIds;

    const int loKey = readRangeValue (sample, ids::LoKey);
    const int hiKey = readRangeValue (sample, ids::HiKey);
    const int loVel = readRangeValue (sample, ids::LoVel);
    const int hiVel = readRangeValue (sample, ids::HiVel);

    // 128 keys share the width and the high key counts as part of the zone. At width 256, keys 60
    // to 71 give x = 120 and w = 12 * 256 / 128 = 24.
    const int x = loKey * width / 128;
    const int w = (hiKey - loKey + 1) * width / 128;
    // High velocities lie at the top. The full range 0 to 127 gives y = 1 and a height of 128 *
    // 127 / 128 = 127, which ends exactly at the lower edge of the 128 pixels.
    const int y = 128 - hiVel;

    // The height is computed in 16 bits, as the zone editor stores it.
    const auto h = (juce::int16) ((juce::int16) ((hiVel - loVel + 1) * 127) / 128);
    return { x, y, w, (int) h };
}

juce::Image createPreviewImage (const juce::ValueTree* sampleMap, float width)
{
    using namespace poolTableHelpersDetail;

    if (sampleMap == nullptr)
        return missing (width);

    const int w = toWholeWidth (width);

    if (w == 0)
        return {};

    juce::Image img (juce::Image::ARGB, w, 128, true);
    juce::Graphics g (img);
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x33));
    g.drawRect (0, 0, w, 128, 1);

    // An invalid tree still gives the empty frame.
    if (sampleMap->isValid())
    {
        for (const auto& sample : *sampleMap)
        {
            const auto r = getZoneRectangle (sample, w);
            // The colour is translucent, so overlapping zones add up to a brighter area, and the
            // outline stands out because it is drawn over the fill.
            g.fillRect (r);
            g.drawRect (r, 1);
        }
    }

    return img;
}

juce::Image createPreviewImage (const juce::AudioSampleBuffer* buffer, float width)
{
    using namespace poolTableHelpersDetail;

    if (buffer == nullptr)
        return missing (width);

    const int w = toWholeWidth (width);

    if (w == 0)
        return {};

    // The thumbnail's own picture of the buffer, 150 pixels high.
    return KobuAudioThumbnail::createPreview (buffer, w);
}

juce::Image createPreviewImage (const SharedFileReference<juce::MidiFile>* midiFile, float width)
{
    using namespace poolTableHelpersDetail;

    if (midiFile == nullptr)
        return missing (width);

    const int w = toWholeWidth (width);

    if (w == 0)
        return {};

    constexpr int height = 200;

    KobuMidiSequence::Ptr sequence = new KobuMidiSequence();
    // The sequence loads from a local copy, so the pooled file is left alone.
    juce::MidiFile copy (midiFile->getData());
    sequence->loadFromMidiFile (copy);

    juce::Image img (juce::Image::ARGB, w, height, true);
    juce::Graphics g (img);
    g.setColour (juce::Colours::white);

    for (const auto& r : sequence->getNoteRectangles ({ 0.0f, 0.0f, (float) w, (float) height }))
        g.fillRect (r);

    return img;
}

juce::Image createPreviewImage (const juce::Image* image, float width)
{
    using namespace poolTableHelpersDetail;

    if (image == nullptr)
        return missing (width);

    // Has to come before the aspect ratio: a null image has a height of zero.
    if (image->isNull())
        return {};

    const int w = toWholeWidth (width);
    const int w0 = image->getWidth();
    const int h0 = image->getHeight();
    const float aspect = (float) w0 / (float) h0;

    // Tested before the strip rule, so a strip wider than the preview is scaled as a whole. A 1000
    // x 500 image at width 300 has aspect 2 and becomes 300 x 150.
    if (w0 > w)
    {
        if (w == 0)
            return {};

        return image->rescaled (w, juce::jmax (1, (int) ((float) w / aspect)), juce::Graphics::mediumResamplingQuality);
    }

    // A vertical strip of frames shows its first frames.
    if (h0 >= 1600)
        return image->getClippedImage ({ 0, 0, w0, 2 * w0 });

    // Left are images that fit the width and are less than 1600 high. One of 300 x 1000 gets h =
    // 500 and a width of 150.
    const int h = juce::jmin (h0, 500);
    const int scaledWidth = juce::jmax (1, (int) ((float) h * aspect));

    // An image that needs no scaling is returned as it is and shares its pixels with the original.
    if (scaledWidth == w0 && h == h0)
        return *image;

    return image->rescaled (scaledWidth, h, juce::Graphics::mediumResamplingQuality);
}

} // namespace kobu::PoolTableHelpers
