#pragma once

#include "core/modulation/ModulationBuffers.h"
#include "core/modulation/ModulationDisplayValue.h"
#include "nodegraph/modulation/ParameterProperties.h"
#include "nodegraph/modulation/ParameterInitData.h"

#include <functional>

namespace kobu
{

//==============================================================================
/** The range helpers of the query functions. */
struct ModulationRangeHelpers
{
    /** The value mapped to 0 ... 1 by the range, clamped. */
    static double normalise (const juce::NormalisableRange<double>& r, double v);

    /** The value snapped to the range's interval and limited to it. */
    static double snap (const juce::NormalisableRange<double>& r, double v);
};

//==============================================================================
/** Queries the module's child ChildIndex, when that is a modulator chain. */
template <int ChildIndex>
struct ModulatorChain::GetModulationOutput : public ModulationDisplayValue::QueryFunction
{
    static ModulatorChain* getChain (Processor* p)
    {
        return p != nullptr ? dynamic_cast<ModulatorChain*> (p->getChildProcessor (ChildIndex)) : nullptr;
    }

    bool dragModulationIntensities (Processor* p, bool start, float delta) override
    {
        return applyIntensityOffset (getChain (p), start, delta);
    }

    ModulationDisplayValue getModulationDisplayValue (Processor* p, juce::NormalisableRange<double> range, double value) const override
    {
        return queryModulatedValue (getChain (p), range, value);
    }
};

/** Queries the chain it was made for (the module argument is not used). It keeps a plain
    pointer, so it must not outlive the module that owns the chain.
*/
struct ModulatorChain::SelfQueryFunction : public ModulationDisplayValue::QueryFunction
{
    explicit SelfQueryFunction (ModulatorChain* c) : chain (c) {}

    bool dragModulationIntensities (Processor*, bool start, float delta) override
    {
        return applyIntensityOffset (chain, start, delta);
    }

    ModulationDisplayValue getModulationDisplayValue (Processor*, juce::NormalisableRange<double> range, double value) const override
    {
        return queryModulatedValue (chain, range, value);
    }

    ModulatorChain* chain;
};

/** The query functions of a sound generator's gain chain (child 1, shown in decibels) and
    pitch chain (child 2, shown in semitones).
*/
struct ModulatorChain::SpecialQueryFunctions
{
    struct GainModulation : public ModulationDisplayValue::QueryFunction
    {
        bool dragModulationIntensities (Processor* p, bool start, float delta) override;
        ModulationDisplayValue getModulationDisplayValue (Processor* p, juce::NormalisableRange<double> range, double value) const override;
    };

    struct PitchModulation : public ModulationDisplayValue::QueryFunction
    {
        bool dragModulationIntensities (Processor* p, bool start, float delta) override;
        ModulationDisplayValue getModulationDisplayValue (Processor* p, juce::NormalisableRange<double> range, double value) const override;
    };

    /** The special function of an interface control's modulation source name
        ("GainModulation" or "PitchModulation"), or null for any other name.
    */
    static ModulationDisplayValue::QueryFunction::Ptr createForName (const juce::String& name);
};

//==============================================================================
/** Offers the extra modulation chains of a chain owner (the host of a compiled network) to
    the modulation nodes of its network as one source.

    It is the runtime source (kind 5, hash 5000) that the extra-modulation pickups of a
    compiled network follow: createConnection() gives the message whose connect function
    connects every bound chain's runtime source and hands the pickup a table with chain k's
    published values in slot k, at the control rate; its disconnect function disconnects them
    again and hands an empty table.
*/
class ModulatorChain::ExtraModulatorRuntimeTargetSource : public kobu::runtime_target::source_base
{
public:
    /** What a network parameter connected to an extra chain tells about itself. */
    using ParameterInitData = vantra::modulation::ParameterInitData;

    /** The network's modulation settings: which parameter occupies each slot (slot k feeds
        chain k) and in which mode.
    */
    using ParameterProperties = vantra::modulation::ParameterProperties;

    /** One chain as the network sees it. */
    struct ChainOutput
    {
        ModulatorChain* chain = nullptr;
        RuntimeTargetSource::SignalSource signal;
    };

    /** What a network receives when it connects: one output per chain. */
    struct SignalSourceList
    {
        juce::Array<ChainOutput> outputs;
        double controlRate = -1.0;
        int controlBlockSize = 0;
    };

    static constexpr int getSourceHash() noexcept           { return 5000; }
    static constexpr int getTargetKind() noexcept           { return 5; }

    /** Binds every chain of the list from the first index on: their values are not expanded
        to audio rate, include the monophonic values, always get a copy in the voice buffer,
        are clipped to 0 ... 1 and are computed even without modulators of their own.
    */
    void setChains (ModulatorChainList& list, int firstIndex);

    int getNumChains() const noexcept                       { return records.size(); }
    int getFirstChainIndex() const noexcept                 { return firstChainIndex; }
    ModulatorChain::ModulationBuffers* getRecord (int index) const { return records[index]; }
    bool isConnected (int index) const noexcept             { return juce::isPositiveAndBelow (index, connected.size()) && connected[index]; }

    /** Configures each bound chain from the network's modulation settings. */
    void updateModulationProperties (const ParameterProperties& properties,
                                     const std::function<ParameterInitData (int parameterIndex)>& getInitData);

    /** A root parameter in a slot has a new value (in its range): the chain of the slot starts
        from it from now on, normalised as updateModulationProperties() does. Nothing for a
        slot without a connected chain. Any thread.
    */
    void setStartValue (int slot, const juce::NormalisableRange<double>& range, double value);

    /** A value of the range as the 0 ... 1 value that a chain starts from (the skew applied as
        an exponent, a value of a stepped range rounded down to its step).
    */
    static double normaliseStartValue (const juce::NormalisableRange<double>& range, double value) noexcept;

    /** The query function of the bound chain that drives a root parameter of a network with
        these modulation settings (the chain of the parameter's slot), or null for an index
        above 15, settings without slots, a parameter without a slot or a slot past the bound
        chains.
    */
    ModulationDisplayValue::QueryFunction::Ptr createQueryFunction (const ParameterProperties& properties, int parameterIndex,
                                                                    ModulatorChainList& list) const;

    /** Connects the network to every bound chain; false when there are none. */
    bool connect (SignalSourceList& target, double sampleRate, int blockSize);

    /** Disconnects the network; false when there are no chains. */
    bool disconnect (SignalSourceList& target);

    int getRuntimeHash() const override                     { return getSourceHash(); }
    int getType() const override                            { return getTargetKind(); }

    /** The connection message for the extra-modulation pickups of a compiled network. */
    kobu::runtime_target::connection createConnection();

private:
    juce::Array<ModulatorChain::ModulationBuffers*> records;
    juce::Array<bool> connected;
    int firstChainIndex = 0;
};

} // namespace kobu
