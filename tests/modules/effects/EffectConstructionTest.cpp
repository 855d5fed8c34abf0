/*
 * Builds effects by their type names and compares what they report with hand-written tables. The
 * large table gives each type's attributes, chains and editor states, and it serves twice: as the
 * expectation for a fresh effect and as the list of types for the store and restore round trip.
 * The tests after these use tables of their own or look at single modules. No test here calls
 * prepareToPlay or renders a block, so what is checked is the state after construction, after
 * setAttribute or after a restore.
 */
#include "EffectModuleTestHelpers.h"

#include "modules/effects/AnalyserEffect.h"
#include "modules/effects/CurveEq.h"
#include "modules/effects/DelayEffect.h"
#include "modules/effects/EmptyFX.h"
#include "modules/effects/GainEffect.h"
#include "modules/effects/HarmonicFilter.h"
#include "modules/effects/MidiMetronome.h"
#include "modules/effects/PolyFilterEffect.h"
#include "modules/effects/SaturatorEffect.h"
#include "modules/effects/PolyshapeFX.h"
#include "modules/effects/ShapeFX.h"
#include "modules/effects/PhaseFX.h"
#include "modules/effects/StereoEffect.h"
#include "networks/hosts/HardcodedNetworkEffects.h"
#include "scripting/processors/ScriptEffects.h"
#include "scripting/processors/SnippetDocument.h"

namespace kobu::test
{

namespace constructionTable
{
    // Used in two ways: in a construction row its position in the list is the attribute index, so
    // order counts; in the chain text cases it is a setting looked up by id, and order is free.
    struct Attribute
    {
        const char* id;
        float value;
    };

    // The position in the row's list is both the chain's index and its index among the effect's
    // child processors.
    struct ChainRow
    {
        const char* id;
        Modulation::Mode mode;
    };

    // The lists are compared index by index with the effect, so entries must stand in the effect's
    // own order. A row that leaves out the last member gets 0 there.
    struct ConstructionRow
    {
        const char* type;
        std::vector<Attribute> attributes;
        std::vector<ChainRow> chains;
        // Only the states the effect adds itself; those that every effect has are counted
        // separately and come before them.
        std::vector<const char*> editorStates;
        int numOtherChildren = 0;   // children besides the chains (the slot's held effect)
    };

    // The two hardcoded network hosts have the same nine chain ids and differ in the mode alone:
    // Combined for the master effect, Gain for the polyphonic one.
    std::vector<ChainRow> parameterChains (Modulation::Mode mode)
    {
        std::vector<ChainRow> rows;

        for (auto* id : { "P1 Modulation", "P2 Modulation", "P3 Modulation", "P4 Modulation", "P5 Modulation",
                          "P6 Modulation", "P7 Modulation", "P8 Modulation", "P9 Modulation" })
            rows.push_back ({ id, mode });

        return rows;
    }

    // Returns a new table by value on each call; the round trip test loops over such a temporary,
    // which the range-based for keeps alive until the loop ends.
    std::vector<ConstructionRow> constructionRows()
    {
        using M = Modulation::Mode;

        // The values are what getAttribute reads, not always what the module holds. The delay
        // times 6 and 5 are note value indexes, because TempoSync starts at 1, and the metronome's
        // volume of -12.0412 dB is its gain of 0.25: 20 * log10 (0.25).
        return {
            { "PolyphonicFilter",
              { { "Gain", 0 }, { "Frequency", 20000 }, { "Q", 1 }, { "Mode", 6 }, { "Quality", 256 }, { "BipolarIntensity", 0 } },
              { { "Frequency Modulation", M::Gain }, { "Gain Modulation", M::Gain }, { "Bipolar Freq Modulation", M::Offset }, { "Q Modulation", M::Gain } },
              { "FrequencyChainShown", "GainChainShown", "BipolarFreqChainShown" } },
            { "HarmonicFilter",
              { { "NumFilterBands", 1 }, { "QFactor", 12 }, { "Crossfade", 0.5f }, { "SemiToneTranspose", 0 } },
              { { "X-Fade Modulation", M::Gain } },
              { "XFadeChainShown" } },
            { "HarmonicFilterMono",
              { { "NumFilterBands", 1 }, { "QFactor", 12 }, { "Crossfade", 0.5f }, { "SemiToneTranspose", 0 } },
              { { "X-Fade Modulation", M::Gain } },
              { "XFadeChainShown" } },
            { "CurveEq", {}, {}, {} },
            { "StereoFX", { { "Pan", 100 }, { "Width", 100 } }, { { "Pan Modulation", M::Pan } }, { "PanChainShown" } },
            { "SimpleReverb",
              { { "RoomSize", 0.8f }, { "Damping", 0.6f }, { "WetLevel", 0.2f }, { "DryLevel", 0.8f }, { "Width", 0.8f }, { "FreezeMode", 0.1f } },
              {}, {} },
            { "SimpleGain",
              { { "Gain", 0 }, { "Delay", 0 }, { "Width", 100 }, { "Balance", 0 }, { "InvertPolarity", 0 } },
              { { "Gain Modulation", M::Gain }, { "Delay Modulation", M::Gain }, { "Width Modulation", M::Gain }, { "Pan Modulation", M::Pan } },
              { "GainChainShown", "DelayChainShown", "WidthChainShown", "BalanceChainShown" } },
            { "Convolution",
              { { "DryGain", -100 }, { "WetGain", 0 }, { "Latency", 0 }, { "ImpulseLength", 1 }, { "ProcessInput", 1 },
                { "UseBackgroundThread", 0 }, { "Predelay", 0 }, { "HiCut", 20000 }, { "Damping", 0 }, { "FFTType", 5 } },
              {}, {} },
            { "Delay",
              { { "DelayTimeLeft", 6 }, { "DelayTimeRight", 5 }, { "FeedbackLeft", 0.3f }, { "FeedbackRight", 0.3f },
                { "LowPassFreq", 20000 }, { "HiPassFreq", 40 }, { "Mix", 0.5f }, { "TempoSync", 1 } },
              {}, {} },
            { "Chorus", { { "Rate", 0.3f }, { "Width", 0.43f }, { "Feedback", 0.3f }, { "Delay", 1.0f } }, {}, {} },
            { "PhaseFX",
              { { "Frequency1", 400 }, { "Frequency2", 1600 }, { "Feedback", 0.7f }, { "Mix", 1.0f } },
              { { "Phase Modulation", M::Combined } },
              { "PhaseModulationChainShown" } },
            { "RouteFX", {}, {}, {} },
            { "SendFX", { { "Gain", -100 }, { "ChannelOffset", 0 }, { "SendIndex", 0 }, { "Smoothing", 1 } }, { { "Send Modulation", M::Gain } }, {} },
            { "Saturator",
              { { "Saturation", 0 }, { "WetAmount", 1 }, { "PreGain", 0 }, { "PostGain", 0 } },
              { { "Saturation Modulation", M::Gain } },
              { "SaturationChainShown" } },
            { "ScriptFX", {}, {}, { "contentShown", "onInitOpen", "prepareToPlayOpen", "processBlockOpen", "onControlOpen", "externalPopupShown" } },
            { "PolyScriptFX", {}, {}, { "contentShown", "onInitOpen", "onControlOpen", "externalPopupShown" } },
            { "SlotFX", {}, {}, {}, 1 },
            { "EmptyFX", {}, {}, {} },
            { "Dynamics",
              { { "GateEnabled", 0 }, { "GateThreshold", 0 }, { "GateAttack", 1 }, { "GateRelease", 100 }, { "GateReduction", 0 },
                { "CompressorEnabled", 0 }, { "CompressorThreshold", 0 }, { "CompressorRatio", 1 }, { "CompressorAttack", 10 },
                { "CompressorRelease", 100 }, { "CompressorReduction", 0 }, { "CompressorMakeup", 0 },
                { "LimiterEnabled", 0 }, { "LimiterThreshold", 0 }, { "LimiterAttack", 1 }, { "LimiterRelease", 10 },
                { "LimiterReduction", 0 }, { "LimiterMakeup", 0 } },
              {}, {} },
            { "Analyser", { { "PreviewType", 1 }, { "BufferSize", 8192 } }, {}, {} },
            { "ShapeFX",
              { { "BiasLeft", 0 }, { "BiasRight", 0 }, { "HighPass", 20 }, { "LowPass", 20000 }, { "Mode", 1 }, { "Oversampling", 1 },
                { "Gain", 0 }, { "Reduce", 0 }, { "Autogain", 1 }, { "LimitInput", 1 }, { "Drive", 0 }, { "Mix", 1 }, { "BypassFilters", 0 } },
              {}, {} },
            { "PolyshapeFX", { { "Drive", 0 }, { "Mode", 1 }, { "Oversampling", 0 }, { "Bias", 0 } }, { { "Drive Modulation", M::Gain } }, {} },
            { "Hardcoded Master FX", {}, parameterChains (M::Combined), {} },
            { "HardcodedPolyphonicFX", {}, parameterChains (M::Gain), {} },
            { "MidiMetronome", { { "Enabled", 0 }, { "Volume", -12.0412f }, { "NoiseAmount", 0.5f } }, {}, {} },
            { "NoiseGrainPlayer",
              { { "Position", 0 }, { "Mix", 1 }, { "WhiteNoise", 0 }, { "GrainSize", 6 } },
              { { "Table Index Modulation", M::Gain }, { "Table Index Bipolar", M::Offset } },
              {} },
        };
    }
} // namespace constructionTable

using namespace constructionTable;

// Walks the table and compares each new effect with its row by index, so ids, values and order are
// all checked at once.
TEST_F (BuiltInEffectTest, FreshEffectsHaveTheirAttributesChainsAndEditorStates)
{
    const auto rows = constructionRows();
    // Adding or removing a row means changing this number too, so a row can't get lost unnoticed.
    ASSERT_EQ (rows.size(), 26u);

    // EmptyFX adds no editor states of its own, so its count is the offset at which the states of
    // the other effects begin. With it, StereoFX must have PanChainShown at index baseEditorStates
    // + 0.
    const int baseEditorStates = create ("EmptyFX")->getNumEditorStates();

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.type);
        auto fx = create<EffectProcessor> (row.type);
        // A failed ASSERT leaves the whole test, not just this row, so the rows after it are not
        // run; the trace above names the type that stopped it.
        ASSERT_NE (fx, nullptr);

        // The loop below runs over the row's entries, so only this count notices an attribute that
        // the effect has and the row lacks.
        EXPECT_EQ (fx->getNumAttributes(), (int) row.attributes.size());

        for (int i = 0; i < (int) row.attributes.size(); ++i)
        {
            EXPECT_EQ (fx->getAttributeId (i).toString(), row.attributes[(size_t) i].id);
            EXPECT_NEAR (fx->getAttribute (i), row.attributes[(size_t) i].value, 1.0e-3f) << row.attributes[(size_t) i].id;
        }

        ASSERT_EQ (fx->getNumInternalChains(), (int) row.chains.size());
        // SlotFX is the row where the two counts differ: no chains plus one held effect makes one
        // child. PhaseFX has one chain and nothing else, so also one child.
        ASSERT_EQ (fx->getNumChildProcessors(), (int) row.chains.size() + row.numOtherChildren);

        for (int i = 0; i < (int) row.chains.size(); ++i)
        {
            // The chains must be the first children: any other processor at one of these indexes
            // makes the cast return null.
            auto* chain = dynamic_cast<ModulatorChain*> (fx->getChildProcessor (i));
            ASSERT_NE (chain, nullptr);
            EXPECT_EQ (chain->getId(), row.chains[(size_t) i].id);
            EXPECT_EQ (chain->getMode(), row.chains[(size_t) i].mode) << row.chains[(size_t) i].id;
            EXPECT_EQ (chain->getCachedParent(), fx.get());
        }

        EXPECT_TRUE (fx->getModulationChains().isFinalised());

        ASSERT_EQ (fx->getNumEditorStates(), baseEditorStates + (int) row.editorStates.size());

        for (int i = 0; i < (int) row.editorStates.size(); ++i)
            EXPECT_EQ (fx->getEditorStateId (baseEditorStates + i).toString(), row.editorStates[(size_t) i]);
    }
}

TEST_F (BuiltInEffectTest, DefaultValuesAreTheModulesOwnNotItsInitialValues)
{
    // Where a module names no defaults of its own it reports the module base's 1 for every
    // attribute, whatever its initial values are.
    struct Case
    {
        const char* type;
        int index;
        float expected;
    };

    // Several cases differ from the initial values in the construction table: the Dynamics
    // GateThreshold starts at 0 but defaults to -100, and the convolution's FFTType starts at 5
    // but defaults to 0. Chorus 7 and Convolution 10 lie past the last attribute (3 and 9) and
    // still report the base's 1.
    const Case cases[] = {
        { "Chorus", 0, 1.0f }, { "Chorus", 1, 1.0f }, { "Chorus", 2, 1.0f }, { "Chorus", 3, 1.0f }, { "Chorus", 7, 1.0f },
        { "PhaseFX", 0, 1.0f }, { "PhaseFX", 1, 1.0f }, { "PhaseFX", 2, 1.0f }, { "PhaseFX", 3, 1.0f },
        { "SimpleReverb", 0, 1.0f }, { "SimpleReverb", 5, 1.0f },
        { "Analyser", 0, 1.0f }, { "Analyser", 1, 1.0f },
        // Modules with defaults of their own.
        { "Dynamics", 1, -100.0f }, { "Dynamics", 3, 40.0f }, { "Dynamics", 16, 0.0f },
        { "PolyshapeFX", 0, 1.0f }, { "PolyshapeFX", 2, 0.0f },
        { "Convolution", 0, -100.0f }, { "Convolution", 9, 0.0f }, { "Convolution", 10, 1.0f },
    };

    for (const auto& c : cases)
    {
        auto fx = create (c.type);
        EXPECT_EQ (fx->getDefaultValue (c.index), c.expected) << c.type << " " << c.index;
    }
}

// Changes every attribute of one effect, stores it, restores the tree into a second one and
// compares the two. A third, untouched effect gives the expectation for what the tree does not
// hold.
TEST_F (BuiltInEffectTest, EveryTypeRestoresItsAttributesFromItsStoredTree)
{
    for (const auto& row : constructionRows())
    {
        SCOPED_TRACE (row.type);
        auto original = create (row.type, "Original");

        // A changed value for every attribute that keeps it inside what the effect accepts.
        for (int i = 0; i < original->getNumAttributes(); ++i)
        {
            const auto id = original->getAttributeId (i).toString();
            // The step grows with the index, so attributes with equal initial values are asked for
            // different ones and a mix-up in the restore shows. For the Saturator, 0, 1, 0, 0
            // becomes 0.25, 1.5, 0.75, 1.0.
            float value = original->getAttribute (i) + (float) (i + 1) * 0.25f;

            // A plain step would not do for these. Quality would become 256 + 5 * 0.25 = 257.25,
            // and the filter test below shows that a value it does not accept reads as 256, the
            // initial value, which would prove nothing. Switches are flipped instead, since
            // TempoSync counts as on for exactly 1 only.
            if (id == "Quality")                value = 512.0f;
            else if (id == "NumFilterBands")    value = 3.0f;
            else if (id == "BufferSize")        value = 4096.0f;
            else if (id.endsWith ("Enabled") || id == "TempoSync" || id.endsWith ("Makeup")
                     || id == "InvertPolarity" || id == "Smoothing")
                value = original->getAttribute (i) > 0.5f ? 0.0f : 1.0f;

            // The loop goes in index order, so the delay gets its times while sync is still on and
            // takes them as note value indexes (6.25 is truncated to 6). TempoSync comes last and
            // is switched off, after which the times read in milliseconds, the unit in which both
            // effects are compared.
            original->setAttribute (i, value, dispatch::dontDispatch);
        }

        const auto state = original->storeAsValueTree();
        EXPECT_EQ (state.getProperty ("Type").toString(), row.type);

        auto restored = create (row.type, "Restored");
        const auto fresh = create (row.type, "Fresh");
        restored->restoreFromValueTree (state);

        for (int i = 0; i < original->getNumAttributes(); ++i)
        {
            // The polyphonic shaper's bias is no part of its state: a restored one has none.
            const auto id = original->getAttributeId (i).toString();
            // The bias is asked for 0 + 4 * 0.25 = 1 on the original, but the restored effect must
            // read the 0 of the fresh one.
            const bool stored = ! (juce::String (row.type) == "PolyshapeFX" && id == "Bias");
            EXPECT_NEAR (restored->getAttribute (i), (stored ? original : fresh)->getAttribute (i), 1.0e-3f) << id;
        }
    }
}

TEST_F (BuiltInEffectTest, ChainsGetTheOptionsTheirEffectsAskFor)
{
    struct Case
    {
        const char* type;
        int chain;
        // The flags stand in the order of the comparisons below. includeMonophonicValues has no
        // column because it is expected to be true in every case.
        bool expand, alwaysCopy, clip, alwaysCompute;
    };

    // The chain index is not always 0: the noise player's is its bipolar chain and the master
    // host's 8 is the last of its nine, so options of later chains are covered too.
    const Case cases[] = {
        { "SimpleGain", 0, false, false, false, false },
        { "StereoFX", 0, true, true, false, false },
        { "PhaseFX", 0, true, true, true, false },
        { "Saturator", 0, true, true, false, false },
        { "PolyshapeFX", 0, true, false, false, false },
        { "NoiseGrainPlayer", 1, false, false, false, false },
        { "Hardcoded Master FX", 8, false, true, true, true },
        { "HardcodedPolyphonicFX", 0, false, true, true, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.type);
        auto fx = create<EffectProcessor> (c.type);
        ASSERT_NE (fx, nullptr);

        const auto& r = fx->getModulationChains()[c.chain];
        EXPECT_EQ (r.expandToAudioRate, c.expand);
        EXPECT_TRUE (r.includeMonophonicValues);
        EXPECT_EQ (r.alwaysCopyMonophonicValues, c.alwaysCopy);
        EXPECT_EQ (r.clipToUnitRange, c.clip);
        EXPECT_EQ (r.alwaysCompute, c.alwaysCompute);
    }
}

TEST_F (BuiltInEffectTest, ChainTextsFollowTheirEffectsAttributes)
{
    struct Case
    {
        const char* type;
        int chain;
        // Applied before the text is read; where the list is empty, the converter works with the
        // initial values of the construction table.
        std::vector<Attribute> settings;
        float value;
        const char* expected;
    };

    // The texts combine the modulation value with the effect's setting. A delay of 100 ms at 0.5
    // gives 50 ms, and a width of 200% at 0.5 lies halfway from 100% and gives 150%. The bipolar
    // frequency of 520 Hz is halfway between 20 and 1020 Hz, and the phaser's 1.0 kHz halfway
    // between its initial 400 and 1600 Hz.
    const Case cases[] = {
        { "SimpleGain", 0, { { "Gain", -6.0f } }, 1.0f, "-6.0 dB" },
        { "SimpleGain", 0, { { "Gain", -100.0f } }, 1.0f, "-100.0 dB" },
        { "SimpleGain", 1, { { "Delay", 100.0f } }, 0.5f, "50 ms" },
        { "SimpleGain", 2, { { "Width", 200.0f } }, 0.5f, "150%" },
        { "SimpleGain", 3, { { "Balance", 50.0f } }, -1.0f, "50 L" },
        { "SimpleGain", 3, { { "Balance", 50.0f } }, 0.0f, "C" },
        { "PolyphonicFilter", 0, {}, 1.0f, "20.0 kHz" },
        { "PolyphonicFilter", 2, { { "Frequency", 1020.0f } }, 0.5f, "520 Hz" },
        { "PolyphonicFilter", 1, { { "Gain", 12.0f } }, 1.0f, "12.0 dB" },
        { "PolyphonicFilter", 3, {}, 0.5f, "50%" },
        { "StereoFX", 0, {}, 0.5f, "50 R" },
        { "PhaseFX", 0, {}, 0.5f, "1.0 kHz" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.type) + " " + juce::String (c.chain) + " " + c.expected);
        auto fx = create<EffectProcessor> (c.type);

        for (const auto& s : c.settings)
            fx->setAttribute (fx->getAttributeIndex (s.id), s.value, dispatch::dontDispatch);

        auto* chain = fx->getModulationChains().getChain (c.chain);
        ASSERT_NE (chain, nullptr);
        const auto& converter = chain->getTextConverter();
        ASSERT_TRUE (converter);
        EXPECT_EQ (converter (c.value), c.expected);
    }

    // A converter outlives its effect and then shows a percentage.
    auto gain = create<GainEffect> ("SimpleGain");
    gain->setAttribute (GainEffect::Delay, 100.0f, dispatch::dontDispatch);
    auto* delayChain = gain->getModulationChains().getChain (GainEffect::DelayChain);
    ASSERT_NE (delayChain, nullptr);
    // A copy, because the chain belongs to the effect: a reference into it would dangle after the
    // reset below, and delayChain must not be used from then on either.
    const ModulatorChain::TextConverter converter (delayChain->getTextConverter());
    ASSERT_TRUE (converter);
    EXPECT_EQ (converter (0.5f), "50 ms");

    gain.reset();
    // The same 0.5 now has no delay time to scale, so only the unit changes; the two fifties are a
    // coincidence of the 100 ms set above.
    EXPECT_EQ (converter (0.5f), "50%");
}

TEST_F (BuiltInEffectTest, EqualiserAndAnalyserSetUpTheirDisplayBuffers)
{
    auto eq = create<CurveEq> ("CurveEq");
    ASSERT_NE (eq, nullptr);
    EXPECT_EQ (eq->getNumAttributes(), 0);
    EXPECT_EQ (eq->getMatrix().getNumAllowedConnections(), -1);
    ASSERT_NE (eq->getFFTBuffer(), nullptr);
    ASSERT_NE (eq->getFFTBuffer()->getPropertyObject(), nullptr);
    EXPECT_EQ (eq->getFFTBuffer()->getPropertyObject()->getClassIndex(), 3001);

    // Six band parameter names, each documented.
    std::unique_ptr<ProcessorDocumentation> doc (eq->createDocumentation());
    // The equaliser documents six names although it has no attributes of its own, as checked
    // above. The assertion guards the indexing that follows.
    ASSERT_EQ (doc->attributes.size(), 6);
    EXPECT_EQ (doc->attributes[1].id.toString(), "Freq");
    EXPECT_EQ (doc->attributes[1].description, "The frequency in Hz.");
    EXPECT_EQ (doc->attributes[5].id.toString(), "BandOffset");

    auto analyser = create<AnalyserEffect> ("Analyser");
    ASSERT_NE (analyser->getAnalyserBuffer(), nullptr);
    EXPECT_EQ (analyser->getAnalyserBuffer()->getNumChannels(), 2);
    EXPECT_EQ (analyser->getAnalyserBuffer()->getRingBufferSize(), 8192);

    analyser->setAttribute (AnalyserEffect::BufferSize, 2048.0f, dispatch::dontDispatch);
    // The attribute resizes the ring buffer at once, without a prepareToPlay in between.
    EXPECT_EQ (analyser->getAnalyserBuffer()->getRingBufferSize(), 2048);

    std::unique_ptr<ProcessorDocumentation> analyserDoc (analyser->createDocumentation());
    EXPECT_EQ (analyserDoc->attributes[0].description, "The index of the visualisation type.");
}

TEST_F (BuiltInEffectTest, DelayRestoresItsTimesInTheUnitTheyWereStoredIn)
{
    auto delay = create<DelayEffect> ("Delay");

    // Times in milliseconds, stored with tempo sync off: the restore must not take them for
    // tempo indexes because the fresh effect starts with tempo sync on.
    delay->setAttribute (DelayEffect::TempoSync, 0.0f, dispatch::dontDispatch);
    // Sync must be off before this: while it is on, 450 would lie beyond the table of note values
    // and be remapped to an index.
    delay->setAttribute (DelayEffect::DelayTimeLeft, 450.0f, dispatch::dontDispatch);
    delay->setAttribute (DelayEffect::DelayTimeRight, 125.0f, dispatch::dontDispatch);

    auto restored = create<DelayEffect> ("Delay");
    // TempoSync is the last attribute in index order, and the tree holds them in that order. A
    // restore that simply applied them one after the other would still be synced when it reached
    // the times.
    restored->restoreFromValueTree (delay->storeAsValueTree());

    EXPECT_EQ (restored->getAttribute (DelayEffect::TempoSync), 0.0f);
    EXPECT_EQ (restored->getAttribute (DelayEffect::DelayTimeLeft), 450.0f);
    EXPECT_EQ (restored->getAttribute (DelayEffect::DelayTimeRight), 125.0f);

    // Switching sync on again shows the tempo indexes that were kept.
    restored->setAttribute (DelayEffect::TempoSync, 1.0f, dispatch::dontDispatch);
    // 6 is the left index that a new delay starts with; the 450 ms restored above have not
    // replaced it.
    EXPECT_EQ (restored->getAttribute (DelayEffect::DelayTimeLeft), 6.0f);
}

TEST_F (BuiltInEffectTest, FiltersKeepValidSettingsOnly)
{
    auto filter = create<PolyFilterEffect> ("PolyphonicFilter");
    filter->setAttribute (PolyFilterEffect::Quality, 100.0f, dispatch::dontDispatch);
    // This is why the round trip test above asks for 512 rather than a value near the initial one.
    EXPECT_EQ (filter->getAttribute (PolyFilterEffect::Quality), 256.0f);
    filter->setAttribute (PolyFilterEffect::Quality, 512.0f, dispatch::dontDispatch);
    EXPECT_EQ (filter->getAttribute (PolyFilterEffect::Quality), 512.0f);
    EXPECT_EQ (filter->getFilterData (0)->getNumFilters(), 1);

    auto harmonic = create<HarmonicFilter> ("HarmonicFilter");

    for (int i = 0; i < BaseHarmonicFilter::numSliderPacks; ++i)
    {
        auto* pack = harmonic->getSliderPack (i);
        ASSERT_NE (pack, nullptr);
        EXPECT_EQ (pack->getNumSliders(), 1);
        EXPECT_EQ (pack->getRange(), juce::Range<double> (-24.0, 24.0));
    }

    // The band count follows the attribute (1, 2, 4, 8, 16 bands for 1 to 5); beyond, no bands.
    harmonic->setAttribute (HarmonicFilter::NumFilterBands, 3.0f, dispatch::dontDispatch);
    // 3 stands for four bands, and the slider packs, which had one slider each for the initial
    // value of 1, grow with them.
    EXPECT_EQ (harmonic->getSliderPack (2)->getNumSliders(), 4);
    harmonic->setAttribute (HarmonicFilter::NumFilterBands, 9.0f, dispatch::dontDispatch);
    EXPECT_EQ (harmonic->getAttribute (HarmonicFilter::NumFilterBands), 9.0f);
    EXPECT_EQ (harmonic->getNumBands(), 0);
    // The packs keep the four sliders from the last valid value instead of shrinking to none,
    // while the attribute itself reads the 9 it was given.
    EXPECT_EQ (harmonic->getSliderPack (0)->getNumSliders(), 4);

    // With 0 voices given to both the owner and the factory, the filter must still be built, just
    // without voice banks. The owner is declared first so that it outlives the factory and the
    // filter.
    TestEffectOwner voiceless (&mc, "NoVoices", 0);
    EffectProcessorChainFactoryType factory (0, &voiceless);
    std::unique_ptr<HarmonicFilter> noBanks (dynamic_cast<HarmonicFilter*> (factory.createProcessor (1, "H")));
    ASSERT_NE (noBanks, nullptr);
    EXPECT_EQ (noBanks->getNumVoiceBanks(), 0);
}

TEST_F (BuiltInEffectTest, ShapersNameTheirSlots)
{
    auto shape = create<ShapeFX> ("ShapeFX");
    EXPECT_EQ (shape->getShaperName (6), "Saturate");
    EXPECT_EQ (shape->getShaperName (32), "Curve");

    // 33 is unused here, but the polyphonic shaper below has a curve in that slot and accordingly
    // two tables instead of one. The names are compared letter by letter, spelling included.
    for (int slot : { 0, 9, 20, 31, 33 })
        EXPECT_EQ (shape->getShaperName (slot), "unused") << slot;

    EXPECT_EQ (shape->getNumDataObjects (brel::ExternalData::DataType::Table), 1);
    EXPECT_EQ (shape->getDefaultValue (ShapeFX::HighPass), 20.0f);
    EXPECT_EQ (shape->getDefaultValue (ShapeFX::Autogain), 1.0f);
    EXPECT_EQ (shape->getDefaultValue (ShapeFX::Drive), 0.0f);

    auto poly = create<PolyshapeFX> ("PolyshapeFX");
    EXPECT_EQ (poly->getShaperName (33), "Asymetrical Curve");
    EXPECT_EQ (poly->getShaperName (9), "TanCos");
    EXPECT_EQ (poly->getShaperName (3), "unused");
    EXPECT_EQ (poly->getNumDataObjects (brel::ExternalData::DataType::Table), 2);
}

TEST_F (BuiltInEffectTest, SaturationChainTakesTimeVariantModulatorsOnly)
{
    auto saturator = create<SaturatorEffect> ("Saturator");
    auto* factory = saturator->getSaturationChain()->getFactoryType();

    // -1 means that this chain's factory does not offer the type; for the LFO any index will do,
    // so the order of the types may change.
    EXPECT_EQ (factory->getProcessorTypeIndex ("SimpleEnvelope"), -1);
    EXPECT_EQ (factory->getProcessorTypeIndex ("Velocity"), -1);
    EXPECT_GE (factory->getProcessorTypeIndex ("LFO"), 0);

    saturator->setAttribute (SaturatorEffect::WetAmount, 0.25f, dispatch::dontDispatch);
    // The dry amount has no attribute of its own but follows the wet one: 1 - 0.25 = 0.75.
    EXPECT_FLOAT_EQ (saturator->getDryAmount(), 0.75f);
}

TEST_F (BuiltInEffectTest, MetronomeVolumeIsAGainReadInDecibels)
{
    auto metronome = create<MidiMetronome> ("MidiMetronome");
    // The same initial volume that the construction table lists as -12.0412 dB. Below, -6 dB
    // becomes 10^(-6 / 20) = 0.501187 and reads back as -6.
    EXPECT_FLOAT_EQ (metronome->getVolumeGain(), 0.25f);

    metronome->setAttribute (MidiMetronome::Volume, -6.0f, dispatch::dontDispatch);
    EXPECT_NEAR (metronome->getVolumeGain(), 0.501187f, 1.0e-5f);
    EXPECT_NEAR (metronome->getAttribute (MidiMetronome::Volume), -6.0f, 1.0e-4f);
}

TEST_F (BuiltInEffectTest, ScriptEffectsHaveTheirCallbackDocuments)
{
    auto script = create<JavascriptMasterEffect> ("ScriptFX");
    ASSERT_EQ (script->getNumSnippets(), 4);

    const char* callbacks[] = { "onInit", "prepareToPlay", "processBlock", "onControl" };

    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (script->getSnippet (i)->getCallbackName().toString(), callbacks[i]);

    EXPECT_EQ (script->getSnippet ("onControl")->getParameterNames().joinIntoString (" "), "number value");
    EXPECT_EQ (script->getSnippet ("prepareToPlay")->getNumArgs(), 2);
    EXPECT_EQ (script->getSnippet ("onInit")->getAllContent(), " ") << "the template of onInit";
    EXPECT_TRUE (script->getSnippet ("processBlock")->getAllContent().startsWith ("function processBlock(channels)"));

    ASSERT_EQ (script->getChannelBuffers().size(), 16);

    // There is one buffer for each of the 16 channels that the matrix allows, and all of them are
    // empty, as this test has not prepared the effect.
    for (auto* b : script->getChannelBuffers())
        EXPECT_EQ (b->size(), 0);

    EXPECT_EQ (script->getMatrix().getNumAllowedConnections(), 16);
    EXPECT_NE (script->getScriptingContent(), nullptr);

    auto poly = create<JavascriptPolyphonicEffect> ("PolyScriptFX");
    ASSERT_EQ (poly->getNumSnippets(), 2);
    // The polyphonic effect's onControl takes no arguments, unlike the master effect's, which is
    // declared with number and value.
    EXPECT_EQ (poly->getSnippet ("onControl")->getNumArgs(), 0);
}

TEST_F (BuiltInEffectTest, NetworkHostsRenderTheirRoutedChannels)
{
    auto master = create<HardcodedMasterFX> ("Hardcoded Master FX");
    EXPECT_EQ (master->getMatrix().getNumAllowedConnections(), 16);
    // The same nine as the parameter chains in the construction table.
    EXPECT_EQ (master->getRuntimeTargetSource().getNumChains(), 9);
    EXPECT_EQ (master->getRenderedChannels(), (juce::Array<int> { 0, 1 }));
    EXPECT_FALSE (master->channelCountMatches());
    EXPECT_EQ (master->getCurrentEffectId(), "No network");

    auto poly = create<HardcodedPolyphonicFX> ("HardcodedPolyphonicFX");
    EXPECT_EQ (poly->getMatrix().getNumAllowedConnections(), 16);
    EXPECT_EQ (poly->getMatrix().getConnectionForSourceChannel (0), 0);
    EXPECT_EQ (poly->getMatrix().getConnectionForSourceChannel (1), 1);
    // The cast selects the VoiceResetter base within the host, whose address may differ from that
    // of the host itself, so the two pointers are compared as the same type.
    EXPECT_EQ (poly->getVoiceResetter(), static_cast<brel::Types::VoiceResetter*> (poly.get()));
    EXPECT_TRUE (poly->isPolyphonicHost());

    // The polyphonic host keeps its own routing in its stored tree.
    poly->getMatrix().removeConnection (1, 1);
    // A new host connects channel 1 to 1, as checked above, so the missing connection can only
    // come from the stored tree. Its rendered channels then shrink from 0 and 1 to 0 alone.
    auto restored = create<HardcodedPolyphonicFX> ("HardcodedPolyphonicFX");
    restored->restoreFromValueTree (poly->storeAsValueTree());
    EXPECT_EQ (restored->getMatrix().getConnectionForSourceChannel (1), -1);
    EXPECT_EQ (restored->getRenderedChannels(), (juce::Array<int> { 0 }));
}

} // namespace kobu::test
