// A host sets a slot's network and then one of the slot's knobs, as a project that loads or an
// automation lane does. Choosing the network gives the knob the network's default, and the
// plug-in reports that default to the host from its own message thread: the VST3 wrapper runs
// one inside the plug-in until the host attaches its run loop to an editor, so for the host the
// report comes from another thread, at a time of its own. The value that the host set after the
// network is the one that stays, in the host and in the state that the plug-in saves
// (docs/hosts-and-formats.md, "A value the host sets is the value the plug-in keeps"): when the
// host sets the knob once the report has reached it, when it sets the knob at once, before or
// while the report comes, and when it sets the knob while it is inside the report (it hears its
// own value once more afterwards), also while it plays and so passes the report on to the
// plug-in's processor.
//
// No messages are delivered meanwhile: the command-line host, which sets its parameters this
// way before it renders, runs no message loop, and a host's message thread may be busy.

#include "HostedPluginTestHelpers.h"

#include "support/TestCaseName.h"

#include <atomic>
#include <functional>
#include <memory>

namespace quillmere::test
{

namespace hostedParameterReport
{
    /** The Reverb network's default for its first knob, which the third slot's first network
        (the Tone) has at another value.
    */
    constexpr float reverbDefault = 0.5f;

    /** How far a value read back may be from the set one: the host keeps them in floats. */
    constexpr float tolerance = 1.0e-4f;

    /** Says whether the host has heard of the value for the parameter, on whichever thread;
        a hold makes the host stay inside the report of that value until it is released.
    */
    class ReportWatch : private juce::AudioProcessorParameter::Listener
    {
    public:
        ReportWatch (juce::AudioProcessorParameter& p, float expectedValue, std::function<void()> holdInsideReport = {})
            : parameter (p), expected (expectedValue), hold (std::move (holdInsideReport))
        {
            parameter.addListener (this);
        }

        ~ReportWatch() override
        {
            parameter.removeListener (this);
        }

        bool hasHeard() const noexcept      { return heard.load(); }

    private:
        void parameterValueChanged (int, float value) override
        {
            if (std::abs (value - expected) < tolerance && ! heard.exchange (true) && hold)
                hold();
        }

        void parameterGestureChanged (int, bool) override {}

        juce::AudioProcessorParameter& parameter;
        const float expected;
        const std::function<void()> hold;
        std::atomic<bool> heard { false };
    };

    /** When the host sets the knob, after it chose the network. */
    enum class KnobSet
    {
        afterTheReport,     // once the default's report has reached the host
        atOnce,             // right after the network, before or while the report comes
        insideTheReport     // while the host is inside the report of the default
    };

    struct ReportCase
    {
        const char* name;
        KnobSet knobSet;
        bool hostPlays;
    };

    void PrintTo (const ReportCase& c, std::ostream* os)
    {
        *os << c.name;
    }
} // namespace hostedParameterReport

class HostedParameterReport : public ::testing::TestWithParam<hostedParameterReport::ReportCase>
{
protected:
    PluginHost host;
};

TEST_P (HostedParameterReport, AKnobTheHostSetsAfterTheNetworkKeepsTheHostsValue)
{
    using namespace hostedParameterReport;

    auto plugin = host.create (HostedFormat::vst3);
    ASSERT_NE (plugin, nullptr);

    auto* effect = findPluginParameter (*plugin, "Slot 3 Effect");
    auto* knob = findPluginParameter (*plugin, "Slot 3 Param 1");
    ASSERT_TRUE (effect != nullptr && knob != nullptr);
    ASSERT_GT (std::abs (knob->getValue() - reverbDefault), 0.01f) << "the knob starts at another value than the Reverb's default";

    const auto reverb = effect->getValueForText ("Reverb");
    ASSERT_EQ (effect->getText (reverb, 64), "Reverb");

    // A host that plays hands the values it holds to the plug-in's processor with every block,
    // the reports of the plug-in among them.
    std::unique_ptr<quillmere::host::LiveRenderThread> audio;

    if (GetParam().hostPlays)
    {
        prepareToPlay (*plugin);
        audio = std::make_unique<quillmere::host::LiveRenderThread> (*plugin, 48000.0, 512);
        audio->start();
        ASSERT_TRUE (kobu::test::waitUntil ("the audio to run", [&] { return audio->getNumBlocksRendered() > 2; }));
    }

    {
        // The host stays inside the report until its own thread has begun to set the knob (the
        // host's copy of the knob has the host's value): the plug-in's wrapper calls the
        // plug-in's parameter with it then, and holds that call until the report has returned.
        std::atomic<bool> insideReport { false };
        std::function<void()> hold;

        if (GetParam().knobSet == KnobSet::insideTheReport)
            hold = [&]
            {
                insideReport.store (true);
                EXPECT_TRUE (kobu::test::waitUntil ("the host to set the knob", [&] { return std::abs (knob->getValue() - 1.0f) < tolerance; }));
            };

        const ReportWatch watch (*knob, reverbDefault, hold);
        const ReportWatch ownValue (*knob, 1.0f);
        effect->setValue (reverb);

        if (GetParam().knobSet == KnobSet::afterTheReport)
        {
            ASSERT_TRUE (kobu::test::waitUntil ("the plug-in to report the Reverb's default for the knob", [&] { return watch.hasHeard(); }));
        }

        if (GetParam().knobSet == KnobSet::insideTheReport)
        {
            ASSERT_TRUE (kobu::test::waitUntil ("the plug-in's report of the Reverb's default", [&] { return insideReport.load(); }));
            knob->setValue (1.0f);

            // The plug-in tells the host its own value once more.
            EXPECT_TRUE (kobu::test::waitUntil ("the host to hear its own value again", [&] { return ownValue.hasHeard(); }));
        }
        else
        {
            knob->setValue (1.0f);
        }
    }

    if (audio != nullptr)
    {
        // What the host hands over with the next blocks has arrived.
        const auto blocks = audio->getNumBlocksRendered();
        ASSERT_TRUE (kobu::test::waitUntil ("two more blocks", [&] { return audio->getNumBlocksRendered() >= blocks + 2; }));
    }

    juce::MemoryBlock state;
    plugin->getStateInformation (state);
    EXPECT_NEAR (knob->getValue(), 1.0f, tolerance) << "the host's own value";

    if (audio != nullptr)
    {
        audio->stop();
        audio.reset();
        plugin->releaseResources();
    }

    plugin.reset();

    // A fresh instance with the saved state has the Reverb, the knob at the host's value and the
    // Reverb's other knobs at their defaults.
    auto restored = host.create (HostedFormat::vst3);
    ASSERT_NE (restored, nullptr);
    restored->setStateInformation (state.getData(), (int) state.getSize());

    auto* restoredEffect = findPluginParameter (*restored, "Slot 3 Effect");
    auto* restoredKnob = findPluginParameter (*restored, "Slot 3 Param 1");
    auto* restoredDamping = findPluginParameter (*restored, "Slot 3 Param 2");
    ASSERT_TRUE (restoredEffect != nullptr && restoredKnob != nullptr && restoredDamping != nullptr);

    EXPECT_EQ (restoredEffect->getCurrentValueAsText(), "Reverb");
    EXPECT_NEAR (restoredKnob->getValue(), 1.0f, tolerance) << "the saved state holds the host's value";
    EXPECT_NEAR (restoredDamping->getValue(), 0.36f, 1.0e-3f) << "the Reverb's damping, its default";
}

INSTANTIATE_TEST_SUITE_P (Orders, HostedParameterReport,
                          ::testing::Values (hostedParameterReport::ReportCase { "report lands first", hostedParameterReport::KnobSet::afterTheReport, false },
                                             hostedParameterReport::ReportCase { "host sets at once", hostedParameterReport::KnobSet::atOnce, false },
                                             hostedParameterReport::ReportCase { "host sets inside the report", hostedParameterReport::KnobSet::insideTheReport, false },
                                             hostedParameterReport::ReportCase { "host that plays sets inside the report", hostedParameterReport::KnobSet::insideTheReport, true }),
                          [] (const auto& info) { return kobu::test::toTestCaseName (info.param.name); });

} // namespace quillmere::test
