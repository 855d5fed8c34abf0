// The Sampler object's selections while other threads walk the same sound list (a voice start
// asking whether a note is mapped, another script's selection): walkers share the sound lock,
// so every selection holds all the sounds. Run under ThreadSanitizer in the stress leg.

#include "../processors/ScriptProcessorTestHelpers.h"

#include "modules/sampler/ModulatorSampler.h"
#include "support/ReadersBeside.h"
#include "support/TemporaryFolder.h"

namespace kobu::test
{

class SamplerSoundWalkStress : public ScriptProcessorTest
{
protected:
    void SetUp() override
    {
        ScriptProcessorTest::SetUp();
        sampler = new ModulatorSampler (&mc, "Sampler", 8);
        root->getHandler()->add (sampler, nullptr);
    }

    /** A map of three one-key samples on the notes 60, 61 and 62. */
    juce::File writeMapOfThree()
    {
        juce::ValueTree map ("samplemap");
        map.setProperty ("ID", "Three", nullptr);
        map.setProperty ("SaveMode", 0, nullptr);

        for (int i = 0; i < 3; ++i)
        {
            const auto sample = folder.getChildFile ("Key" + juce::String (i) + ".wav");
            juce::WavAudioFormat wav;
            std::unique_ptr<juce::AudioFormatWriter> w (wav.createWriterFor (new juce::FileOutputStream (sample), 44100.0, 1, 16, {}, 0));
            juce::AudioBuffer<float> b (1, 1024);
            b.clear();
            w->writeFromAudioSampleBuffer (b, 0, 1024);
            w.reset();

            juce::ValueTree s ("sample");
            s.setProperty ("FileName", sample.getFullPathName(), nullptr);
            s.setProperty ("LoKey", 60 + i, nullptr);
            s.setProperty ("HiKey", 60 + i, nullptr);
            s.setProperty ("Root", 60 + i, nullptr);
            map.appendChild (s, nullptr);
        }

        const auto file = folder.getChildFile ("Three.xml");
        EXPECT_TRUE (file.replaceWithText (map.toXmlString()));
        return file;
    }

    ModulatorSampler* sampler = nullptr;
    TemporaryFolder folder;
};

TEST_F (SamplerSoundWalkStress, SelectionsHoldEverySoundBesideOtherWalkers)
{
    const auto file = writeMapOfThree();
    setCallback (Callback::onInit, "const var s = Synth.getSampler(\"Sampler\");\n");
    ASSERT_TRUE (compile().r.wasOk());
    get ("s.loadSampleMap(\"" + file.getFullPathName() + "\")");
    ASSERT_TRUE (runMessageLoopUntil ("the map to load", [this] { return sampler->getNumSamplerSounds() == 3; }));

    const char* selections[] = {
        "s.createSelectionFromIndexes(-1).length",
        "s.createSelectionWithFilter(function(sample) { return 1; }).length",
    };

    for (const auto* expression : selections)
    {
        ReadersBeside walkers ([this] { juce::ignoreUnused (sampler->isNoteNumberMapped (61)); });

        int numShort = 0, firstShort = -1, firstCount = 3;

        const bool ran = walkers.runBeside ([&] (int round)
        {
            if (const int n = (int) get (expression); n != 3 && numShort++ == 0)
            {
                firstShort = round;
                firstCount = n;
            }
        }, 20000, 200000);

        ASSERT_TRUE (ran) << expression << ": the walkers did not run";
        EXPECT_EQ (numShort, 0) << expression << ": first short at call " << firstShort << " with " << firstCount << " sounds";
    }
}

} // namespace kobu::test
