// The thumbnail that an editor of a sound's envelope table attaches: it shows the sample
// under the curve, read again at every rebuild through a reader that keeps the sound alive,
// and a thumbnail that went is let go.

#include "../SamplerVoiceTestHelpers.h"

#include "complexdata/ui/KobuAudioThumbnail.h"
#include "modules/sampler/EnvelopeTable.h"
#include "modules/sampler/SamplerSoundReader.h"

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

} // namespace kobu::test
