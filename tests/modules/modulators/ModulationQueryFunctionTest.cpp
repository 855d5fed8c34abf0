/*
 * Checks how a modulator's attributes are tied to its internal modulation chains, and how the
 * object that expresses this tie edits the chain. The first test asks modulators of several types
 * for the query function of an attribute and turns its dynamic type into a chain index to compare
 * with a table. The second takes the query function of an envelope's sustain level and drags it,
 * reading the result back from a modulator placed in that chain. A drag takes two calls: one with
 * true to begin, then one with false and the offset.
 */
#include "ModulatorTestHelpers.h"

namespace kobu::test
{

namespace
{
    /** The internal chain a query function reads (-1: none, -2: another kind). */
    int chainOf (const ModulationDisplayValue::QueryFunction* f)
    {
        if (f == nullptr)
            return -1;

        // The chain index is a template argument, so each index is a type of its own and only a
        // cast can recover it. A query function for an index above 5 would come out as -2 until a
        // line is added here.
        if (dynamic_cast<const ModulatorChain::GetModulationOutput<0>*> (f) != nullptr) return 0;
        if (dynamic_cast<const ModulatorChain::GetModulationOutput<1>*> (f) != nullptr) return 1;
        if (dynamic_cast<const ModulatorChain::GetModulationOutput<2>*> (f) != nullptr) return 2;
        if (dynamic_cast<const ModulatorChain::GetModulationOutput<3>*> (f) != nullptr) return 3;
        if (dynamic_cast<const ModulatorChain::GetModulationOutput<4>*> (f) != nullptr) return 4;
        if (dynamic_cast<const ModulatorChain::GetModulationOutput<5>*> (f) != nullptr) return 5;

        return -2;
    }
} // namespace

using ModulationQueryFunctionTest = ModulatorUnitTest;

TEST_F (ModulationQueryFunctionTest, EachModulatedAttributeNamesItsChain)
{
    struct Case { const char* type; int attribute; int chain; };

    // Indices count within one type: Attack is chain 0 of an AHDSR, while Release is 4 there but 1
    // in a TableEnvelope. A -1 row expects a null query function.
    const Case cases[] = {
        { "AHDSR", AhdsrEnvelope::Attack, 0 },          { "AHDSR", AhdsrEnvelope::AttackLevel, 1 },
        { "AHDSR", AhdsrEnvelope::Decay, 2 },           { "AHDSR", AhdsrEnvelope::Sustain, 3 },
        { "AHDSR", AhdsrEnvelope::Release, 4 },         { "AHDSR", AhdsrEnvelope::Hold, -1 },
        { "AHDSR", AhdsrEnvelope::AttackCurve, -1 },    { "AHDSR", EnvelopeModulator::Monophonic, -1 },
        { "SimpleEnvelope", SimpleEnvelope::Attack, 0 }, { "SimpleEnvelope", SimpleEnvelope::Release, -1 },
        { "TableEnvelope", TableEnvelope::Attack, 0 },  { "TableEnvelope", TableEnvelope::Release, 1 },
        { "LFO", LfoModulator::Frequency, 1 },          { "LFO", LfoModulator::FadeIn, -1 },
        { "Velocity", VelocityModulator::Inverted, -1 }, { "FlexAHDSR", FlexAhdsrEnvelope::Attack, -1 },
        { "MidiController", ControlModulator::SmoothTime, -1 },
    };

    for (const auto& c : cases)
    {
        std::unique_ptr<Modulator> m (build<Modulator> (c.type));
        ASSERT_NE (m, nullptr) << c.type;

        const auto f = m->getModulationQueryFunction (c.attribute);
        EXPECT_EQ (chainOf (f.get()), c.chain) << c.type << " " << c.attribute;

        // A new object on every call, holding only the caller's reference.
        if (f != nullptr)
        {
            // f is still held here, so the second object cannot reuse its address and the
            // comparison of pointers is meaningful.
            const auto again = m->getModulationQueryFunction (c.attribute);
            EXPECT_NE (again.get(), f.get());
            EXPECT_EQ (f->getReferenceCount(), 1);

            // The index in the query function's type must also be the chain's child index in the
            // modulator.
            auto* chain = dynamic_cast<ModulatorChain*> (m->getChildProcessor (c.chain));
            ASSERT_NE (chain, nullptr) << c.type;
        }
    }
}

TEST_F (ModulationQueryFunctionTest, ADragMovesTheIntensitiesOfTheChain)
{
    AhdsrEnvelope envelope (&mc, "AHDSR", 4, Modulation::Gain);
    auto* sustainChain = dynamic_cast<ModulatorChain*> (envelope.getChildProcessor (AhdsrEnvelope::SustainLevelChain));
    ASSERT_NE (sustainChain, nullptr);

    auto* m = new TestVoiceStart (&mc, "Start");
    sustainChain->getHandler()->add (m, nullptr);
    m->setIntensity (0.5f);

    const auto f = envelope.getModulationQueryFunction (AhdsrEnvelope::Sustain);
    ASSERT_NE (f, nullptr);

    // From 0.5 the drag moves by a third of its offset, within 0 ... 1, or -1 ... 1 for a
    // bipolar modulator.
    struct Case { float offset; bool bipolar; float intensity; };
    // With the factor 0.333, an offset of 3 gives 0.5 + 0.999 = 1.499, limited to 1, and -3 gives
    // -0.499, limited to 0 unless bipolar. The bipolar -6 gives -1.498, limited to -1.
    const Case cases[] = { { 3.0f, false, 1.0f }, { -3.0f, false, 0.0f }, { 0.3f, false, 0.5f + 0.3f * 0.333f },
                           { -3.0f, true, 0.5f - 3.0f * 0.333f }, { -6.0f, true, -1.0f } };

    for (const auto& c : cases)
    {
        m->setBipolar (c.bipolar);
        // Reset before the drag begins, since the previous case left its own result behind and the
        // expected values all count from 0.5.
        m->setIntensity (0.5f);
        EXPECT_TRUE (f->dragModulationIntensities (&envelope, true, 0.0f));
        f->dragModulationIntensities (&envelope, false, c.offset);
        EXPECT_NEAR (m->getIntensity(), c.intensity, 1.0e-5f) << c.offset << (c.bipolar ? " bipolar" : "");
    }

    // The last case left the modulator bipolar.
    m->setBipolar (false);

    // The shorter names do the same.
    m->setIntensity (0.5f);
    EXPECT_TRUE (f->applyIntensityDrag (&envelope, true, 0.0f));
    f->applyIntensityDrag (&envelope, false, 0.3f);
    EXPECT_NEAR (m->getIntensity(), 0.5f + 0.3f * 0.333f, 1.0e-5f);
    EXPECT_TRUE (f->getDisplayValue (&envelope, { 0.0, 1.0 }, 0.25).modulationActive);

    // A bypassed chain is not dragged.
    sustainChain->setBypassed (true, dispatch::dontDispatch);
    m->setIntensity (0.5f);
    // Both the beginning and the move report false, and the intensity must stay exactly 0.5, so no
    // tolerance is used.
    EXPECT_FALSE (f->dragModulationIntensities (&envelope, true, 0.0f));
    EXPECT_FALSE (f->applyIntensityDrag (&envelope, false, 3.0f));
    EXPECT_EQ (m->getIntensity(), 0.5f);
}

} // namespace kobu::test
