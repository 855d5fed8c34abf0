/*
 * Compresses whole blocks and offers the last gain as a modulation value. process() only counts
 * samples, and handleModulation() spends that count on the display, so two blocks of 256 between
 * polls write one value 512 times.
 */
#include "nodegraph/jdsp/jcompressor.h"

#include "nodegraph/parameter/DefinitionBuilder.h"

namespace vantra::jdsp
{

void jcompressor::prepare (PrepareSpecs specs)
{
    jwrapper::prepare (specs);
    display_buffer_base::prepare (specs);
    pendingDisplaySamples = 0;
}

void jcompressor::setExternalData (const brel::ExternalData& newData, int slotIndex)
{
    display_buffer_base::setExternalData (newData, slotIndex);

    if (ringBuffer != nullptr)
        ringBuffer->refreshPropertyObject();
}

void jcompressor::process (ProcessData& d) noexcept
{
    processChannels (getObject(), d.channels, d.numChannels, d.numSamples);
    // The cap keeps the count from growing until it overflows while nothing polls, and a negative
    // length adds nothing.
    pendingDisplaySamples = juce::jmin (pendingDisplaySamples + juce::jmax (0, d.numSamples), maxPendingDisplaySamples);
}

bool jcompressor::handleModulation (double& value) noexcept
{
    // A gain of 0.25 gives 0.75; one above 1 gives 0 instead of a negative value.
    const auto v = juce::jlimit (0.0f, 1.0f, 1.0f - getObject().getLastGain());
    value = (double) v;

    if (pendingDisplaySamples > 0)
        updateBuffer (value, pendingDisplaySamples);

    pendingDisplaySamples = 0;
    return true;
}

void jcompressor::createParameters (juce::Array<parameter::Definition>& list)
{
    parameter::DefinitionBuilder<jcompressor> b (*this, list);
    b.add<0> ("Treshold", -100.0f, 0.0f, 0.0f, 5.42227f, 0.0f, "Decibel");
    b.add<1> ("Ratio", 1.0f, 32.0f, 0.0f, 0.465801f, 1.0f);
    b.add<2> ("Attack", 0.0f, 300.0f, 0.0f, 0.386853f, 1.0f, "Time");
    b.add<3> ("Release", 0.0f, 300.0f, 0.0f, 0.203795f, 100.0f, "Time");
}

} // namespace vantra::jdsp
