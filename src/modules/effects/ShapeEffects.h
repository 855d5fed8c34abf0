#pragma once

#include "core/modulation/ExternalDataOwners.h"
#include "modules/effects/BuiltInEffect.h"
#include "nodegraph/dsp/SimpleDynamics.h"

/*  The wave shapers: the whole-buffer shaper and the polyphonic shaper.

    Their shaping, filtering and oversampling are not part of this build yet: each effect has
    the state that a fresh or restored module has (attributes, slot names, tables, chains) and
    leaves the audio as it is.
*/

namespace kobu
{

/** The names of the shaper slots that a Mode attribute selects. */
struct ShaperSlots
{
    static constexpr int numSlots = 34;

    /** 34 slots named "unused", then the given names at their slot numbers. */
    static juce::StringArray create (std::initializer_list<std::pair<int, const char*>> names);
};

//==============================================================================
/** "ShapeFX": a wave shaper with bias, filters, oversampling, an input limiter, a table
    curve and automatic gain compensation.
*/
class ShapeFX : public BuiltInEffect<MasterEffectProcessor>,
                public LookupTableProcessor
{
public:
    enum Parameters
    {
        BiasLeft = 0,
        BiasRight,
        HighPass,
        LowPass,
        Mode,
        Oversampling,
        Gain,
        Reduce,
        Autogain,
        LimitInput,
        Drive,
        Mix,
        BypassFilters,
        numParameters
    };

    ShapeFX (MainController* mc, const juce::String& id);
    ~ShapeFX() override;

    juce::Identifier getType() const override               { return "ShapeFX"; }
    juce::String getName() const override                   { return "Shape FX"; }
    juce::String getDescription() const override            { return "a wave shaper"; }

    /** Mix also sets the targets of the wet and dry gains. */
    void setInternalAttribute (int index, float value) override;

    void applyEffect (juce::AudioBuffer<float>&, int, int) override {}

    /** The name of the shaper slot (0 to 33) that a Mode value selects. */
    juce::String getShaperName (int mode) const             { return slotNames[mode]; }

private:
    void updateMix();

    juce::StringArray slotNames;
    chunkware_simple::SimpleLimit inputLimiter;
    juce::SmoothedValue<float> wetGain { 1.0f }, dryGain { 0.0f };
};

//==============================================================================
/** "PolyshapeFX": a wave shaper per voice, with its drive modulated per voice. */
class PolyshapeFX : public BuiltInEffect<VoiceEffectProcessor>,
                    public ProcessorWithStaticExternalData
{
public:
    enum Parameters
    {
        Drive = 0,
        Mode,
        Oversampling,
        Bias,
        numParameters
    };

    PolyshapeFX (MainController* mc, const juce::String& id, int numVoices);
    ~PolyshapeFX() override;

    juce::Identifier getType() const override               { return "PolyshapeFX"; }
    juce::String getName() const override                   { return "Polyshape FX"; }
    juce::String getDescription() const override            { return "a polyphonic wave shaper"; }

    void renderNextBlock (juce::AudioBuffer<float>&, int, int) override {}
    void applyEffect (int, juce::AudioBuffer<float>&, int, int) override {}

    juce::String getShaperName (int mode) const             { return slotNames[mode]; }

private:
    juce::StringArray slotNames;
};

} // namespace kobu
