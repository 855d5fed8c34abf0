// A host sets a slot's network and then one of the slot's knobs, as a project that loads or an
// automation lane does. Choosing the network gives the knob the network's default, and the
// plug-in reports that default to the host from its own message thread: the VST3 wrapper runs
// one inside the plug-in until the host attaches its run loop to an editor, so for the host the
// report comes from another thread, at a time of its own. The value that the host set after the
// network is the one that stays, in the host and in the state that the plug-in saves: when the
// host sets the knob once the report has reached it, and when it sets the knob at once, before
// or while the report comes.
//
// No messages are delivered meanwhile: the command-line host, which sets its parameters this
// way before it renders, runs no message loop, and a host's message thread may be busy.

#include "HostedPluginTestHelpers.h"

#include "support/TestCaseName.h"

#include <atomic>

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

    /** Says whether the host has heard of the value for the parameter, on whichever thread. */
    class ReportWatch : private juce::AudioProcessorParameter::Listener
    {
    public:
        ReportWatch (juce::AudioProcessorParameter& p, float expectedValue)
            : parameter (p), expected (expectedValue)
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
            if (std::abs (value - expected) < tolerance)
                heard.store (true);
        }

        void parameterGestureChanged (int, bool) override {}

        juce::AudioProcessorParameter& parameter;
        const float expected;
        std::atomic<bool> heard { false };
    };

    struct ReportCase
    {
        const char* name;
        bool hostWaitsForTheReport;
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

    {
        const ReportWatch watch (*knob, reverbDefault);
        effect->setValue (reverb);

        if (GetParam().hostWaitsForTheReport)
        {
            ASSERT_TRUE (kobu::test::waitUntil ("the plug-in to report the Reverb's default for the knob", [&] { return watch.hasHeard(); }));
        }

        knob->setValue (1.0f);
    }

    juce::MemoryBlock state;
    plugin->getStateInformation (state);
    EXPECT_NEAR (knob->getValue(), 1.0f, tolerance) << "the host's own value";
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
                          ::testing::Values (hostedParameterReport::ReportCase { "report lands first", true },
                                             hostedParameterReport::ReportCase { "host sets at once", false }),
                          [] (const auto& info) { return kobu::test::toTestCaseName (info.param.name); });

} // namespace quillmere::test
