#include "ModulatorTestHelpers.h"

#include "modules/modulators/AhdsrEnvelope.h"
#include "modules/modulators/FlexAhdsrEnvelope.h"
#include "modules/modulators/LfoModulator.h"
#include "modules/modulators/SimpleEnvelope.h"
#include "modules/modulators/TableEnvelope.h"

#include "complexdata/Table.h"

#include <algorithm>
#include <cmath>

namespace kobu::test
{

/** Each envelope kind and an LFO in the gain chain of a constant-value generator, built
    through the chain's factory, played by notes that start and end anywhere on the event grid
    of a block.
*/
class ModulatorNoteTimingTest : public ModulatorUnitTest
{
protected:
    struct Kind
    {
        const char* type;
        std::vector<std::pair<int, float>> attributes;

        /** Samples after the note-on that may differ: a time-variant modulator's values are
            ramped to per sample from the value it had before the note.
        */
        int settle = 0;
    };

    std::unique_ptr<TestDcSynth> makeSynth (const Kind& kind, int block)
    {
        auto synth = std::make_unique<TestDcSynth> (&mc, "Dc", 4, 2, false);
        synth->setAttribute (ModulatorSynth::Gain, 1.0f, dispatch::dontDispatch);

        auto* chain = synth->getGainChain();
        auto* factory = chain->getFactoryType();
        auto* p = factory->createProcessor (factory->getProcessorTypeIndex (kind.type), kind.type);

        if (p == nullptr)
            return {};

        chain->getHandler()->add (p, nullptr);

        // A time-variant modulator plays beside an envelope that opens and closes at once.
        if (dynamic_cast<EnvelopeModulator*> (p) == nullptr)
        {
            synth->addDefaultEnvelope();
            setDefaultEnvelope (*synth, 0.0f, 0.0f);
        }

        for (auto [index, value] : kind.attributes)
            p->setAttribute (index, value, dispatch::dontDispatch);

        prepare (*synth, 48000.0, block);
        return synth;
    }

    /** Channel 0 of a note from `onAt` held for `length` samples, rendered in blocks. */
    std::vector<float> play (const Kind& kind, int block, int onAt, int length, int total)
    {
        auto synth = makeSynth (kind, block);

        if (synth == nullptr)
            return {};

        std::vector<float> result;

        for (int done = 0; done < total; done += block)
        {
            std::vector<KobuEvent> events;

            if (onAt >= done && onAt < done + block)
                events.push_back (noteOn (60, onAt - done, 1));

            if (onAt + length >= done && onAt + length < done + block)
                events.push_back (noteOff (60, onAt + length - done, 1));

            auto out = render (*synth, events, block);
            result.insert (result.end(), out.getReadPointer (0), out.getReadPointer (0) + block);
        }

        return result;
    }
};

TEST_F (ModulatorNoteTimingTest, ANoteStartedOrEndedWithinABlockFollowsTheSameCurveFromItsOwnSample)
{
    const Kind kinds[] = {
        { "SimpleEnvelope", { { SimpleEnvelope::Attack, 12.0f }, { SimpleEnvelope::Release, 20.0f } } },
        { "SimpleEnvelope", { { SimpleEnvelope::Attack, 12.0f }, { SimpleEnvelope::Release, 20.0f }, { SimpleEnvelope::LinearMode, 0.0f } } },
        { "AHDSR", { { AhdsrEnvelope::Attack, 10.0f }, { AhdsrEnvelope::Hold, 5.0f }, { AhdsrEnvelope::Decay, 20.0f },
                     { AhdsrEnvelope::Sustain, -12.0f }, { AhdsrEnvelope::Release, 25.0f } } },
        { "TableEnvelope", {} },
        { "FlexAHDSR", { { FlexAhdsrEnvelope::Attack, 10.0f }, { FlexAhdsrEnvelope::Decay, 20.0f }, { FlexAhdsrEnvelope::Release, 30.0f },
                        { FlexAhdsrEnvelope::AttackCurve, 0.2f } } },
        { "LFO", { { LfoModulator::Frequency, 9.0f }, { LfoModulator::WaveFormType, (float) LfoModulator::Saw },
                   { LfoModulator::FadeIn, 0.0f }, { LfoModulator::SmoothingTime, 0.0f }, { LfoModulator::Legato, 0.0f } }, 8 },
    };

    constexpr int lead = 4096, length = 2400, total = 13312;

    for (const auto& kind : kinds)
    {
        for (int block : { 512, 64 })
        {
            // The notes come after a lead-in of silence, so that what a module does from its
            // preparation on (an intensity ramp) is over when they start.
            const auto reference = play (kind, block, lead, length, total);
            ASSERT_FALSE (reference.empty()) << kind.type;
            ASSERT_GT (*std::max_element (reference.begin(), reference.end()), 0.2f) << kind.type;
            ASSERT_EQ (reference.back(), 0.0f) << kind.type << ": the release never ended";

            for (int onAt : { 96, 504, 1000 })
            {
                const auto shifted = play (kind, block, lead + onAt, length, total);

                for (int i = 0; i < lead + onAt; ++i)
                    ASSERT_EQ (shifted[(size_t) i], 0.0f) << kind.type << " block " << block << " on at " << onAt << " sample " << i;

                float worst = 0.0f;
                int worstAt = -1;

                for (int k = lead + kind.settle; k + onAt < total; ++k)
                {
                    const float d = std::abs (shifted[(size_t) (k + onAt)] - reference[(size_t) k]);

                    if (d > worst)
                    {
                        worst = d;
                        worstAt = k;
                    }
                }

                EXPECT_LT (worst, 1.0e-4f) << kind.type << " block " << block << " on at " << onAt
                                           << ": differs most " << worstAt - lead << " samples after the note-on";
            }
        }
    }
}

TEST_F (ModulatorNoteTimingTest, APercussiveTableEnvelopeEndsAHeldNoteAndFreesItsVoice)
{
    const Kind kind { "TableEnvelope", { { TableEnvelope::Attack, 20.0f }, { TableEnvelope::Release, 10.0f } } };
    auto synth = makeSynth (kind, 512);
    ASSERT_NE (synth, nullptr);

    auto* envelope = dynamic_cast<TableEnvelope*> (synth->getGainChain()->getChildProcessor (0));
    ASSERT_NE (envelope, nullptr);

    // An attack that falls to silence: the note ends by itself while its key is held.
    const Table::GraphPoint percussive[] = { { 0.0f, 1.0f, 0.5f }, { 1.0f, 0.0f, 0.5f } };
    envelope->getTable (0)->setGraphPoints (percussive, 2, juce::dontSendNotification);

    auto first = render (*synth, { noteOn (60, 0, 1) });
    EXPECT_GT (first.getSample (0, 8), 0.9f);

    // 20 ms of attack and 10 ms of release at 48 kHz are done within four blocks.
    for (int b = 0; b < 4; ++b)
        render (*synth);

    int active = 0;

    for (int i = 0; i < synth->getNumVoices(); ++i)
        active += synth->getVoiceAt (i)->isActive() ? 1 : 0;

    EXPECT_EQ (active, 0) << "the held note's voice should have ended after its attack";
    EXPECT_EQ (render (*synth).getMagnitude (0, 0, 512), 0.0f);
}

} // namespace kobu::test
