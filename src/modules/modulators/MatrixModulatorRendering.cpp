#include "modules/modulators/MatrixModulator.h"
#include "modules/modulators/MatrixModulatorHelpers.h"

#include "core/modulation/MatrixIds.h"
#include "core/modulation/ModulatorChain.h"
#include "core/modulation/ModulationQuery.h"
#include "core/modules/ProcessorHelpers.h"
#include "core/synth/ModulatorSynth.h"
#include "core/synth/ModulatorSynthVoice.h"
#include "frontend/controller/MainController.h"
#include "modules/generators/GlobalModulatorContainer.h"
#include "nodegraph/core/matrix_mod.h"

#include <cmath>

/*  The matrix modulator at audio rate: preparing, the voices' start and stop, and the block of
    values its connections render.
*/

namespace kobu
{

void MatrixModulator::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    BuiltInEnvelope::prepareToPlay (sampleRate, samplesPerBlock);

    if (sampleRate <= 0.0)
        return;

    init();
    updateSmoothingSteps();

    // The module may have been restored before it joined its chain.
    updateParentChainConstant (targetValue.load());

    ReadWriteSpinLock::ScopedWriteLock sl (matrixLock);

    for (auto* item : items)
        prepareItem (*item);
}

void MatrixModulator::handleKobuEvent (const KobuEvent& e)
{
    BuiltInEnvelope::handleKobuEvent (e);

    if (e.isNoteOn())
        lastNoteOn = e;
}

float MatrixModulator::startVoice (int voiceIndex)
{
    const auto v = BuiltInEnvelope::startVoice (voiceIndex);

    seenTargetVersion = targetVersion.load();
    currentValue = rampTarget = targetValue.load();
    stepsLeft = 0;
    step = 0.0f;

    ReadWriteSpinLock::ScopedTryReadLock sl (matrixLock);

    if (sl.isLocked())
    {
        // The note that starts the voice: the generator's voice holds it, else the last one
        // this module saw.
        auto e = lastNoteOn;

        for (auto* p = getCachedParent(); p != nullptr; p = p->getCachedParent())
        {
            if (auto* synth = dynamic_cast<ModulatorSynth*> (p))
            {
                if (auto* voice = synth->getVoiceAt (voiceIndex); voice != nullptr && ! voice->getCurrentEvent().isEmpty())
                    e = voice->getCurrentEvent();

                break;
            }
        }

        engineVoice.setVoiceIndex (voiceIndex);

        for (auto* item : allItems)
        {
            auto copy = e;
            item->node.handleKobuEvent (copy);
        }

        engineVoice.setVoiceIndex (-1);
    }

    return v;
}

void MatrixModulator::stopVoice (int voiceIndex)
{
    BuiltInEnvelope::stopVoice (voiceIndex);
}

void MatrixModulator::reset (int voiceIndex)
{
    BuiltInEnvelope::reset (voiceIndex);

    if (isInMonophonicMode() || ! juce::isPositiveAndBelow (voiceIndex, 256))
        return;

    ReadWriteSpinLock::ScopedTryReadLock sl (matrixLock);

    if (! sl.isLocked())
        return;

    // The sources are read again for the voice: an envelope slot of the last note must not
    // stay the voice's reading.
    engineVoice.setVoiceIndex (voiceIndex);

    for (auto* item : allItems)
    {
        item->node.getMainPickup().refresh();
        item->node.getAuxPickup().refresh();
    }

    engineVoice.setVoiceIndex (-1);
}

bool MatrixModulator::isPlaying (int voiceIndex) const
{
    if (! polyphonicEnvelope.load() || ! juce::isPositiveAndBelow (voiceIndex, 256))
        return BuiltInEnvelope::isPlaying (voiceIndex);

    auto& lock = const_cast<ReadWriteSpinLock&> (matrixLock);
    ReadWriteSpinLock::ScopedTryReadLock sl (lock);

    if (! sl.isLocked())
        return false;

    // Every envelope source must still be active for the voice.
    for (auto* item : allItems)
    {
        const auto& reading = item->node.getMainPickup().getVoiceState (voiceIndex).reading;

        if (reading.kind == 3 && (reading.numValues == nullptr || *reading.numValues == 0))
            return false;
    }

    return true;
}

void MatrixModulator::calculateBlock (int startIndex, int numValues)
{
    auto* values = getComputedValues();

    if (values == nullptr || numValues <= 0)
        return;

    float* out = values + startIndex;
    takeNewTarget();

    for (int i = 0; i < numValues; ++i)
    {
        out[i] = currentValue;

        if (stepsLeft > 0)
        {
            currentValue = --stepsLeft == 0 ? rampTarget : currentValue + step;
        }
    }

    renderConnections (out, numValues);

    if (! outputPlain.load (std::memory_order_relaxed))
        for (int i = 0; i < numValues; ++i)
            out[i] = mapToOutput (out[i]);
}

void MatrixModulator::renderConnections (float* out, int numValues) noexcept
{
    // Only the audio thread reads the matrix lists (here and in the voice calls above), so one
    // attempt fails only while a rebuild replaces them.
    ReadWriteSpinLock::ScopedTryReadLock sl (matrixLock);

    if (! sl.isLocked() || allItems.empty())
        return;

    engineVoice.setVoiceIndex (getCurrentVoice());

    matrixModulatorHelpers::ControlBlock block;
    block.channels[0] = out;
    block.numSamples = numValues;

    // Every scale connection acts on the base value before any add connection.
    for (auto* item : scaleItems)
        item->node.process (block);

    for (auto* item : addItems)
        item->node.process (block);

    engineVoice.setVoiceIndex (-1);
}

float MatrixModulator::getDefaultValue (int index) const
{
    if (index == Value)
        return (getMode() == Modulation::Pan || getMode() == Modulation::Offset) ? 0.0f : 1.0f;

    return BuiltInEnvelope::getDefaultValue (index);
}

} // namespace kobu
