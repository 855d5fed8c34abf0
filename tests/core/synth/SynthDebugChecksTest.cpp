// What the debug logger sees of a sound generator's block render while it logs: the values out
// of range in the generator's buffer (after the voices, and after a monophonic gain), and the
// timing of the render, its voices, its note-ons and its timers, and of the chain that holds it.

#include "SynthTestHelpers.h"

#include "frontend/controller/DebugLogger.h"
#include "modules/modulators/LfoModulator.h"

#include <set>

namespace kobu::test
{

class SynthDebugChecks : public SynthTest
{
protected:
    void SetUp() override
    {
        DebugLogger::getApplicationSupportFolder().getChildFile ("KOBU").deleteRecursively();
        logger.startLogging();
    }

    void TearDown() override
    {
        logger.stopLogging();
        SynthTest::TearDown();
    }

    /** The locations of the pending failures of the type, each once. */
    std::set<int> failureLocations (DebugLogger::FailureType type) const
    {
        std::set<int> locations;

        for (const auto& f : logger.getPendingFailures())
            if (f.failureType == (int) type)
                locations.insert (f.location);

        return locations;
    }

    DebugLogger& logger = mc.getDebugLogger();
};

TEST_F (SynthDebugChecks, ValuesOutOfRangeInTheGeneratorsBufferAreLoggedWhereTheyAreFound)
{
    using Location = DebugLogger::Location;

    struct Case { const char* name; bool monophonicGain; float voiceValue; std::set<int> expected; };

    const Case cases[] = {
        { "in range", false, 1.0f, {} },
        { "after the voices", false, 40.0f, { (int) Location::SynthRendering } },
        { "after a monophonic gain too", true, 40.0f, { (int) Location::SynthPostVoiceRendering, (int) Location::SynthRendering } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        logger.flush();

        auto synth = makeDcSynth (2);

        if (c.monophonicGain)
        {
            // At intensity 0 the LFO leaves the gain at 1, but the gain is applied span by span.
            auto* lfo = new LfoModulator (&mc, "LFO", Modulation::Gain);
            synth->getGainChain()->getHandler()->add (lfo, nullptr);
            lfo->setIntensity (0.0f);
            prepare (*synth);
        }

        render (*synth, { noteOn (60, 0, 1) });
        synth->voice (0)->value = c.voiceValue;
        render (*synth);

        EXPECT_EQ (failureLocations (DebugLogger::FailureType::BurstLeft), c.expected);
        EXPECT_EQ (failureLocations (DebugLogger::FailureType::BurstRight), c.expected);
    }
}

TEST_F (SynthDebugChecks, TheRenderItsVoicesNoteOnsAndTimersAreTimed)
{
    using Location = DebugLogger::Location;
    const Location timed[] = { Location::SynthChainRendering, Location::SynthRendering, Location::SynthVoiceRendering,
                               Location::NoteOnCallback, Location::TimerCallback };

    // A chain with the generator, rendered as the tree renders it.
    ModulatorSynthChain chain (&mc, "Chain", 8);
    auto* synth = new TestDcSynth (&mc, "Dc", 2);
    synth->addDefaultEnvelope();
    chain.getHandler()->add (synth, nullptr);
    prepare (chain);
    synth->setTimerInterval (0, 0.001);

    int before[std::size (timed)];

    for (size_t i = 0; i < std::size (timed); ++i)
        before[i] = DebugLogger::getStatistics ((int) timed[i]).numCalls.load();

    render (chain, { noteOn (60, 0, 1) });
    render (chain);

    for (size_t i = 0; i < std::size (timed); ++i)
        EXPECT_GT (DebugLogger::getStatistics ((int) timed[i]).numCalls.load(), before[i])
            << DebugLogger::getLocationName ((int) timed[i]);
}

} // namespace kobu::test
