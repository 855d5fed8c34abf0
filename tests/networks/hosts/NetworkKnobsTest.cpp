// The knobs of the product's nine networks as the window and the host read them: which
// parameters have a knob, the text of a knob position (its unit that of what the network does
// with the value), and the position that a text names.

#include "networks/compiled/FilterNetwork.h"
#include "networks/compiled/GateNetwork.h"
#include "networks/compiled/StereoNetworkRig.h"
#include "networks/hosts/NetworkKnobs.h"

#include <gtest/gtest.h>

#include <cmath>

namespace kobu::test
{

namespace
{
    using project::network_tests::StereoNetworkRig;

    // Each id names the network a rig loads, and it is also the key into the label table and the
    // end of the "Not used by" text. An id added here needs a row in that table, because
    // labels.at() throws for a missing key.
    const juce::StringArray networkIds { "Wobble", "Width", "Tone", "Saturation", "Reverb", "Gate", "Filter", "Delay", "Chorus" };

    // The knobs are built from the parameter list of the rig's own node, so each test declares its
    // rig first and the rig outlives the knobs.
    NetworkKnobs::Ptr makeKnobs (StereoNetworkRig& rig, const juce::String& id)
    {
        return new NetworkKnobs (id, rig.node.getParameterList());
    }
} // namespace

// Compares label, knob presence and text for each network, so a parameter that gains or loses its
// use shows up as a mismatch with the table.
TEST (NetworkKnobs, TheUnusedParametersAndOnlyThoseHaveNoKnob)
{
    // The labels of the knobs of each network in parameter order; empty for a parameter that
    // the network does not use.
    const std::map<juce::String, juce::StringArray> labels {
        { "Wobble",     { "Depth", "Fade", "Rate" } },
        { "Width",      { "Width" } },
        { "Tone",       { "Warmth", "" } },
        { "Saturation", { "Drive" } },
        { "Reverb",     { "Mix", "Damping", "Width", "Size" } },
        { "Gate",       { "Rate", "", "", "Release", "Rhythm" } },
        { "Filter",     { "Low cut", "High cut" } },
        { "Delay",      { "Time", "Mix", "Feedback" } },
        { "Chorus",     { "Mix", "", "Depth", "Feedback", "Rate" } },
    };

    for (const auto& id : networkIds)
    {
        SCOPED_TRACE (id);
        StereoNetworkRig rig (id);
        ASSERT_TRUE (rig.loaded);
        const auto knobs = makeKnobs (rig, id);
        const auto& expected = labels.at (id);
        ASSERT_EQ (knobs->getNumParameters(), expected.size());

        // Runs to five, the longest list, for every network. Past the end of a shorter list
        // expected[k] is an empty string, so Width is also asked for knobs 1 to 4, and these
        // indices must answer like an unused parameter.
        for (int k = 0; k < 5; ++k)
        {
            const auto label = expected[k];
            EXPECT_EQ (knobs->hasKnob (k), label.isNotEmpty()) << k;
            EXPECT_EQ (knobs->getLabel (k), label) << k;

            if (label.isEmpty())
            {
                // An unused parameter still gives a text, but even a plain number must not be read
                // back as a position for it.
                EXPECT_EQ (knobs->getText (k, 0.3), "Not used by " + id) << k;
                EXPECT_FALSE (knobs->getKnobValueForText (k, "0.3").has_value()) << k;
            }
        }
    }
}

// Compares texts, not positions, because a text is rounded and can stand for many positions: the
// gate's last knob reads "On" at 0.7, and "On" may come back as another position that reads the
// same.
TEST (NetworkKnobs, EveryTextReadsBackAsTheSameText)
{
    for (const auto& id : networkIds)
    {
        StereoNetworkRig rig (id);
        ASSERT_TRUE (rig.loaded) << id;
        const auto knobs = makeKnobs (rig, id);

        for (int k = 0; k < knobs->getNumParameters(); ++k)
        {
            if (! knobs->hasKnob (k))
                continue;

            // Both ends are included, and 0.999 lies so close to the top that a text rounded
            // upwards could lead past 1.0.
            for (auto position : { 0.0, 0.013, 0.1, 0.37, 0.5, 0.61, 0.83, 0.999, 1.0 })
            {
                SCOPED_TRACE (id + " knob " + juce::String (k + 1) + " at " + juce::String (position));
                const auto text = knobs->getText (k, position);
                const auto back = knobs->getKnobValueForText (k, text);
                ASSERT_TRUE (back.has_value()) << text;
                EXPECT_EQ (knobs->getText (k, *back), text);
                EXPECT_TRUE (*back >= 0.0 && *back <= 1.0) << *back;
            }
        }
    }
}

// Takes the expected number from the processor inside the network after setting the parameter, so
// a text that drifts from what is heard fails even if its own conversion is consistent.
TEST (NetworkKnobs, ATextShowsWhatTheNetworkDoesWithTheValue)
{
    // The gate's release: the release time that its gate gets, in ms.
    {
        StereoNetworkRig rig ("Gate");
        const auto knobs = makeKnobs (rig, "Gate");
        auto& gate = rig.getNetwork<Gate_impl::instance<1>>();

        for (auto position : { 0.0, 0.132, 0.5, 1.0 })
        {
            // The same position goes through getParameterValue() to the network and through
            // getText() to the text, so both sides describe one setting.
            rig.set ("Rel2", knobs->getParameterValue (3, position));
            const auto ms = gate.getGate().getProcessor().getRelease();
            const auto text = knobs->getText (3, position);
            EXPECT_TRUE (text.endsWith (" ms")) << text;
            // Rounding to three digits costs at most half a percent; the extra 0.005 keeps the
            // margin from vanishing for very short times. At 2.27 ms the margin is about 0.016 ms.
            EXPECT_NEAR (text.getDoubleValue(), ms, ms * 0.005 + 0.005) << text;
        }

        EXPECT_EQ (knobs->getText (3, 0.132), "2.27 ms");
        EXPECT_EQ (knobs->getText (3, 1.0), "250 ms");
        // Starts from the parameter value 11 and goes through its knob position, which checks
        // getKnobValue() along with the text.
        EXPECT_EQ (knobs->getText (0, knobs->getKnobValue (0, 11.0)), "1/16");
        EXPECT_EQ (knobs->getText (4, 0.7), "On");
        EXPECT_EQ (knobs->getText (4, 0.3), "Off");
    }

    // The filter's low cut: the high-pass cutoff, in Hz and kHz.
    {
        StereoNetworkRig rig ("Filter");
        const auto knobs = makeKnobs (rig, "Filter");
        auto& filter = rig.getNetwork<Filter_impl::instance<1>>();

        for (auto position : { 0.0, 0.25, 0.688, 1.0 })
        {
            rig.set ("HPFreq", knobs->getParameterValue (0, position));
            const auto hz = filter.getHighPass().getFilter (0).getTargetFrequency();
            const auto text = knobs->getText (0, position);
            // getDoubleValue() reads just the leading number, so the unit has to be applied here:
            // "6.32 kHz" becomes 6320 Hz before it is compared.
            const auto shown = text.getDoubleValue() * (text.endsWith (" kHz") ? 1000.0 : 1.0);
            EXPECT_NEAR (shown, hz, hz * 0.005) << text;
        }

        EXPECT_EQ (knobs->getText (0, 0.688), "6.32 kHz");
        EXPECT_EQ (knobs->getText (1, 1.0), "20.0 kHz");
        EXPECT_EQ (knobs->getText (1, 0.0), "20.0 Hz");
    }

    // A proportion around its middle, and one of -1 ... 1.
    StereoNetworkRig wobble ("Wobble");
    EXPECT_EQ (makeKnobs (wobble, "Wobble")->getText (0, 0.5), "0 %");
    EXPECT_EQ (makeKnobs (wobble, "Wobble")->getText (0, 0.0), "-100 %");
    EXPECT_EQ (makeKnobs (wobble, "Wobble")->getText (1, 1.0), "1.00 s");
    StereoNetworkRig chorus ("Chorus");
    EXPECT_EQ (makeKnobs (chorus, "Chorus")->getText (3, 0.0), "-100 %");
    // On an even scale from -1 to 1, position 0.652 is 2 * 0.652 - 1 = 0.304, shown as a whole
    // percentage.
    EXPECT_EQ (makeKnobs (chorus, "Chorus")->getText (3, 0.652), "30 %");
}

TEST (NetworkKnobs, ATextMayComeInAnotherFormOfItsUnitAndANonsenseTextNamesNothing)
{
    StereoNetworkRig filter ("Filter"), gate ("Gate"), reverb ("Reverb"), wobble ("Wobble");
    const auto filterKnobs = makeKnobs (filter, "Filter");
    const auto gateKnobs = makeKnobs (gate, "Gate");
    const auto reverbKnobs = makeKnobs (reverb, "Reverb");
    const auto wobbleKnobs = makeKnobs (wobble, "Wobble");

    // A null reads means that the text must give no position; otherwise it is the text shown at
    // the position found. The knobs are borrowed from the pointers above.
    struct Case { NetworkKnobs* knobs; int knob; const char* text; const char* reads; };

    // A readable number outside the range is clamped to the nearer end, as "-5 %" to "0 %", while
    // an unknown unit, word or division is refused. The switch accepts its words in any case but
    // not a number.
    const Case cases[] = {
        { filterKnobs.get(), 1, "6300",     "6.30 kHz" },   // no unit: the base unit, Hz
        { filterKnobs.get(), 1, "6.3 kHz",  "6.30 kHz" },
        { filterKnobs.get(), 1, "6300Hz",   "6.30 kHz" },
        { filterKnobs.get(), 1, "1 MHz",    nullptr },      // a unit the knob does not have
        { filterKnobs.get(), 1, "5 ms",     nullptr },
        { filterKnobs.get(), 1, "90 kHz",   "20.0 kHz" },   // beyond the range: its end
        { gateKnobs.get(),   0, "1/16t",    "1/16T" },
        { gateKnobs.get(),   0, "1/7",      nullptr },
        { gateKnobs.get(),   3, "0.1 s",    "100 ms" },
        { gateKnobs.get(),   4, "on",       "On" },
        { gateKnobs.get(),   4, "OFF",      "Off" },
        { gateKnobs.get(),   4, "1",        nullptr },
        { reverbKnobs.get(), 0, "25",       "25 %" },
        { reverbKnobs.get(), 0, "25 %",     "25 %" },
        { reverbKnobs.get(), 0, "-5 %",     "0 %" },
        { reverbKnobs.get(), 0, "loud",     nullptr },
        { reverbKnobs.get(), 0, "",         nullptr },
        { wobbleKnobs.get(), 1, "250ms",    "250 ms" },
        { wobbleKnobs.get(), 1, "2 s",      "1.00 s" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        const auto position = c.knobs->getKnobValueForText (c.knob, c.text);
        // Checks both directions, so a refused text that should be read fails as well as an
        // accepted one that should not. Past this line a position implies a non-null reads.
        ASSERT_EQ (position.has_value(), c.reads != nullptr);

        if (position.has_value())
        {
            EXPECT_EQ (c.knobs->getText (c.knob, *position), c.reads);
        }
    }
}

} // namespace kobu::test
