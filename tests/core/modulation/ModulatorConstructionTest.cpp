// What a freshly built modulator of each type consists of: attributes and their values, owned
// tables and slider packs with their texts, internal chains with their names and factories,
// editor states and the modes the built modulators get.

#include "ModulationTestHelpers.h"

#include "modules/modulators/Envelopes.h"
#include "modules/modulators/GlobalModulators.h"
#include "modules/modulators/HostedModulators.h"
#include "modules/modulators/TimeVariantModulators.h"
#include "modules/modulators/VoiceStartModulators.h"

#include <stdexcept>

namespace kobu::test
{

namespace
{
    /** Builds a modulator by type through a chain factory of the mode. */
    struct Builder
    {
        // The owner and the factory get the same 8 voices. The mode goes to the factory alone, so
        // two builders that differ only in mode show what the mode changes in the modulators they
        // build.
        Builder (MainController& mc, Modulation::Mode mode = Modulation::Gain)
            : owner (&mc, "Owner", 8),
              factory (8, mode, &owner)
        {
        }

        // Throws instead of returning null, so a test may dereference the result without a check
        // of its own. A type name the factory does not know and a T that does not match the built
        // class both end in the exception.
        template <typename T = Processor>
        std::unique_ptr<T> build (const char* type)
        {
            // An unknown type gives index -1, for which the factory creates nothing; the cast of
            // that null pointer stays null and leads to the throw below.
            const int index = factory.getProcessorTypeIndex (type);
            std::unique_ptr<Processor> p (factory.createProcessor (index, type));
            auto* typed = dynamic_cast<T*> (p.get());

            if (typed == nullptr)
                throw std::runtime_error (std::string ("cannot build ") + type);

            // Ownership moves only after the cast has succeeded. Until here p still holds the
            // processor, so the throw above destroys it instead of leaking it.
            p.release();
            return std::unique_ptr<T> (typed);
        }

        // Declared before the factory, which is handed a pointer to it: members are constructed in
        // declaration order and destroyed in reverse, so the owner outlives the factory.
        TestChainOwner owner;
        ModulatorChainFactoryType factory;
    };

    /** The attribute ids and values of a module, in index order. */
    std::vector<std::pair<std::string, float>> attributesOf (const Processor& p)
    {
        std::vector<std::pair<std::string, float>> result;

        // The reported count sets the limit, so values a module answers beyond it, such as the
        // sliders of ArrayModulator, do not show up in the result.
        for (int i = 0; i < p.getNumAttributes(); ++i)
            result.emplace_back (p.getAttributeId (i).toString().toStdString(), p.getAttribute (i));

        return result;
    }

    using Attributes = std::vector<std::pair<std::string, float>>;
} // namespace

// Compares complete lists, so a renamed, reordered, added or dropped attribute fails just like a
// changed value. The comparison of the floats is exact: the AHDSR levels match only because 0 dB
// becomes gain 1 and reads back as 0 without rounding.
TEST_F (ModulationTest, FreshModulatorsHaveTheirAttributes)
{
    Builder b (mc);

    // An empty list means that the module reports no attributes. In the envelope types Monophonic
    // and Retrigger come first, so attributes of their own start at index 2: for the AHDSR, Attack
    // is 2, AttackLevel 3 and EcoMode 10.
    const std::vector<std::pair<const char*, Attributes>> cases =
    {
        { "Constant", {} },
        { "Velocity", { { "Inverted", 0 }, { "UseTable", 0 }, { "DecibelMode", 0 } } },
        { "KeyNumber", {} },
        { "Random", { { "UseTable", 0 } } },
        { "GlobalVoiceStartModulator", { { "UseTable", 0 }, { "Inverted", 0 } } },
        { "GlobalStaticTimeVariantModulator", { { "UseTable", 0 }, { "Inverted", 0 } } },
        { "EventDataModulator", { { "SlotIndex", 0 }, { "DefaultValue", 0 } } },
        { "LFO", { { "Frequency", 3 }, { "FadeIn", 1000 }, { "WaveFormType", 1 }, { "Legato", 1 }, { "TempoSync", 0 },
                   { "SmoothingTime", 5 }, { "NumSteps", 16 }, { "LoopEnabled", 1 }, { "PhaseOffset", 0 },
                   { "SyncToMasterClock", 0 }, { "IgnoreNoteOn", 0 } } },
        { "MidiController", { { "Inverted", 0 }, { "UseTable", 0 }, { "ControllerNumber", 1 }, { "SmoothTime", 200 }, { "DefaultValue", 0 } } },
        { "PitchWheel", { { "Inverted", 0 }, { "UseTable", 0 }, { "SmoothTime", 200 } } },
        { "MacroModulator", { { "MacroIndex", -1 }, { "SmoothTime", 200 }, { "UseTable", 0 }, { "MacroValue", 1 } } },
        { "GlobalTimeVariantModulator", { { "UseTable", 0 }, { "Inverted", 0 } } },
        { "SimpleEnvelope", { { "Monophonic", 0 }, { "Retrigger", 1 }, { "Attack", 5 }, { "Release", 10 }, { "LinearMode", 1 } } },
        { "AHDSR", { { "Monophonic", 0 }, { "Retrigger", 1 }, { "Attack", 20 }, { "AttackLevel", 0 }, { "Hold", 10 }, { "Decay", 300 },
                     { "Sustain", 0 }, { "Release", 20 }, { "AttackCurve", 0 }, { "DecayCurve", 0 }, { "EcoMode", 1 } } },
        { "TableEnvelope", { { "Monophonic", 0 }, { "Retrigger", 1 }, { "Attack", 20 }, { "Release", 20 } } },
        { "GlobalEnvelopeModulator", { { "Monophonic", 0 }, { "Retrigger", 1 }, { "UseTable", 0 }, { "Inverted", 0 } } },
        { "EventDataEnvelope", { { "Monophonic", 0 }, { "Retrigger", 1 }, { "SlotIndex", 0 }, { "DefaultValue", 0 }, { "SmoothingTime", 0 } } },
        { "MatrixModulator", { { "Monophonic", 0 }, { "Retrigger", 1 }, { "Value", 0 }, { "SmoothingTime", 50 } } },
        { "FlexAHDSR", { { "Monophonic", 0 }, { "Retrigger", 1 }, { "Attack", 5 }, { "Hold", 0 }, { "Decay", 100 }, { "Sustain", 0.5f },
                         { "Release", 300 }, { "Mode", 1 }, { "AttackLevel", 1 }, { "AttackCurve", 0.5f }, { "DecayCurve", 0.5f },
                         { "ReleaseCurve", 0.5f } } },
        { "ScriptVoiceStartModulator", {} },
        { "Hardcoded Envelope Modulator", { { "Monophonic", 0 }, { "Retrigger", 1 } } },
    };

    for (const auto& [type, expected] : cases)
    {
        auto p = b.build (type);
        ASSERT_NE (p, nullptr) << type;
        EXPECT_EQ (attributesOf (*p), expected) << type;
    }
}

// The value a fresh module reads and the value getDefaultValue answers are separate, so code must
// not take one for the other when it resets or compares an attribute.
TEST_F (ModulationTest, DefaultsDifferFromInitialValuesWhereTheClassSaysSo)
{
    Builder b (mc);

    auto ahdsr = b.build ("AHDSR");
    // A fresh AHDSR reads 0 for both curves, while their default is 1; the attack level is 0 in
    // both.
    EXPECT_EQ (ahdsr->getDefaultValue (AhdsrEnvelope::AttackCurve), 1.0f);
    EXPECT_EQ (ahdsr->getDefaultValue (AhdsrEnvelope::DecayCurve), 1.0f);
    EXPECT_EQ (ahdsr->getDefaultValue (AhdsrEnvelope::AttackLevel), 0.0f);

    auto matrix = b.build ("MatrixModulator");
    // The fresh values here are 0 for Value and 50 for SmoothingTime.
    EXPECT_EQ (matrix->getDefaultValue (MatrixModulator::Value), 1.0f);
    EXPECT_EQ (matrix->getDefaultValue (MatrixModulator::SmoothingTime), 200.0f);

    // With tempo sync the frequency reads and defaults to the tempo index.
    auto lfo = b.build<LfoModulator> ("LFO");
    // TempoSync changes the meaning of Frequency: before this call the attribute reads 3,
    // afterwards it reads 8, although Frequency itself was never set.
    lfo->setAttribute (LfoModulator::TempoSync, 1.0f, dispatch::dontDispatch);
    EXPECT_EQ (lfo->getAttribute (LfoModulator::Frequency), 8.0f);
    EXPECT_EQ (lfo->getDefaultValue (LfoModulator::Frequency), 8.0f);

    // The smoothing time a new LFO answers (and stores) stays once it is prepared.
    lfo->prepareToPlay (48000.0, 512);
    EXPECT_EQ (lfo->getAttribute (LfoModulator::SmoothingTime), 5.0f);
}

TEST_F (ModulationTest, AhdsrLevelsAreGainsReadInDecibels)
{
    Builder b (mc);
    auto ahdsr = b.build<AhdsrEnvelope> ("AHDSR");

    // The attribute reads 0 dB while the settings hold the linear gain, 10^(0/20) = 1.
    EXPECT_EQ (ahdsr->getSettings().attackLevel, 1.0f);

    // 10^(-6/20) is about 0.5012, which is the gain the settings keep. The value read back has
    // gone from decibels to gain and back, hence the small tolerance.
    ahdsr->setAttribute (AhdsrEnvelope::Sustain, -6.0f, dispatch::dontDispatch);
    EXPECT_NEAR (ahdsr->getSettings().sustainLevel, 0.501f, 1.0e-3f);
    EXPECT_NEAR (ahdsr->getAttribute (AhdsrEnvelope::Sustain), -6.0f, 1.0e-4f);

    // Readings stop at a floor of -100 dB, so a level below it does not round-trip: -120 comes
    // back as -100.
    ahdsr->setAttribute (AhdsrEnvelope::AttackLevel, -120.0f, dispatch::dontDispatch);
    EXPECT_EQ (ahdsr->getAttribute (AhdsrEnvelope::AttackLevel), -100.0f);

    ASSERT_NE (ahdsr->getDisplayBuffer(), nullptr);
    EXPECT_EQ (ahdsr->getDisplayBuffer()->getPropertyObject()->getClassIndex(), AhdsrEnvelope::displayPropertyKind);
}

// The buffer holds one value per attribute from Attack (index 2) to EcoMode (index 10), which
// makes 9 samples in a single channel. Monophonic and Retrigger are left out, so sample i belongs
// to attribute Attack + i.
TEST_F (ModulationTest, AhdsrDisplayBufferShowsTheAttributesFromAttackOn)
{
    Builder b (mc);
    auto ahdsr = b.build<AhdsrEnvelope> ("AHDSR");

    // These values differ from the fresh ones (20, 0 and 20), so a buffer filled once at
    // construction and never updated would fail.
    ahdsr->setAttribute (AhdsrEnvelope::Attack, 35.0f, dispatch::dontDispatch);
    ahdsr->setAttribute (AhdsrEnvelope::Sustain, -6.0f, dispatch::dontDispatch);
    ahdsr->setAttribute (AhdsrEnvelope::Release, 450.0f, dispatch::dontDispatch);

    auto* ring = ahdsr->getDisplayBuffer();
    ASSERT_NE (ring, nullptr);
    EXPECT_EQ (ring->getNumChannels(), 1);
    EXPECT_EQ (ring->getRingBufferSize(), 9);

    juce::AudioSampleBuffer copy;
    // The copy starts empty and gets its size from the read. The size is asserted before the loop,
    // since indexing 9 samples in a shorter buffer would run out of bounds.
    ring->read (copy);
    ASSERT_EQ (copy.getNumSamples(), 9);

    for (int i = 0; i < 9; ++i)
        EXPECT_NEAR (copy.getSample (0, i), ahdsr->getAttribute (AhdsrEnvelope::Attack + i), 1.0e-4f) << "value " << i;

    // The loop only shows that buffer and attributes agree; these fixed positions also pin the
    // order and the units. Sample 4 is Sustain, in decibels and not as a gain, and sample 5 is
    // Release.
    EXPECT_EQ (copy.getSample (0, 0), 35.0f);
    EXPECT_NEAR (copy.getSample (0, 4), -6.0f, 1.0e-4f);
    EXPECT_EQ (copy.getSample (0, 5), 450.0f);
}

// A table's x axis runs from 0 to 1, and each modulator supplies its own conversion of that
// position into the text of its input.
TEST_F (ModulationTest, TableTextsOfTheTableModulators)
{
    Builder b (mc);

    auto velocity = b.build<VelocityModulator> ("Velocity");
    // 0.5 * 127 = 63.5, which is shown rounded up as 64.
    EXPECT_EQ (velocity->getTable (0)->getXValueText (0.5f), "64");
    EXPECT_EQ (velocity->getTable (0)->getXValueText (1.0f), "127");
    EXPECT_EQ (velocity->getTable (0)->getYValueText (0.5f), "50%");

    auto key = b.build<KeyModulator> ("KeyNumber");
    // Dividing by 127 turns a note number into a table position. Note 60 is named C3 here, so the
    // octave numbers follow the convention with middle C as C3.
    EXPECT_EQ (key->getTable (0)->getXValueText (60.0f / 127.0f), "C3");
    EXPECT_EQ (key->getTable (0)->getXValueText (61.0f / 127.0f), "C#3");

    auto pitchWheel = b.build<PitchwheelModulator> ("PitchWheel");
    // The wheel's range is shown around its centre: position 0.5 is 0, and position 0 is the
    // lowest value, -8192.
    EXPECT_EQ (pitchWheel->getTable (0)->getXValueText (0.5f), "0");
    EXPECT_EQ (pitchWheel->getTable (0)->getXValueText (0.0f), "-8192");

    auto controller = b.build<ControlModulator> ("MidiController");
    EXPECT_EQ (controller->getTable (0)->getXValueText (1.0f), "127");
}

TEST_F (ModulationTest, ArrayModulatorReadsItsSliders)
{
    Builder b (mc);
    auto array = b.build<ArrayModulator> ("ArrayModulator");

    auto* pack = array->getSliderPack (0);
    ASSERT_NE (pack, nullptr);
    EXPECT_EQ (pack->getNumSliders(), 128);
    EXPECT_EQ (pack->getStepSize(), 0.001);
    // The sliders are reached through the attribute calls although the module reports no
    // attributes. Code that loops up to getNumAttributes therefore never sees them.
    EXPECT_EQ (array->getNumAttributes(), 0);
    EXPECT_EQ (array->getAttribute (5), 0.0f);

    // The attribute index is the slider index: writing attribute 5 changes slider 5 of the pack.
    array->setAttribute (5, 0.25f, dispatch::dontDispatch);
    EXPECT_EQ (pack->getValue (5), 0.25f);
}

// Covers two rules that meet in the LFO: its internal chains carry a constrainer of their own, and
// that constrainer must survive when the LFO is added to a chain with a different one.
TEST_F (ModulationTest, LfoChainsRefuseGlobalEnvelopes)
{
    Builder b (mc);
    auto lfo = b.build<LfoModulator> ("LFO");

    ASSERT_EQ (lfo->getNumChildProcessors(), 2);
    EXPECT_EQ (lfo->getIntensityChain()->getId(), "LFO Intensity Mod");
    EXPECT_EQ (lfo->getFrequencyChain()->getId(), "LFO Frequency Mod");
    EXPECT_EQ (lfo->getIntensityChain()->getCachedParent(), lfo.get());
    EXPECT_NE (lfo->getEditorStateId (Processor::numEditorStates).toString(), "");
    // The LFO built above is the one listener, so building an LFO is enough to register it for
    // tempo changes.
    EXPECT_EQ (mc.getNumTempoListeners(), 1);

    for (auto* chain : { lfo->getIntensityChain(), lfo->getFrequencyChain() })
    {
        auto* f = chain->getFactoryType();
        EXPECT_FALSE (f->allowType ("GlobalEnvelopeModulator"));
        EXPECT_TRUE (f->allowType ("AHDSR"));
        EXPECT_EQ (f->getConstrainer()->getDescription(), "No global modulators");
    }

    // A chain handler passes its constrainer on to the internal chains of a new modulator that
    // have no rule of their own; the LFO's chains keep theirs.
    TestChainOwner owner (&mc, "Owner", 8);
    owner.createChains ({ { "Chain", ModulatorChainList::Kind::Normal, Modulation::Gain } });

    // Refuses Random and nothing else. Its description differs from that of the LFO's own
    // constrainer, so the checks below can tell which of the two a chain holds.
    struct NoLfo : public FactoryType::Constrainer
    {
        bool allowType (const juce::Identifier& t) override    { return t.toString() != "Random"; }
        juce::String getDescription() const override            { return "No random"; }
    };

    // Set before the modulators are added, because it is passed on while a modulator is being
    // added.
    owner.chain (0).getFactoryType()->setConstrainer (new NoLfo());
    auto* added = b.build<LfoModulator> ("LFO").release();
    owner.add (0, added);
    // If the outer constrainer had replaced the LFO's, this type would be allowed and the
    // description would read "No random".
    EXPECT_FALSE (added->getFrequencyChain()->getFactoryType()->allowType ("GlobalEnvelopeModulator"));
    EXPECT_EQ (added->getFrequencyChain()->getFactoryType()->getConstrainer()->getDescription(), "No global modulators");

    // The attack chain has no constrainer of its own, so it takes over the one of the chain the
    // envelope is added to and refuses Random as well.
    auto* envelope = b.build<SimpleEnvelope> ("SimpleEnvelope").release();
    owner.add (0, envelope);
    auto* attackChain = dynamic_cast<ModulatorChain*> (envelope->getChildProcessor (0));
    ASSERT_NE (attackChain, nullptr);
    EXPECT_FALSE (attackChain->getFactoryType()->allowType ("Random"));

    // Two LFOs exist up to here, this one and the added one. The count of 1 shows that the
    // destructor removes its listener and leaves the other registered.
    lfo.reset();
    EXPECT_EQ (mc.getNumTempoListeners(), 1);
}

TEST_F (ModulationTest, EnvelopeChainsAreVoiceStartOnlyWithTheirOwnNames)
{
    Builder b (mc);

    const std::vector<std::pair<const char*, std::vector<std::string>>> cases =
    {
        { "SimpleEnvelope", { "Attack Time Modulation" } },
        { "AHDSR", { "Attack Time", "Attack Level", "Decay Time", "Sustain Level", "Release Time" } },
        { "TableEnvelope", { "AttackTime Modulation", "ReleaseTime Modulation" } },
    };

    for (const auto& [type, chainIds] : cases)
    {
        auto p = b.build (type);
        EXPECT_EQ (childIds (*p), chainIds) << type;

        for (int i = 0; i < p->getNumChildProcessors(); ++i)
        {
            auto* chain = dynamic_cast<ModulatorChain*> (p->getChildProcessor (i));
            ASSERT_NE (chain, nullptr);
            EXPECT_TRUE (chain->isVoiceStartOnly()) << type;
            // An index of -1 means that envelopes are missing from the chain's type list itself. A
            // constrainer works differently: it refuses a type that keeps its index.
            EXPECT_EQ (chain->getFactoryType()->getProcessorTypeIndex ("AHDSR"), -1) << type;
            EXPECT_NE (chain->getFactoryType()->getProcessorTypeIndex ("Velocity"), -1) << type;
        }
    }
}

TEST_F (ModulationTest, TableEnvelopeReleaseTableFalls)
{
    Builder b (mc);
    auto table = b.build<TableEnvelope> ("TableEnvelope");

    // Table 1 is the release curve; it starts at full level and ends at 0.
    EXPECT_EQ (table->getNumDataObjects (brel::ExternalData::DataType::Table), 2);
    auto* release = table->getTable (1);
    EXPECT_FLOAT_EQ (release->getInterpolatedValue (0.0f), 1.0f);
    EXPECT_FLOAT_EQ (release->getInterpolatedValue (1.0f), 0.0f);
    // The x text scales with the release time: half of the fresh 20 ms is 10 ms.
    EXPECT_EQ (release->getXValueText (0.5f), "10 ms");
}

TEST_F (ModulationTest, ModeDependentConstruction)
{
    Builder pitch (mc, Modulation::Pitch);
    Builder gain (mc, Modulation::Gain);
    Builder pan (mc, Modulation::Pan);
    Builder combined (mc, Modulation::Combined);

    // Stays a gain modulator even when the factory builds for pitch.
    auto killer = pitch.build<VantraVoiceKiller> ("VantraVoiceKiller");
    EXPECT_EQ (killer->getMode(), Modulation::Gain);

    auto mpeGain = gain.build<MPEModulator> ("MPEModulator");
    EXPECT_EQ (mpeGain->getAttribute (MPEModulator::GestureCC), 1.0f);
    EXPECT_EQ (mpeGain->getAttribute (MPEModulator::SmoothedIntensity), 1.0f);
    EXPECT_EQ (mpeGain->getAttribute (MPEModulator::SmoothingTime), 200.0f);

    // The same type starts with other values in pitch mode: GestureCC is 3 instead of 1, and
    // SmoothedIntensity is 0 instead of 1.
    auto mpePitch = pitch.build<MPEModulator> ("MPEModulator");
    EXPECT_EQ (mpePitch->getAttribute (MPEModulator::GestureCC), 3.0f);
    EXPECT_EQ (mpePitch->getAttribute (MPEModulator::DefaultValue), 0.0f);
    EXPECT_EQ (mpePitch->getAttribute (MPEModulator::SmoothedIntensity), 0.0f);

    auto mpePan = pan.build<MPEModulator> ("MPEModulator");
    EXPECT_EQ (mpePan->getAttribute (MPEModulator::DefaultValue), 0.5f);

    for (auto* builder : { &pan, &gain, &combined })
    {
        auto matrix = builder->build<MatrixModulator> ("MatrixModulator");
        const auto output = matrix->getValueRangeTree().getChildWithName ("OutputRange");
        // Only the pan builder gives a bipolar output range, -1 to 1; gain and combined both get 0
        // to 1.
        const bool bipolarRange = builder == &pan;

        EXPECT_EQ ((double) output["min"], bipolarRange ? -1.0 : 0.0);
        // This also proves that the OutputRange child exists. A missing child would yield an empty
        // value that converts to 0, which the minimum check for gain and combined would accept.
        EXPECT_EQ ((double) output["max"], 1.0);
        EXPECT_FALSE (output.hasProperty ("stepSize"));
        EXPECT_EQ (matrix->getValueRangeTree().getChildWithName ("InputRange")["TextConverter"].toString(), "NormalizedPercentage");
        EXPECT_FALSE (matrix->isDataHolderActive());
    }
}

TEST_F (ModulationTest, EditorStatesOfTheScriptHosts)
{
    Builder b (mc);

    auto scriptVoiceStart = b.build ("ScriptVoiceStartModulator");
    auto scriptEnvelope = b.build ("ScriptEnvelopeModulator");

    // A module's own editor states are numbered after the shared ones of Processor, so their ids
    // are addressed as numEditorStates plus an offset.
    EXPECT_EQ (scriptVoiceStart->getNumEditorStates(), Processor::numEditorStates + 7);
    EXPECT_EQ (scriptVoiceStart->getEditorStateId (Processor::numEditorStates + 2).toString(), "onVoiceStartOpen");
    EXPECT_EQ (scriptEnvelope->getEditorStateId (Processor::numEditorStates + 3).toString(), "externalPopupShown");
    EXPECT_EQ (JavascriptTimeVariantModulator::getCallbackDescriptions()[1].parameterNames, "sampleRate samplesPerBlock");
}

TEST_F (ModulationTest, FreshModulatorsComputeTheirValues)
{
    // One fresh modulator of each type alone in a gain chain at full intensity, after a
    // note-on of velocity 100: the velocity gives 100/127 for the whole voice, the AHDSR
    // starts its attack (20 ms) near 0 and rises, the LFO (a sine that fades in over a second)
    // starts at its peak, 1 (smoothed over 5 ms).
    struct Case
    {
        const char* type;
        // The tolerance applies to the first value only; the later value is compared with the
        // first one.
        float firstValue, tolerance;
        bool rises;
    };

    // A block of 64 samples at 48 kHz lasts about 1.33 ms, a fifteenth of the 20 ms attack. The
    // AHDSR is therefore still within 0.1 of 0 but already climbing.
    const Case cases[] = { { "Velocity", 100.0f / 127.0f, 1.0e-6f, false },
                           { "AHDSR", 0.0f, 0.1f, true },
                           { "LFO", 1.0f, 0.01f, false } };

    for (const auto& c : cases)
    {
        TestChainOwner owner (&mc, "Owner", 8);
        owner.createChains ({ { "Chain", ModulatorChainList::Kind::Normal, Modulation::Gain } });
        owner.prepareToPlay (48000.0, 64);

        auto* factory = owner.chain (0).getFactoryType();
        auto* m = dynamic_cast<Modulator*> (factory->createProcessor (factory->getProcessorTypeIndex (c.type), c.type));
        ASSERT_NE (m, nullptr) << c.type;
        owner.add (0, m);
        // The owner was prepared before this modulator was added, so the modulator gets its own
        // call with the same sample rate and block size.
        m->prepareToPlay (48000.0, 64);
        m->getModulation().setIntensity (1.0f);

        owner.chain (0).handleKobuEvent (KobuEvent (KobuEvent::Type::NoteOn, 1, 64, 100));

        // The chain's own base glides in over its first block.
        auto& r = owner.record (0);
        r.calculateMonophonicBlock (0, 64);
        r.startVoice (0);
        r.calculateMonophonicBlock (0, 64);
        r.calculateVoiceBlock (0, 0, 64);

        // A null pointer means that the block has no separate values and constantValue stands for
        // all of it, so first and last are then equal.
        const float* values = r.getValues();
        const float first = values != nullptr ? values[0] : r.constantValue;
        const float last = values != nullptr ? values[7] : r.constantValue;

        EXPECT_NEAR (first, c.firstValue, c.tolerance) << c.type;

        if (c.rises)
            EXPECT_GT (last, first) << c.type;
        else
            EXPECT_NEAR (last, first, 0.01f) << c.type;
    }
}

} // namespace kobu::test
