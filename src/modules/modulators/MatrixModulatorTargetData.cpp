/*
 * Keeps a target's ranges in step between targetData, the range trees, the connection nodes and
 * the output values read by the audio code. A complete description enters through setTargetData,
 * which writes the trees; a single edited property enters through onRangePropertyChange, which
 * refreshes what depends on it. Both then publish the result to the global container's matrix
 * properties. The flags writingRangeTrees and updatingTargetData keep these updates from feeding
 * back into themselves.
 */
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

/*  The matrix modulator's target data: its input and output ranges, the range trees that store
    them, and the mapping of the normalised value to the output.
*/

namespace kobu
{

void MatrixModulator::setTargetData (const TargetData& newData)
{
    targetData = newData;
    // Has to run before updateOutputMapping(), which copies outputIsPlainRange for the audio code.
    targetData.updatePlainRangeFlags();

    writeRangeTrees();
    updateZeroOffsets();
    updateOutputMapping();

    // The ranges carry the amount: a pitch target is unipolar, a pan target bipolar, both at
    // full intensity.
    if (getMode() == Modulation::Pitch || getMode() == Modulation::Pan)
    {
        setBipolar (getMode() == Modulation::Pan);
        setIntensity (1.0f);
    }

    setBaseValue (value);
    publishTargetData();
}

void MatrixModulator::writeRangeTrees()
{
    // A ValueTree tells its listeners about each property at once. With the flag set,
    // onRangePropertyChange ignores such calls, so a half-written range, a new min beside the old
    // max, is not read back into targetData.
    const juce::ScopedValueSetter<bool> svs (writingRangeTrees, true);

    auto input = valueRange.getChildWithName ("InputRange");
    auto output = valueRange.getChildWithName ("OutputRange");

    matrixModulatorHelpers::storeRange (input, targetData.inputRange, targetData.inputRangeInverted, true);
    input.setProperty (matrixModulatorHelpers::TextConverter, targetData.textMode, nullptr);
    matrixModulatorHelpers::storeRange (output, targetData.outputRange, targetData.outputRangeInverted, false);
    output.setProperty (matrixModulatorHelpers::UseMidPositionAsZero, targetData.useMidPositionAsZero, nullptr);
}

void MatrixModulator::onRangePropertyChange (const juce::ValueTree& range, const juce::Identifier& id)
{
    if (writingRangeTrees)
        return;

    if (range.hasType ("InputRange"))
    {
        if (id == matrixModulatorHelpers::TextConverter)
        {
            targetData.textMode = range[id].toString();
        }
        else
        {
            // Properties change one at a time, so the current range is the fallback for an
            // impossible pair. Going from 0..1 to 20..100, min = 20 against max = 1 keeps 0..1;
            // once max is 100, both are read and give 20..100.
            targetData.inputRange = matrixModulatorHelpers::readRange (range, targetData.inputRange);
            targetData.inputRangeInverted = matrixModulatorHelpers::readInverted (range);
            targetData.updatePlainRangeFlags();
            setBaseValue (value);
        }
    }
    else if (range.hasType ("OutputRange"))
    {
        if (id == matrixModulatorHelpers::UseMidPositionAsZero)
        {
            targetData.useMidPositionAsZero = (bool) range[id];
            updateZeroOffsets();
        }
        else
        {
            targetData.outputRange = matrixModulatorHelpers::readRange (range, targetData.outputRange);
            // The output tree is written without a stepSize, so the output range stays continuous.
            targetData.outputRange.interval = 0.0;
            targetData.outputRangeInverted = matrixModulatorHelpers::readInverted (range);
            targetData.updatePlainRangeFlags();
            updateOutputMapping();
            setBaseValue (value);
        }
    }
    else
    {
        return;
    }

    publishTargetData();
}

void MatrixModulator::publishTargetData()
{
    auto* gc = dynamic_cast<GlobalModulatorContainer*> (container.get());

    if (gc == nullptr || updatingTargetData)
        return;

    auto& properties = gc->getMatrixProperties();
    properties.setTargetData (getTargetId(), targetData);

    // The data is stored before the message goes out, and a call that comes back here meanwhile
    // returns early instead of sending again.
    const juce::ScopedValueSetter<bool> svs (updatingTargetData, true);
    properties.sendTargetChange (getTargetId());
}

void MatrixModulator::updateZeroOffsets()
{
    // While this lock is held, renderConnections fails its one attempt and leaves that block at
    // the base value.
    ReadWriteSpinLock::ScopedWriteLock sl (matrixLock);

    for (auto* item : items)
        item->node.setZeroPosition (targetData.useMidPositionAsZero ? 1.0 : 0.0);
}

void MatrixModulator::updateOutputMapping()
{
    const auto& r = targetData.outputRange;
    outputStart.store ((float) r.start);
    outputEnd.store ((float) r.end);
    outputSkew.store ((float) r.skew);
    outputInverted.store (targetData.outputRangeInverted);
    outputPlain.store (targetData.outputIsPlainRange);
}

float MatrixModulator::mapToOutput (float v) const noexcept
{
    const float start = outputStart.load (std::memory_order_relaxed);
    const float end = outputEnd.load (std::memory_order_relaxed);
    const float skew = outputSkew.load (std::memory_order_relaxed);

    // An inverted output range runs from its end to its start.
    if (outputInverted.load (std::memory_order_relaxed))
        v = 1.0f - v;

    // With 0..100 and skew 0.5, an input of 0.5 becomes 0.5 squared, 0.25, and gives 25. The clamp
    // keeps pow from a negative base, which would give NaN; the linear branch below lets values
    // beyond 0..1 run past the range's ends.
    if (skew != 1.0f)
        return start + (end - start) * std::pow (juce::jlimit (0.0f, 1.0f, v), 1.0f / skew);

    return start + (end - start) * v;
}

} // namespace kobu
