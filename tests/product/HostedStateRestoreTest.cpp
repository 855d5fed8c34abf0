// A host restores a saved state as a DAW restores a project, and as the validator checks it:
// the host sets parameters, restores the state it saved before, and reads every parameter.
// Each of the 56 parameters reads its saved value, the slots' network choices among them,
// whatever the host had set before, and the state the plug-in saves then is the one it was
// given. Through the VST3 the host reads the values from the edit controller when the state is
// set; an LV2 host learns them from what the plug-in reports in the next block it renders.
//
// The host sets a value either while it plays (its audio thread hands the value over with the
// next block) or after it stopped playing (JUCE's VST3 hosting then hands it to the edit
// controller on its message thread, as the validator's loop does). An LV2 host that does not
// play hands nothing over and learns nothing: that case has no test. The command-line host,
// which renders nothing for --info, renders a silent block where an LV2 host has to: its --info
// after --state-in shows the restored values.

#include "HostWorkWait.h"
#include "HostedPluginTestHelpers.h"
#include "PluginHostTestHelpers.h"

#include "support/SourceTree.h"
#include "support/TestCaseName.h"

#include <atomic>
#include <cmath>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace quillmere::test
{

namespace hostedStateRestore
{
    /** How far a value read back may be from the saved one: the host keeps them in floats. */
    constexpr float tolerance = 1.0e-4f;

    /** A value at least 0.4 away from the given one, as a host's random setting may be. */
    float farFrom (float value, juce::Random& random)
    {
        return value >= 0.5f ? random.nextFloat() * 0.1f : 0.9f + random.nextFloat() * 0.1f;
    }

    struct RestoreCase
    {
        const char* name;
        HostedFormat format;
        bool hostPlays;
    };

    void PrintTo (const RestoreCase& c, std::ostream* os)
    {
        *os << c.name;
    }
} // namespace hostedStateRestore

class HostedStateRestore : public ::testing::TestWithParam<hostedStateRestore::RestoreCase>
{
protected:
    void SetUp() override
    {
        plugin = host.create (GetParam().format);
        ASSERT_NE (plugin, nullptr);
        prepareToPlay (*plugin);

        parameters = getPluginParameters (*plugin);
        ASSERT_EQ (parameters.size(), 56);

        // The host plays for a while in every case: a host that stopped has played before.
        audio = std::make_unique<quillmere::host::LiveRenderThread> (*plugin, 48000.0, 512);
        audio->start();
        ASSERT_TRUE (kobu::test::runMessageLoopUntil ("the audio to run", [this] { return audio->getNumBlocksRendered() > 2; }));

        if (! GetParam().hostPlays)
        {
            audio->stop();
            plugin->releaseResources();
        }

        plugin->getStateInformation (saved);

        for (auto* p : parameters)
            savedValues.push_back (p->getValue());
    }

    void TearDown() override
    {
        if (audio != nullptr)
            audio->stop();

        audio.reset();
        plugin.reset();
    }

    /** Waits, while the host plays, for two more blocks: the host has handed its values over
        and taken what the plug-in reported.
    */
    ::testing::AssertionResult waitForTwoBlocks()
    {
        if (! GetParam().hostPlays)
            return ::testing::AssertionSuccess();

        const auto blocks = audio->getNumBlocksRendered();
        return kobu::test::runMessageLoopUntil ("two blocks to be rendered", [&] { return audio->getNumBlocksRendered() >= blocks + 2; });
    }

    /** The parameters that do not read their saved values, by name; empty when all do. */
    juce::String findUnrestored() const
    {
        juce::StringArray wrong;

        for (size_t i = 0; i < savedValues.size(); ++i)
        {
            const auto* p = parameters.getUnchecked ((int) i);

            if (std::abs (p->getValue() - savedValues[i]) > hostedStateRestore::tolerance)
                wrong.add (p->getName (64) + " " + juce::String (p->getValue()) + " (saved " + juce::String (savedValues[i]) + ")");
        }

        return wrong.joinIntoString (", ");
    }

    /** Restores the saved state on the message thread, as the host does, and says which
        parameters the host does not read back as saved: the VST3 host reads them when the
        call returns, the LV2 host once the plug-in has rendered a block and reported them.
    */
    ::testing::AssertionResult restoreAndReadBack()
    {
        plugin->setStateInformation (saved.getData(), (int) saved.getSize());

        if (GetParam().format == HostedFormat::lv2)
            if (auto r = waitForTwoBlocks(); ! r)
                return r;

        if (const auto unrestored = findUnrestored(); unrestored.isNotEmpty())
            return ::testing::AssertionFailure() << "not restored: " << unrestored;

        return ::testing::AssertionSuccess();
    }

    /** Whether the plug-in saves the state it was given. */
    ::testing::AssertionResult savesTheRestoredState()
    {
        juce::MemoryBlock again;
        plugin->getStateInformation (again);

        if (again != saved)
            return ::testing::AssertionFailure() << "the state saved after the restore differs from the one restored";

        return ::testing::AssertionSuccess();
    }

    PluginHost host;
    std::unique_ptr<juce::AudioPluginInstance> plugin;
    juce::Array<juce::AudioProcessorParameter*> parameters;
    std::unique_ptr<quillmere::host::LiveRenderThread> audio;
    juce::MemoryBlock saved;
    std::vector<float> savedValues;
};

TEST_P (HostedStateRestore, EachParameterTheHostSetComesBackWithTheSavedState)
{
    juce::Random random (0x126);

    for (size_t i = 0; i < savedValues.size(); ++i)
    {
        auto* p = parameters.getUnchecked ((int) i);
        SCOPED_TRACE (p->getName (64).toStdString());

        p->setValue (hostedStateRestore::farFrom (savedValues[i], random));
        ASSERT_TRUE (waitForTwoBlocks());
        ASSERT_TRUE (restoreAndReadBack());
    }

    EXPECT_TRUE (savesTheRestoredState());
}

TEST_P (HostedStateRestore, EveryParameterComesBackWhenTheHostHadChangedThemAll)
{
    juce::Random random (0x1260);

    for (size_t i = 0; i < savedValues.size(); ++i)
        parameters.getUnchecked ((int) i)->setValue (hostedStateRestore::farFrom (savedValues[i], random));

    // The plug-in has the host's values before the restore, as while a user plays with them
    // (a host that stopped hands them to the edit controller when it restores).
    if (GetParam().hostPlays)
    {
        // The host hands its values over with its next blocks (a block that begins while the
        // host sets them takes some, the next one the rest): a value that is still in the host
        // when it restores reaches the plug-in after the restore, as the host's latest word.
        ASSERT_TRUE (waitForTwoBlocks());
        ASSERT_TRUE (kobu::test::runMessageLoopUntil ("the plug-in to take the host's values", [&]
        {
            juce::MemoryBlock now;
            plugin->getStateInformation (now);
            return now != saved;
        }));
    }

    EXPECT_TRUE (restoreAndReadBack());
    EXPECT_TRUE (savesTheRestoredState());
}

INSTANTIATE_TEST_SUITE_P (Hosts, HostedStateRestore,
                          ::testing::Values (hostedStateRestore::RestoreCase { "VST3 that stopped playing", HostedFormat::vst3, false },
                                             hostedStateRestore::RestoreCase { "VST3 that plays", HostedFormat::vst3, true },
                                             hostedStateRestore::RestoreCase { "LV2 that plays", HostedFormat::lv2, true }),
                          [] (const auto& info) { return kobu::test::toTestCaseName (info.param.name); });

//==============================================================================
// A host saves the project the moment after its audio thread handed the plug-in new values (an
// automation lane's points, a project saved while it plays): the state holds every value of
// that block, though the plug-in's script thread applies such values a moment later (a choice
// of network loads the network there). Restored into a second instance, every parameter reads
// what the host set. So when the host plays offline (an export), and when it has bypassed the
// plug-in. Before, a state taken then held the values from before the block: the restore of the
// state just taken turned a slot's effect back, as pluginval's "Automation" test followed by
// its "Plugin state restoration" found.
//
// The save returns at once although the host renders no block after it: a network that a value
// chose is the slot's for the state as soon as it is handed to the audio thread, which takes it
// with the host's next block. Before, the save (or the script thread, whose lock the save
// waited for) waited for that block to take the network: 5 s offline, where no block came.
namespace hostedStateCapture
{
    enum class Mode
    {
        realtime,
        offline,
        bypassed
    };

    struct CaptureCase
    {
        const char* name;
        HostedFormat format;
        Mode mode;
    };

    void PrintTo (const CaptureCase& c, std::ostream* os)
    {
        *os << c.name;
    }

    /** How far a value read back may be from the one the host set: the gain and the balance
        keep their steps (0.1 dB, 1 %).
    */
    constexpr float tolerance = 3.0e-3f;

    /** Takes the state as a host's save does, on the host's message thread, and fails when the
        call has not returned within 2.5 s: a save is a call on the host's message thread, in
        which the plug-in may not wait for a block that the host is not going to render.
    */
    ::testing::AssertionResult saveState (juce::AudioPluginInstance& plugin, juce::MemoryBlock& state)
    {
        juce::WaitableEvent returned;
        std::atomic<bool> late { false };
        std::thread watch ([&] { late.store (! returned.wait (2500)); });

        plugin.getStateInformation (state);
        returned.signal();
        watch.join();

        if (late.load())
            return ::testing::AssertionFailure() << "the save had not returned after 2.5 s: it waited for a block that the host does not render";

        return ::testing::AssertionSuccess();
    }

    /** Renders blocks on a thread of its own (the host's audio thread), handing the values to
        the plug-in with the last of them, and returns once that block is done.
    */
    void renderBlocks (juce::AudioPluginInstance& plugin, Mode mode, int numBlocks, const std::function<void()>& beforeLastBlock = {})
    {
        std::thread audioThread ([&]
        {
            juce::AudioBuffer<float> buffer (juce::jmax (2, plugin.getTotalNumOutputChannels()), 512);
            juce::MidiBuffer midi;

            for (int b = 0; b < numBlocks; ++b)
            {
                if (b == numBlocks - 1 && beforeLastBlock)
                    beforeLastBlock();

                buffer.clear();
                midi.clear();
                const juce::ScopedLock sl (plugin.getCallbackLock());

                if (mode == Mode::bypassed)
                    plugin.processBlockBypassed (buffer, midi);
                else
                    plugin.processBlock (buffer, midi);
            }
        });

        audioThread.join();
    }
} // namespace hostedStateCapture

class HostedStateOfAudioThreadSets : public ::testing::TestWithParam<hostedStateCapture::CaptureCase>
{
protected:
    std::unique_ptr<juce::AudioPluginInstance> createPrepared()
    {
        auto plugin = host.create (GetParam().format);

        if (plugin != nullptr)
        {
            // Before the preparation: the VST3 hosting sets the process mode up with it.
            plugin->setNonRealtime (GetParam().mode == hostedStateCapture::Mode::offline);
            prepareToPlay (*plugin);
        }

        return plugin;
    }

    PluginHost host;
};

TEST_P (HostedStateOfAudioThreadSets, AStateTakenRightAfterTheBlockHoldsEveryValueItHandedOver)
{
    using namespace hostedStateCapture;
    const auto mode = GetParam().mode;
    const auto isLv2 = GetParam().format == HostedFormat::lv2;

    auto first = createPrepared();
    ASSERT_NE (first, nullptr);
    const auto parameters = getPluginParameters (*first);
    ASSERT_EQ (parameters.size(), 56);

    // Far from each start value; a slot's effect on one of its nine choices.
    juce::Random random (0x181);
    std::vector<float> values;

    for (auto* p : parameters)
    {
        auto v = hostedStateRestore::farFrom (p->getValue(), random);

        if (p->getName (64).endsWith (" Effect"))
            v = std::round (v * 8.0f) / 8.0f;

        values.push_back (v);
    }

    // The host plays, then sets every parameter on its audio thread for the next block, and
    // saves as soon as that block is done.
    renderBlocks (*first, mode, 4, [&]
    {
        for (size_t i = 0; i < values.size(); ++i)
            parameters.getUnchecked ((int) i)->setValue (values[i]);
    });

    juce::MemoryBlock atOnce;
    ASSERT_TRUE (hostedStateCapture::saveState (*first, atOnce));

    // What the plug-in holds once it has applied every value and run what they started (a knob
    // of a parameter that its new network steps keeps the step's value; one that the network
    // does not use keeps none): the state it saves then.
    const juce::File bundle (isLv2 ? QUILLMERE_LV2_BUNDLE : QUILLMERE_VST3_BUNDLE);
    const auto done = quillmere::host::HostWorkWait::wait (bundle, [&]
    {
        if (isLv2)
            renderBlocks (*first, mode, 1);
    });
    ASSERT_TRUE (done.wasOk()) << done.getErrorMessage();

    juce::MemoryBlock settled;
    first->getStateInformation (settled);

    // Each state restored into a second instance, which the host reads as it reads a project
    // that it opened.
    auto second = createPrepared();
    ASSERT_NE (second, nullptr);
    const auto restored = getPluginParameters (*second);
    ASSERT_EQ (restored.size(), parameters.size());

    const auto restore = [&] (const juce::MemoryBlock& state)
    {
        second->setStateInformation (state.getData(), (int) state.getSize());

        // An LV2 host learns the restored values from what the plug-in reports with its blocks.
        if (isLv2)
            renderBlocks (*second, Mode::realtime, 2);

        std::vector<float> read;

        for (auto* p : restored)
            read.push_back (p->getValue());

        return read;
    };

    const auto expected = restore (settled);
    const auto actual = restore (atOnce);
    juce::StringArray wrong;

    for (size_t i = 0; i < values.size(); ++i)
    {
        const auto name = restored.getUnchecked ((int) i)->getName (64);

        // The choices of effect are the host's own values in either state.
        if (name.endsWith (" Effect"))
        {
            EXPECT_NEAR (expected[i], values[i], tolerance) << name;
        }

        if (std::abs (actual[i] - expected[i]) > tolerance)
            wrong.add (name + " " + juce::String (actual[i]) + " (set " + juce::String (values[i]) + ", held " + juce::String (expected[i]) + ")");
    }

    EXPECT_TRUE (wrong.isEmpty()) << "not in the state: " << wrong.joinIntoString (", ");
}

INSTANTIATE_TEST_SUITE_P (Hosts, HostedStateOfAudioThreadSets,
                          ::testing::Values (hostedStateCapture::CaptureCase { "VST3 playing", HostedFormat::vst3, hostedStateCapture::Mode::realtime },
                                             hostedStateCapture::CaptureCase { "VST3 offline", HostedFormat::vst3, hostedStateCapture::Mode::offline },
                                             hostedStateCapture::CaptureCase { "VST3 bypassed", HostedFormat::vst3, hostedStateCapture::Mode::bypassed },
                                             hostedStateCapture::CaptureCase { "LV2 playing", HostedFormat::lv2, hostedStateCapture::Mode::realtime },
                                             hostedStateCapture::CaptureCase { "LV2 offline", HostedFormat::lv2, hostedStateCapture::Mode::offline },
                                             hostedStateCapture::CaptureCase { "LV2 bypassed", HostedFormat::lv2, hostedStateCapture::Mode::bypassed }),
                          [] (const auto& info) { return kobu::test::toTestCaseName (info.param.name); });

//==============================================================================
// A knob beyond the parameters of its slot's network (the Delay has three, so "Slot 1 Param 4"
// and "Param 5" do nothing there) keeps the value that the host set: the host reads it back, the
// state holds it, and a second instance that the state is restored into reads it too. A later
// change of the slot's network starts it at 0 again, as every knob starts from the new network's
// values. Before, such a knob was kept in no state: the second instance read 0.
class HostedSpareKnob : public ::testing::TestWithParam<HostedFormat>
{
protected:
    /** An instance that plays, as a host that sets values and saves while its audio runs. */
    std::unique_ptr<juce::AudioPluginInstance> createPlaying (std::unique_ptr<quillmere::host::LiveRenderThread>& audio)
    {
        auto plugin = host.create (GetParam());

        if (plugin == nullptr)
            return plugin;

        prepareToPlay (*plugin);
        audio = std::make_unique<quillmere::host::LiveRenderThread> (*plugin, 48000.0, 512);
        audio->start();
        EXPECT_TRUE (kobu::test::runMessageLoopUntil ("the audio to run", [&] { return audio->getNumBlocksRendered() > 2; }));
        return plugin;
    }

    /** Sets values as the host does on its message thread, and waits until the plug-in has
        taken them and done what they started (the host hands them over with its next block).
    */
    ::testing::AssertionResult set (juce::AudioPluginInstance& plugin, const quillmere::host::LiveRenderThread& audio,
                                    std::initializer_list<std::pair<const char*, float>> values)
    {
        for (const auto& [name, value] : values)
            if (auto* p = findPluginParameter (plugin, name))
                p->setValueNotifyingHost (value);

        const auto blocks = audio.getNumBlocksRendered();

        if (auto r = kobu::test::runMessageLoopUntil ("two blocks to hand the values over", [&] { return audio.getNumBlocksRendered() >= blocks + 2; }); ! r)
            return r;

        const juce::File bundle (GetParam() == HostedFormat::lv2 ? QUILLMERE_LV2_BUNDLE : QUILLMERE_VST3_BUNDLE);

        if (const auto done = quillmere::host::HostWorkWait::wait (bundle, {}); done.failed())
            return ::testing::AssertionFailure() << done.getErrorMessage();

        return ::testing::AssertionSuccess();
    }

    /** Waits until the parameter reads the value (an LV2 host learns it with a block). */
    static ::testing::AssertionResult reads (juce::AudioPluginInstance& plugin, const char* name, float value)
    {
        auto* p = findPluginParameter (plugin, name);

        if (p == nullptr)
            return ::testing::AssertionFailure() << "no " << name;

        if (kobu::test::runMessageLoopUntil (std::string (name) + " to read " + std::to_string (value),
                                             [&] { return std::abs (p->getValue() - value) < 1.0e-4f; }, 10000))
            return ::testing::AssertionSuccess();

        return ::testing::AssertionFailure() << name << " reads " << p->getValue() << ", not " << value;
    }

    PluginHost host;
};

TEST_P (HostedSpareKnob, AKnobThatTheNetworkDoesNotHaveKeepsTheHostsValueInTheState)
{
    constexpr float delay = 7.0f / 8.0f, chorus = 1.0f;

    std::unique_ptr<quillmere::host::LiveRenderThread> firstAudio, secondAudio;
    auto first = createPlaying (firstAudio);
    ASSERT_NE (first, nullptr);

    ASSERT_TRUE (set (*first, *firstAudio, { { "Slot 1 Effect", delay } }));
    ASSERT_TRUE (reads (*first, "Slot 1 Param 4", 0.0f)) << "the Delay has no fourth parameter";
    ASSERT_TRUE (set (*first, *firstAudio, { { "Slot 1 Param 4", 0.98f }, { "Slot 1 Param 5", 0.3f } }));

    juce::MemoryBlock state;
    first->getStateInformation (state);
    firstAudio->stop();

    auto second = createPlaying (secondAudio);
    ASSERT_NE (second, nullptr);
    second->setStateInformation (state.getData(), (int) state.getSize());

    EXPECT_TRUE (reads (*second, "Slot 1 Effect", delay));
    EXPECT_TRUE (reads (*second, "Slot 1 Param 4", 0.98f));
    EXPECT_TRUE (reads (*second, "Slot 1 Param 5", 0.3f));

    // Another network and the Delay again: the Delay's spare knobs start at 0.
    ASSERT_TRUE (set (*second, *secondAudio, { { "Slot 1 Effect", chorus } }));
    ASSERT_TRUE (set (*second, *secondAudio, { { "Slot 1 Effect", delay } }));
    EXPECT_TRUE (reads (*second, "Slot 1 Param 4", 0.0f));
    EXPECT_TRUE (reads (*second, "Slot 1 Param 5", 0.0f));

    secondAudio->stop();
}

INSTANTIATE_TEST_SUITE_P (Formats, HostedSpareKnob, ::testing::Values (HostedFormat::vst3, HostedFormat::lv2),
                          [] (const auto& info) { return std::string (getFormatName (info.param)); });

//==============================================================================
class CommandLineHostState : public ::testing::TestWithParam<HostedFormat>
{
};

TEST_P (CommandLineHostState, InfoAfterARestoreShowsTheRestoredValues)
{
    ASSERT_TRUE (installDemoSet (juce::File::getSpecialLocation (juce::File::userHomeDirectory)));

    // States that the plug-in saved with the Delay in the third slot, its second knob at 0.25
    // and the fifth slot's first knob at 0.8, as a host project keeps them.
    const auto isVst3 = GetParam() == HostedFormat::vst3;
    const auto state = kobu::test::getSourceTree().getChildFile ("tests/product/states")
                           .getChildFile (isVst3 ? "main-vst3.state" : "main-lv2.state");
    ASSERT_TRUE (state.existsAsFile()) << state.getFullPathName();

    const auto host = runHost ({ "--plugin", isVst3 ? QUILLMERE_VST3_BUNDLE : QUILLMERE_LV2_BUNDLE,
                                 "--info", "--state-in", state.getFullPathName() });
    ASSERT_EQ (host.exitCode, 0) << host.output;
    ASSERT_EQ (host.summaries.size(), 1) << host.output;

    EXPECT_NEAR (findParameterValue (host.summaries[0], "Slot 3 Effect"), 0.875, 1.0e-4) << "the restored network";
    EXPECT_NEAR (findParameterValue (host.summaries[0], "Slot 3 Param 2"), 0.25, 1.0e-4);
    EXPECT_NEAR (findParameterValue (host.summaries[0], "Slot 5 Param 1"), 0.8, 1.0e-4);
}

INSTANTIATE_TEST_SUITE_P (Formats, CommandLineHostState, ::testing::Values (HostedFormat::vst3, HostedFormat::lv2),
                          [] (const auto& info) { return kobu::test::toTestCaseName (getFormatName (info.param)); });

} // namespace quillmere::test
