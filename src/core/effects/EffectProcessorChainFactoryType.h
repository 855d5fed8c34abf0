#pragma once

#include "core/modules/FactoryType.h"

namespace kobu
{

class MainController;

/** The factory of the effect family: every effect chain of a sound generator owns one, and
    the effect slot makes a short-lived one to list the types it may load.

    It holds the ordered list of the 26 built-in effect types (type id and display name) and
    creates an effect by its position in that list. Polyphonic effects get the factory's voice
    count (at most 256, the capacity of every per-voice table); the monophonic harmonic filter
    always has one voice.

    @code
    EffectProcessorChainFactoryType factory (256, synth);
    std::unique_ptr<Processor> gain (factory.createProcessor (factory.getProcessorTypeIndex ("SimpleGain"), "Master Gain"));
    @endcode
*/
class EffectProcessorChainFactoryType : public FactoryType
{
public:
    /** The positions of the type list. */
    enum EffectType
    {
        PolyphonicFilter = 0,
        HarmonicFilter,
        HarmonicFilterMono,
        CurveEq,
        StereoEffect,
        SimpleReverb,
        SimpleGain,
        Convolution,
        Delay,
        Chorus,
        Phaser,
        RouteFX,
        SendFX,
        Saturation,
        ScriptFxProcessor,
        PolyScriptFxProcessor,
        SlotFX,
        EmptyFX,
        Dynamics,
        AnalyserEffect,
        ShapeFX,
        PolyshapeFX,
        HardcodedMasterFX,
        HardcodedPolyphonicFX,
        MidiMetronome,
        NoiseGrainPlayer,
        numEffectTypes
    };

    /** A factory for the chain of the owner module; polyphonic effects get numVoices voices
        (limited to 0 ... 256).
    */
    EffectProcessorChainFactoryType (int numVoices, Processor* ownerProcessor);
    ~EffectProcessorChainFactoryType() override;

    /** Appends the built-in types in list order (the constructor calls it). */
    void fillTypeNameList();

    /** Creates the effect at the list position with the owner's main controller, or null for
        a position outside the list or a factory without an owner. The caller owns the result.
    */
    Processor* createProcessor (int typeIndex, const juce::String& id) override;

    const juce::Array<ProcessorEntry>& getTypeNames() const override { return typeNames; }

    int getNumVoices() const noexcept                           { return numVoices; }

private:
    juce::Array<ProcessorEntry> typeNames;
    const int numVoices;

    JUCE_DECLARE_NON_COPYABLE (EffectProcessorChainFactoryType)
};

//==============================================================================
/** The creation of the built-in effect classes. It is defined beside them
    (modules/effects/EffectTypes.cpp), so that the factory above knows the list positions but
    includes no concrete effect.
*/
namespace EffectTypes
{
    /** Creates the effect of the list position; polyphonic effects get numVoices voices.
        Returns null for numEffectTypes. The caller owns the result.
    */
    Processor* create (EffectProcessorChainFactoryType::EffectType type, MainController* mc,
                       const juce::String& id, int numVoices);
}

} // namespace kobu
