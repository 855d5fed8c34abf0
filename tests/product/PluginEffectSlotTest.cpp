// The nine effect networks through the built plug-ins: the interface script loads each slot's
// network (none bypassed), a host state sets one network's parameter values, the
// VST3 and the LV2 play a note through the nine at every block size and sample rate a host may
// use, and the state the host saves afterwards names the same networks with the same values
// (each network of each format a test of its own).

#include "PluginHostTestHelpers.h"
#include "support/SourceTree.h"

#include <string>
#include <tuple>

namespace quillmere::test
{

namespace
{
    /** A network, the slot the interface gives it, and parameter values away from its defaults
        (the gate's phases as short as they go, so that the short note meets open ones).
    */
    struct SlotCase
    {
        const char* network;
        int slot;
        std::vector<std::pair<const char*, float>> values;
    };

    const SlotCase slotCases[] = {
        { "Wobble",     1, { { "ShiftAmount", 0.2f }, { "FadeTime", 20.0f }, { "Wobble", 3.0f } } },
        { "Width",      2, { { "Width", 0.5f } } },
        { "Tone",       3, { { "Mix", 0.3f }, { "Freq", 0.5f } } },
        { "Saturation", 4, { { "Saturation", 0.4f } } },
        { "Reverb",     5, { { "Mix", 0.3f }, { "Damping", 0.5f }, { "Width", 0.8f }, { "Size", 0.7f } } },
        { "Gate",       6, { { "Tempo", 18.0f }, { "Release", 40.0f }, { "Parameter", 0.5f }, { "Rel2", 0.2f }, { "Active", 1.0f } } },
        { "Filter",     7, { { "HPFreq", 0.2f }, { "LPFreq", 8000.0f } } },
        { "Delay",      8, { { "Tempo", 11.0f }, { "Amount", 0.4f }, { "FB", 0.3f } } },
        { "Chorus",     9, { { "Mix", 0.5f }, { "Rate", 2.0f }, { "Depth", 0.4f }, { "Feedback", 0.2f }, { "RateTrue", 1.5f } } },
    };

    juce::String getSlotId (int slot)
    {
        return "Effect Slot " + juce::String (slot);
    }

    /** The largest difference between two renders, the second moved so that both start to
        sound at the same sample (the instrument places a note within 8 samples of its time).
    */
    float getLargestDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
    {
        const int shift = findFirstSound (b) - findFirstSound (a);
        float largest = 0.0f;

        for (int c = 0; c < juce::jmin (a.getNumChannels(), b.getNumChannels()); ++c)
            for (int i = juce::jmax (0, -shift); i < a.getNumSamples() && i + shift < b.getNumSamples(); ++i)
                largest = juce::jmax (largest, std::abs (a.getSample (c, i) - b.getSample (c, i + shift)));

        return largest;
    }

    /** The stored state of a slot in a host state's "Modules" tree. */
    juce::ValueTree findSlot (const juce::ValueTree& controlData, int slot)
    {
        return controlData.getChildWithName ("Modules").getChildWithProperty ("ID", getSlotId (slot));
    }

    /** Samples whose step from the one before stands out of the steps around them: a jump of
        more than 0.05 that is eight times the mean step over 32 samples on either side. (The
        demo set's tones themselves reach about six, through a saturating network.)
    */
    int countClicks (const juce::AudioBuffer<float>& audio)
    {
        constexpr int radius = 32;
        int clicks = 0;

        for (int c = 0; c < audio.getNumChannels(); ++c)
        {
            const float* x = audio.getReadPointer (c);
            const int n = audio.getNumSamples();
            std::vector<double> step ((size_t) n, 0.0);

            for (int i = 1; i < n; ++i)
                step[(size_t) i] = std::abs ((double) x[i] - (double) x[i - 1]);

            for (int i = 1; i < n; ++i)
            {
                if (step[(size_t) i] <= 0.05)
                    continue;

                double sum = 0.0;
                int count = 0;

                for (int j = juce::jmax (1, i - radius); j <= juce::jmin (n - 1, i + radius); ++j)
                {
                    if (j != i)
                    {
                        sum += step[(size_t) j];
                        ++count;
                    }
                }

                if (count > 0 && step[(size_t) i] > 8.0 * (sum / count))
                    ++clicks;
            }
        }

        return clicks;
    }
} // namespace

class PluginEffectSlots : public ::testing::TestWithParam<const char*>
{
protected:
    kobu::test::TemporaryFolder folder;
};

TEST_P (PluginEffectSlots, TheInterfaceScriptLoadsEachSlotsNetworkAndNoSlotIsBypassed)
{
    const auto saved = saveState (folder, GetParam());
    const auto defaults = FormatState::read (saved).readProcessorTree();
    ASSERT_TRUE (defaults.hasType ("ControlData"));

    for (const auto& c : slotCases)
    {
        const auto stored = findSlot (defaults, c.slot);
        ASSERT_TRUE (stored.isValid()) << getSlotId (c.slot);
        EXPECT_EQ (stored.getProperty ("Network").toString(), c.network) << getSlotId (c.slot);
        EXPECT_FALSE ((bool) stored.getProperty ("Bypassed")) << getSlotId (c.slot);
        EXPECT_FALSE (stored.getChildWithName ("ChildProcessors").isValid()) << "the chains stay as the module tree has them";
    }

    // The gate starts with its rhythm off (it lets the sound through), ready at sixteenths.
    const auto gate = findSlot (defaults, 6);
    EXPECT_EQ ((double) gate.getProperty ("Active"), 0.0);
    EXPECT_EQ ((double) gate.getProperty ("Tempo"), 11.0);
}

/** One network of the nine in one format: a test of its own, so that ctest spreads them. */
class PluginEffectSlotNetwork : public ::testing::TestWithParam<std::tuple<std::string, size_t>>
{
protected:
    kobu::test::TemporaryFolder folder;
};

TEST_P (PluginEffectSlotNetwork, PlaysANoteAtEveryBlockSizeAndRateAndItsStateComesBack)
{
    const auto& [bundlePath, caseIndex] = GetParam();
    const auto* bundle = bundlePath.c_str();
    const auto& c = slotCases[caseIndex];
    SCOPED_TRACE (c.network);

    const auto saved = saveState (folder, bundle);
    const auto format = FormatState::read (saved);
    const auto defaults = format.readProcessorTree();
    ASSERT_TRUE (defaults.hasType ("ControlData"));
    ASSERT_TRUE (findSlot (defaults, c.slot).isValid()) << getSlotId (c.slot);

    const auto midi = writeNoteFile (folder.getChildFile ("note.mid"), 0.05);

    juce::StringArray blockList;

    for (auto b : blockSizes)
        blockList.add (juce::String (b));

    struct Run
    {
        double rate;
        bool savesState;
    };

    std::vector<Run> runs;

    for (auto rate : sampleRates)
        runs.push_back ({ rate, false });

    runs.push_back ({ 48000.0, true });

    // One host run per rate: a fresh instance for every block size, each restoring the state
    // that loads the network. One more run renders one block size and saves its instance's
    // state.
    auto makeCommand = [&] (size_t i)
    {
        const auto& run = runs[i];
        auto tree = defaults.createCopy();
        auto slot = findSlot (tree, c.slot);
        slot.setProperty ("Bypassed", false, nullptr);

        for (const auto& [name, value] : c.values)
            slot.setProperty (name, (double) value, nullptr);

        const auto name = juce::String (c.network) + "-" + juce::String (juce::roundToInt (run.rate))
                          + (run.savesState ? "-saving" : "");
        const auto stateIn = folder.getChildFile (name + ".state");
        const auto loadingState = format.withProcessorTree (tree);
        EXPECT_TRUE (stateIn.replaceWithData (loadingState.getData(), loadingState.getSize()));

        juce::StringArray arguments { "--plugin", bundle, "--midi", midi.getFullPathName(), "--tail", "0.5",
                                      "--rate", juce::String (juce::roundToInt (run.rate)),
                                      "--block", run.savesState ? juce::String ("512") : blockList.joinIntoString (","),
                                      "--state-in", stateIn.getFullPathName(),
                                      "--output", folder.getChildFile (name + ".wav").getFullPathName() };

        if (run.savesState)
            arguments.addArray ({ "--state-out", folder.getChildFile (juce::String (c.network) + "-saved.state").getFullPathName() });

        const auto home = folder.getChildFile ("home-" + name);
        EXPECT_TRUE (home.createDirectory());
        return HostCommand { { "HOME=" + home.getFullPathName() }, arguments };
    };

    runHostsInBatches (runs.size(), makeCommand, [&runs, &c] (size_t i, const HostOutput& host)
    {
        const auto& run = runs[i];
        SCOPED_TRACE (juce::String (c.network) + " at " + juce::String (run.rate) + " Hz");

        EXPECT_EQ (host.exitCode, 0) << host.output;
        ASSERT_EQ (host.summaries.size(), run.savesState ? 1 : (int) std::size (blockSizes)) << host.output;

        std::vector<juce::AudioBuffer<float>> renders;

        for (int b = 0; b < host.summaries.size(); ++b)
        {
            const auto& summary = host.summaries.getReference (b);
            SCOPED_TRACE ("block size " + juce::String (run.savesState ? 512 : blockSizes[b]));

            EXPECT_EQ ((int) summary["nan"], 0);
            EXPECT_EQ ((int) summary["denormals"], 0);
            EXPECT_GT ((double) summary["peak"], 0.001) << "the note comes through";
            EXPECT_LT ((double) summary["peak"], 4.0);

            const juce::File output (summary["output"].toString());
            renders.push_back (readWav (output));
            ASSERT_GT (renders.back().getNumSamples(), 0)
                << output.getFullPathName() << (output.existsAsFile() ? " has " + juce::String (output.getSize()) + " bytes" : " is missing")
                << "\n" << host.output;
            EXPECT_EQ (countClicks (renders.back()), 0);
        }

        // A block boundary leaves no mark: every block size renders what 512 samples do,
        // within what the vibrato's oscillator, which runs from the start rather than from
        // the note, makes of a note placed a few samples later (the gate counts its phases
        // in whole host blocks, so its timing may differ).
        if (! run.savesState && juce::String (c.network) != "Gate")
        {
            const auto& reference = renders[(size_t) std::distance (std::begin (blockSizes), std::find (std::begin (blockSizes), std::end (blockSizes), 512))];

            for (size_t b = 0; b < renders.size(); ++b)
                EXPECT_LT (getLargestDifference (reference, renders[b]), 0.1f) << "block size " << blockSizes[b];
        }
    });

    // The state saved after playing names each slot's network, and the values of the one that
    // the state set as they were loaded.
    juce::MemoryBlock after;
    ASSERT_TRUE (folder.getChildFile (juce::String (c.network) + "-saved.state").loadFileAsData (after));
    const auto tree = FormatState::read (after).readProcessorTree();

    for (int slot = 1; slot <= 9; ++slot)
    {
        const auto stored = findSlot (tree, slot);
        ASSERT_TRUE (stored.isValid()) << getSlotId (slot);
        EXPECT_EQ (stored.getProperty ("Network").toString(), juce::String (slotCases[slot - 1].network));
    }

    const auto stored = findSlot (tree, c.slot);

    for (const auto& [name, value] : c.values)
        EXPECT_EQ ((float) (double) stored.getProperty (name), value) << name;
}

INSTANTIATE_TEST_SUITE_P (Formats, PluginEffectSlotNetwork,
                          ::testing::Combine (::testing::Values (std::string (QUILLMERE_VST3_BUNDLE), std::string (QUILLMERE_LV2_BUNDLE)),
                                              ::testing::Range ((size_t) 0, std::size (slotCases))),
                          [] (const auto& info)
                          {
                              return formatName (std::get<0> (info.param).c_str()).toStdString() + "_"
                                   + slotCases[std::get<1> (info.param)].network;
                          });

TEST_P (PluginEffectSlots, TheNetworksThatTheScriptLoadsChangeTheRender)
{
    const auto saved = saveState (folder, GetParam());
    const auto format = FormatState::read (saved);
    const auto defaults = format.readProcessorTree();
    ASSERT_TRUE (defaults.hasType ("ControlData"));

    // The same instance with every slot bypassed sounds as one with empty slots.
    auto bypassed = defaults.createCopy();

    for (int slot = 1; slot <= 9; ++slot)
        findSlot (bypassed, slot).setProperty ("Bypassed", true, nullptr);

    const auto midi = writeNoteFile (folder.getChildFile ("note.mid"), 0.05);
    std::vector<juce::AudioBuffer<float>> renders;

    for (const auto& [name, tree] : { std::pair<juce::String, juce::ValueTree> { "loaded", defaults },
                                      std::pair<juce::String, juce::ValueTree> { "bypassed", bypassed } })
    {
        const auto stateIn = folder.getChildFile (name + ".state");
        const auto data = format.withProcessorTree (tree);
        ASSERT_TRUE (stateIn.replaceWithData (data.getData(), data.getSize()));

        const auto output = folder.getChildFile (name + ".wav");
        const auto home = folder.getChildFile ("home-" + name);
        ASSERT_TRUE (home.createDirectory());
        const auto host = runHostWith ({ "HOME=" + home.getFullPathName() }, { "--plugin", GetParam(), "--midi", midi.getFullPathName(), "--tail", "0.5",
                                         "--rate", "48000", "--block", "512", "--state-in", stateIn.getFullPathName(),
                                         "--output", output.getFullPathName() });
        ASSERT_EQ (host.exitCode, 0) << host.output;
        ASSERT_EQ (host.summaries.size(), 1) << host.output;
        EXPECT_EQ ((int) host.summaries.getReference (0)["nan"], 0);
        EXPECT_GT ((double) host.summaries.getReference (0)["peak"], 0.001) << name;
        renders.push_back (readWav (output));
    }

    EXPECT_GT (getLargestDifference (renders[0], renders[1]), 0.01f);
}

INSTANTIATE_TEST_SUITE_P (Formats, PluginEffectSlots,
                          ::testing::Values (QUILLMERE_VST3_BUNDLE, QUILLMERE_LV2_BUNDLE),
                          [] (const auto& info) { return formatName (info.param).toStdString(); });

} // namespace quillmere::test
