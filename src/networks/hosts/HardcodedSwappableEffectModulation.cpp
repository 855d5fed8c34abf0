/*
 * Turns normalised modulation into real parameter values for the network and tells the modulation
 * chains where each parameter starts. While a block renders, values that other threads set go in
 * first, then the modulated block runs and its output is sanitised. The query methods take the
 * read side of networkLock and look at the chosen network, which may still wait for the audio
 * thread, while rendering uses the playing one.
 */
#include "networks/hosts/HardcodedSwappableEffect.h"

#include "update/FloatSanitizers.h"
#include "networks/hosts/HardcodedSwappableEffectHelpers.h"

#include "core/modules/RuntimeTargetConnector.h"
#include "update/threading/ScopedEngineLock.h"

#include "core/modulation/ModulatedNetworkProcessing.h"
#include "networks/hosts/VoiceRefusalReporter.h"
#include "core/modules/Processor.h"
#include "core/modules/ProcessorHelpers.h"
#include "frontend/controller/MainController.h"
#include "core/synth/ModulatorSynth.h"
#include "networks/compiled/Factory.h"
#include "nodegraph/core/Error.h"
#include "complexdata/ValueToTextConverter.h"
#include "update/IntervalSteps.h"

#include <cmath>


/*  The modulation of the hardcoded effect host's network parameters: their initial data, the
    modulated values, the extra modulation chains and the display of what modulates them.
*/

namespace kobu
{

//==============================================================================
HardcodedSwappableEffect::ParameterInitData HardcodedSwappableEffect::getParameterInitData (int index) const
{
    // An index outside the chosen network, or no network at all, leaves these defaults: range 0 to
    // 1, value 0 and no text converter.
    ParameterInitData data;
    data.range = juce::NormalisableRange<double> (0.0, 1.0);
    data.value = 0.0;

    ReadWriteSpinLock::ScopedReadLock sl (networkLock);

    if (const auto* chosen = getChosenNode(); chosen != nullptr && juce::isPositiveAndBelow (index, chosen->getNumParameters()))
    {
        const auto& p = chosen->getParameterList().getReference (index);
        data.range = hardcodedEffectHelpers::makeRange (p.descriptor);
        // The value the host last set wins, including one still parked; the descriptor's default
        // serves only an index beyond the stored values.
        data.value = juce::isPositiveAndBelow (index, lastValues.size()) ? (double) getNetworkParameterValue (index) : (double) p.descriptor.defaultValue;

        const auto converter = ValueToTextConverter::createForParameter (p.valueNames, p.descriptor.textConverterMode);
        // The lambda holds its own copy of the converter, so it can be called after the lock is
        // released.
        data.textConverter = [converter] (double x) { return converter (x); };
    }

    return data;
}

// Expects x normalised to 0..1 and maps it to the parameter's range before calling its setter; an
// index out of range is ignored.
void HardcodedSwappableEffect::setModulatedParameter (vantra::OpaqueNode& n, int parameterIndex, double x) noexcept
{
    if (! juce::isPositiveAndBelow (parameterIndex, n.getNumParameters()))
        return;

    const auto& p = n.getParameterList().getReference (parameterIndex);
    const auto& d = p.descriptor;
    const double minimum = d.min, maximum = d.max;
    double value;

    if (d.skew != 1.0f)
    {
        // The skew bends x to the power 1 / skew: with range 0 to 100, skew 0.5 and x 0.5 this
        // gives 0.25, so 25. Zero or less yields the minimum, which keeps the logarithm away from
        // 0. Steps are not applied on this branch.
        value = minimum + (maximum - minimum) * (x > 0.0 ? std::exp (std::log (x) / (double) d.skew) : 0.0);
    }
    else
    {
        value = minimum + x * (maximum - minimum);

        if (d.step != 0.0f)
            value = kobu::IntervalSteps::truncateToStep (value, d.step);
    }

    p.callSetter (value);
}

void HardcodedSwappableEffect::processWithExtraModulation (ModulatorChain::ExtraModulatorRuntimeTargetSource& source,
                                                           vantra::ProcessData& data, int startSample) noexcept
{
    // Must come before the block is processed, or a value set since the last block would be heard
    // one block late. The node is dereferenced below, so a network has to be in place.
    takeHandedValues();

    ModulatedNetworkProcessing::process (source, modulationProperties, *node, data, startSample,
                                         [this] (int parameterIndex, double value)
                                         {
                                             setModulatedParameter (*node, parameterIndex, value);
                                         });

    // What a network hands on never poisons the chain after it: infinities, NaN and denormals
    // leave the slot as 0.
    for (int c = 0; c < data.numChannels; ++c)
        FloatSanitizers::sanitizeArray (data.channels[c], data.numSamples);
}

// Returns null when the host has no modulation chains, so a caller has to check the result.
ModulationDisplayValue::QueryFunction::Ptr HardcodedSwappableEffect::createModulationQueryFunction (int parameterIndex,
                                                                                                     const ModulatorChain::ExtraModulatorRuntimeTargetSource& source) const
{
    ReadWriteSpinLock::ScopedReadLock sl (networkLock);

    if (auto* chains = const_cast<HardcodedSwappableEffect*> (this)->getModulationChains())
        return source.createQueryFunction (getChosenModulationProperties(), parameterIndex, *chains);

    return nullptr;
}

vantra::modulation::ParameterProperties HardcodedSwappableEffect::getModulationProperties() const
{
    ReadWriteSpinLock::ScopedReadLock sl (networkLock);
    return getChosenModulationProperties();
}

void HardcodedSwappableEffect::updateExtraModulation (ModulatorChain::ExtraModulatorRuntimeTargetSource& source)
{
    // The host's network: one that waits for the audio thread plays with its chains set up.
    source.updateModulationProperties (getModulationProperties(), [this] (int index)
    {
        // getModulationProperties has already released its read lock by the time this callback
        // runs, so each call takes the lock afresh.
        return getParameterInitData (index);
    });
}

juce::Identifier HardcodedSwappableEffect::getNetworkAttributeId (int index) const
{
    return attributeIds[index];
}

ModulatorChain* HardcodedSwappableEffect::findParentPitchChain()
{
    Processor* p = asProcessor();

    // Climbs from this module until a synth is found; without one among the parents the result is
    // null.
    while (p != nullptr && dynamic_cast<ModulatorSynth*> (p) == nullptr)
        p = p->getCachedParent();

    if (p == nullptr)
        return nullptr;

    // The cast gives null if the synth's child at index 2 is not a modulator chain.
    return dynamic_cast<ModulatorChain*> (p->getChildProcessor (2));
}

} // namespace kobu
