// The thumbnail that an editor of a sound's envelope table attaches: it shows the sample
// under the curve, read again at every rebuild through a reader that keeps the sound alive,
// and a thumbnail that went is let go.

#include "../SamplerVoiceTestHelpers.h"

#include "complexdata/ui/KobuAudioThumbnail.h"
#include "complexdata/ui/TableEditor.h"
#include "modules/sampler/EnvelopeTable.h"
#include "modules/sampler/SamplerSoundReader.h"
#include "support/ComponentImage.h"

namespace kobu::test
{

using namespace sampler;
using Envelope = ModulatorSamplerSound::EnvelopeTable;

class EnvelopeTableThumbnailTest : public SamplerVoiceFixture
{
protected:
    /** The text of a flat curve at y. */
    static juce::String flatCurve (float y)
    {
        SampleLookupTable t;
        const Table::GraphPoint points[] = { { 0.0f, y, 0.5f }, { 1.0f, y, 0.5f } };
        t.setGraphPoints (points, 2, juce::dontSendNotification);
        return t.exportData();
    }
};

TEST_F (EnvelopeTableThumbnailTest, AnAttachedThumbnailShowsTheSampleAgainAtEveryRebuild)
{
    auto tree = makeSample (addRampFile ("ramp.wav", 30000));
    tree.setProperty ("GainTable", flatCurve (0.5f), nullptr);
    auto sound = makeSound (tree);
    auto* table = sound->getEnvelopeTable (Envelope::Gain);
    ASSERT_NE (table, nullptr);

    // Short enough to be read at once: the thumbnail holds the sample as the voices read it.
    KobuAudioThumbnail thumbnail;
    thumbnail.setSize (300, 80);
    table->setThumbnail (&thumbnail);
    EXPECT_EQ (table->getThumbnail(), &thumbnail);

    auto shown = thumbnail.getMaterial();
    ASSERT_NE (shown, nullptr);
    ASSERT_EQ (shown->buffer.getNumSamples(), 30000);
    EXPECT_FLOAT_EQ (shown->buffer.getSample (0, 0), rampValue (0));
    EXPECT_FLOAT_EQ (shown->buffer.getSample (0, 29999), rampValue (29999));
    EXPECT_DOUBLE_EQ (thumbnail.getLengthInSeconds(), 30000.0 / 44100.0);
    EXPECT_FALSE (thumbnail.getWaveform (0).isEmpty());

    // Each rebuild reads the sample again.
    table->rebuildLookupValues();
    ASSERT_NE (thumbnail.getMaterial(), nullptr);
    EXPECT_NE (thumbnail.getMaterial(), shown);
    EXPECT_EQ (thumbnail.getMaterial()->buffer.getNumSamples(), 30000);

    // A thumbnail that went is let go; the next rebuild gives nothing to anyone.
    {
        KobuAudioThumbnail gone;
        table->setThumbnail (&gone);
    }

    EXPECT_EQ (table->getThumbnail(), nullptr);
    table->rebuildLookupValues();
}

TEST_F (EnvelopeTableThumbnailTest, ASoundsReaderKeepsTheSampleItReadsAfterTheSoundWent)
{
    auto sound = makeSound (makeSample (addRampFile ("ramp.wav", 5000)));
    auto reader = SamplerSoundReader::create (sound->getReferenceToSound (0));
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->lengthInSamples, 5000);
    EXPECT_EQ (reader->numChannels, 1u);

    // The sound and its pool entry go; the reader still reads the file.
    sound = nullptr;
    getPool().removeDeadEntries();
    getPool().clearData();

    juce::AudioBuffer<float> out (2, 100);
    out.clear();
    ASSERT_TRUE (reader->read (&out, 0, 100, 4900, true, true));
    EXPECT_FLOAT_EQ (out.getSample (0, 0), rampValue (4900));
    EXPECT_FLOAT_EQ (out.getSample (1, 99), rampValue (4999));

    // No sound, or a missing file, has no reader.
    EXPECT_EQ (SamplerSoundReader::create (nullptr), nullptr);
}

// An editor of a sound's envelope table fills between the curve and the level that changes
// nothing: 0.5 for the gain and the pitch, 1 (the open filter) for the low-pass; never from
// the bottom.
TEST_F (EnvelopeTableThumbnailTest, TheEditorFillsFromTheLevelThatChangesNothing)
{
    struct Case
    {
        const char* property;
        Envelope::Type type;
        float curve, baseLine;
        float filled, empty;     // a level between the curve and the base line, one beyond
    };

    const Case cases[] = {
        { "GainTable", Envelope::Gain, 0.75f, 0.5f, 0.62f, 0.25f },
        { "PitchTable", Envelope::Pitch, 0.25f, 0.5f, 0.37f, 0.1f },
        { "LowPassTable", Envelope::LowPass, 0.4f, 1.0f, 0.7f, 0.2f },
    };

    const juce::Colour background (0xff000000), fill (0xff00ff00);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.property);
        auto tree = makeSample (addRampFile (juce::String (c.property) + ".wav", 3000));
        tree.setProperty (c.property, flatCurve (c.curve), nullptr);
        auto sound = makeSound (tree);
        auto* envelope = sound->getEnvelopeTable (c.type);
        ASSERT_NE (envelope, nullptr);
        EXPECT_FLOAT_EQ (envelope->getTable().getDisplayBaseLine(), c.baseLine);

        TableEditor editor (nullptr, &envelope->getTable());
        editor.customColours = true;
        editor.setColour (TableEditor::backgroundColourId, background);
        editor.setColour (TableEditor::fillColourId, fill);
        editor.setColour (TableEditor::lineColourId, fill);
        editor.setSize (200, 100);

        const auto image = paintIntoImage (editor);
        const auto rowOf = [&] (float level) { return juce::roundToInt ((1.0f - level) * 100.0f); };
        const int x = 100;

        EXPECT_EQ (image.getPixelAt (x, rowOf (c.filled)), fill) << "between the curve and the base line";
        EXPECT_EQ (image.getPixelAt (x, rowOf (c.empty)), background) << "beyond the base line";
    }
}

} // namespace kobu::test
