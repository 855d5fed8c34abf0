// The Sampler object's selections while other threads walk the same sound list (a voice start
// asking whether a note is mapped, another script's selection): walkers share the sound lock,
// so every selection holds all the sounds. Run under ThreadSanitizer in the stress leg.

#include "../processors/ScriptProcessorTestHelpers.h"
#include "../../modules/sampler/SamplerTestHelpers.h"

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
        samplerModule = new ModulatorSampler (&mc, "Sampler", 8);
        root->getHandler()->add (samplerModule, nullptr);
    }

    /** A map of three one-key samples on the notes 60, 61 and 62. */
    juce::File writeMapOfThree()
    {
        juce::ValueTree map ("samplemap");
        map.setProperty ("ID", "Three", nullptr);
        map.setProperty ("SaveMode", 0, nullptr);

        for (int i = 0; i < 3; ++i)
        {
            const auto file = sampler::writeSampleFile (folder.getChildFile ("Key" + juce::String (i) + ".wav"), 1024);
            map.appendChild (sampler::makeSample (file.getFullPathName(), 60 + i, 60 + i, 60 + i), nullptr);
        }

        const auto file = folder.getChildFile ("Three.xml");
        EXPECT_TRUE (file.replaceWithText (map.toXmlString()));
        return file;
    }

    ModulatorSampler* samplerModule = nullptr;
    TemporaryFolder folder;
};

TEST_F (SamplerSoundWalkStress, SelectionsHoldEverySoundBesideOtherWalkers)
{
    const auto file = writeMapOfThree();
    setCallback (Callback::onInit, "const var s = Synth.getSampler(\"Sampler\");\n");
    ASSERT_TRUE (compile().r.wasOk());
    get ("s.loadSampleMap(\"" + file.getFullPathName() + "\")");
    ASSERT_TRUE (runMessageLoopUntil ("the map to load", [this] { return samplerModule->getNumSamplerSounds() == 3; }));

    const char* selections[] = {
        "s.createSelectionFromIndexes(-1).length",
        "s.createSelectionWithFilter(function(sample) { return 1; }).length",
    };

    for (const auto* expression : selections)
    {
        ReadersBeside walkers ([this] { juce::ignoreUnused (samplerModule->isNoteNumberMapped (61)); });

        const auto losses = walkers.countLosses ([&] (int) { return (int) get (expression) != 3; }, 20000, 200000);
        ASSERT_TRUE (losses.readersRan) << expression << ": the walkers did not run";
        EXPECT_EQ (losses.numLost, 0) << expression << ": " << losses;
    }
}

} // namespace kobu::test
