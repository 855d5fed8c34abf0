// The conversion logic and the converter node: every mode with its special cases, exact mode
// names, the sample rates taken at prepare, and the node's sends (every "Value", none at a
// mode change, the last input again at prepare), interpreted and compiled.

#include "ControlNodesINetwork.h"

#include "nodegraph/control/conversion_logic/dynamic.h"
#include "nodegraph/control/converter.h"
#include "nodegraph/parameter/plain.h"

#include <cmath>

namespace vantra::control
{

using namespace controltest;
using conversion_logic::dynamic;

// Every case uses a new object, so no mode or rate carries over. A sampleRate of 0 is given where
// the mode does not use the rate; for the modes that do, it checks that the result is 0 until a
// rate is known.
TEST (ConversionLogic, EveryModeConvertsWithItsSpecialCases)
{
    // Ms2Freq is 1000 / input, so 250 gives 4, and input 0 gives 0 instead of a division by zero.
    // Ms2BPM is 60000 / input with the input held at 1 or more, so 0.5, 1 and -5 all give 60000.
    // Gain2dB does not go below -100, and db2Gain turns -100 into 0 while -99.9 still follows the
    // formula.
    const struct { const char* mode; double sampleRate; double input; double expected; } cases[] = {
        { "Ms2Freq", 0, 250, 4 },
        { "Ms2Freq", 0, 1000, 1 },
        { "Ms2Freq", 0, 0, 0 },
        { "Freq2Ms", 0, 0, 0 },
        { "Freq2Ms", 0, 50, 20 },
        { "Freq2Samples", 48000, 480, 100 },
        { "Freq2Samples", 48000, 0.001, 0 },                    // the single-precision 0.001 is above it
        { "Freq2Samples", 48000, 0.002, 24000000 },
        { "Freq2Samples", 44100, 440, 44100.0 / 440.0 },
        { "Freq2Samples", 0, 480, 0 },                          // before a prepare
        { "Ms2Samples", 44100, 10, 441 },
        { "Ms2Samples", 0, 10, 0 },
        { "Samples2Ms", 44100, 441, 10 },
        { "Samples2Ms", 0, 441, 0 },
        { "Ms2BPM", 0, 500, 120 },
        { "Ms2BPM", 0, 0.5, 60000 },
        { "Ms2BPM", 0, 1, 60000 },
        { "Ms2BPM", 0, -5, 60000 },
        { "Pitch2St", 0, 2, 12 },
        { "St2Pitch", 0, -12, 0.5 },
        { "Pitch2Cent", 0, 0.5, -1200 },
        { "Cent2Pitch", 0, 1200, 2 },
        { "Midi2Freq", 0, 69.0 / 127.0, 440 },
        { "Midi2Freq", 0, 0, 8.175798915643707 },
        { "Midi2Freq", 0, 1, 12543.853951415975 },
        { "Midi2Freq", 0, 0.5, 329.62755691286992 },            // 63.5 rounds up to 64
        { "Freq2Norm", 0, 10000, 0.5 },
        { "Gain2dB", 0, 1, 0 },
        { "Gain2dB", 0, 0, -100 },
        { "Gain2dB", 0, -1, -100 },
        { "Gain2dB", 0, 0.000001, -100 },
        { "Gain2dB", 0, 0.5, 20.0 * std::log10 (0.5) },
        { "db2Gain", 0, -100, 0 },
        { "db2Gain", 0, -6, 0.5011872336272722 },
        { "db2Gain", 0, -99.9, std::pow (10.0, -99.9 * 0.05) },
        { "ms2freq", 0, 250, 250 },                             // no mode: unchanged
        { "DB2GAIN", 0, -6, -6 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.mode << " " << c.input << " at " << c.sampleRate);

        dynamic logic;
        logic.setMode ("Value", c.mode);
        logic.prepare ({ c.sampleRate, 512, 1 });
        EXPECT_DOUBLE_EQ (logic.getValue (c.input), c.expected);
    }

    dynamic fresh;
    EXPECT_EQ (fresh.getModeIndex(), 0);
    EXPECT_EQ (fresh.getValue (250.0), 4.0) << "a new object converts with Ms2Freq";

    dynamic unknown;
    unknown.setMode ("Value", "nothing");
    // An unknown name replaces the initial mode 0 with -1, and values then pass unchanged, as the
    // ms2freq and DB2GAIN rows show.
    EXPECT_EQ (unknown.getModeIndex(), -1);
    // The table has at least one row for each of the 14 modes; a new mode changes this count and
    // needs rows of its own.
    EXPECT_EQ (dynamic::getModeNames().size(), 14);
}

TEST (ConversionLogic, UndefinedResultsPassAsTheyCome)
{
    dynamic logic;
    logic.setMode ("Value", "Pitch2St");
    // The logarithm behind the semitones is minus infinity at 0 and undefined below it. The logic
    // passes both results on, so whatever receives them has to cope with them.
    EXPECT_EQ (logic.getValue (0.0), -std::numeric_limits<double>::infinity());
    EXPECT_TRUE (std::isnan (logic.getValue (-1.0)));

    logic.setMode ("Value", "Midi2Freq");
    EXPECT_EQ (logic.getValue (std::nan ("")), 0.0) << "no note to round";
    EXPECT_FALSE (std::isnan (logic.getValue (1.0e30)));
}

TEST (ConverterNode, SendsEveryValueConvertedByItsMode)
{
    ControlNodesINetwork n (networkXml (nodeXml ("c", "control.converter",
                                                 "<Properties><Property ID=\"Mode\" Value=\"Midi2Freq\"/></Properties>")));
    ValueRecorder r;
    n.connect ("c", r);

    auto* node = n.node ("c");
    EXPECT_EQ (node->getNodeDescription(), "converts a control value");
    EXPECT_FALSE (dynamic_cast<InterpretedCableNode*> (node)->isNormalisedModulation());
    EXPECT_TRUE (NodePropertyRegistry::hasProperty ("converter", "UseUnnormalisedModulation"));
    EXPECT_TRUE (NodePropertyRegistry::hasProperty ("converter", "HasModeTemplateArgument"));

    // 0.5 * 127 is 63.5, rounded up to note 64, five semitones below the 440 Hz of note 69: 440 *
    // 2^(-5/12), about 329.63.
    n.setParameter ("c", "Value", 0.5);
    ASSERT_EQ (r.get().size(), 1u);
    EXPECT_NEAR (r.get()[0], 329.6275569128699, 1e-9);

    // The same value again sends again; a mode change sends nothing.
    n.opaque ("c").setParameter (0, 0.5);
    EXPECT_EQ (r.numValues, 2);
    n.setProperty ("c", "Mode", "Samples2Ms");
    EXPECT_EQ (r.numValues, 2);

    // The next prepare converts the last input with the new mode and rate.
    n.setParameter ("c", "Value", 441.0);
    r.clear();
    n.prepare (44100.0, 512);
    // The check allows a prepare to send more than once, so only the last value is compared: 441 /
    // 44100 * 1000 gives 10 ms, and at 88200 Hz the same input gives 5.
    ASSERT_GE (r.numValues, 1);
    EXPECT_DOUBLE_EQ (r.get().back(), 10.0);

    r.clear();
    n.prepare (88200.0, 512);
    ASSERT_GE (r.numValues, 1);
    EXPECT_DOUBLE_EQ (r.get().back(), 5.0);
}

TEST (ConverterNode, APrepareBeforeAnyValueSendsNothing)
{
    NodePropertyRegistry::ScopedReference registry;
    converter<parameter::dynamic_base_holder, dynamic> c;
    ValueRecorder r;
    r.connect (c.getParameter());

    c.prepare ({ 48000.0, 512, 2 });
    EXPECT_EQ (r.numValues, 0);

    // The default mode is Ms2Freq, so 1000 / 1000 gives 1.0, the only value recorded.
    c.setValue (1000.0);
    EXPECT_EQ (r.get(), std::vector<double> { 1.0 });
}


TEST (ConverterNode, CompiledFormConvertsIntoItsFixedTarget)
{
    NodePropertyRegistry::ScopedReference registry;
    // Declared before the converter, whose parameter is connected to it, so that it is destroyed
    // after the converter.
    FixedTarget<0> target;
    converter<parameter::plain<FixedTarget<0>, 0>, dynamic> c;
    c.getParameter().connect (target);

    c.getLogic().setMode ("Value", "Ms2Samples");
    // No rate is known yet, so 10 ms converts to 0. The prepare then sends the same input again at
    // 44100 Hz as 10 * 44.1 = 441, which makes the two expected values.
    c.setParameter<0> (10.0);
    c.prepare ({ 44100.0, 512, 2 });
    EXPECT_EQ (target.values, (std::vector<double> { 0.0, 441.0 }));
}

} // namespace vantra::control
