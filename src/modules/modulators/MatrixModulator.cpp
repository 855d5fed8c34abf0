/*
 * Turns the target's base value into what the render and the parent chain work with. A new value
 * is normalised by the input range, published as an atomic value and version, and picked up by
 * takeNewTarget(), which sets up the ramp towards it. While the module is bypassed, the same value
 * mapped into the output range becomes the parent chain's initial value instead. The nested query
 * reads the connection items to picture the modulation, and writes dragged intensities to the
 * connection trees rather than to the items. Construction and destruction pair the listeners and
 * links that this depends on.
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
#include "update/IntervalSteps.h"

#include <cmath>

namespace kobu
{

//==============================================================================
struct MatrixModulator::ModulationQuery : public ModulationDisplayValue::QueryFunction
{
    bool dragModulationIntensities (Processor* p, bool start, float delta) override
    {
        auto* m = dynamic_cast<MatrixModulator*> (p);

        if (m == nullptr)
            return true;

        auto* um = m->getMainController()->getControlUndoManager();

        for (auto* item : m->items)
        {
            if (item->sourceIndex == -1)
                continue;

            if (start)
            {
                // The start value is kept because each later delta counts from the start of the
                // drag. Adding it to the current intensity would accumulate the movement.
                item->intensityAtDragStart = item->intensity;
                continue;
            }

            // A scale connection takes intensities from 0 to 1, an add connection from -1 to 1.
            // Starting at 0.5, a delta of 0.6 adds 0.6 * 0.333 and gives about 0.7.
            const float lower = item->scale ? 0.0f : -1.0f;
            const float v = juce::jlimit (lower, 1.0f, item->intensityAtDragStart + delta * 0.333f);
            // The tree is written, not the item: the module's tree listener then updates the item
            // under the matrix lock, and the undo manager gets the change.
            item->connection.setProperty (MatrixIds::Intensity, v, um);
        }

        return true;
    }

    ModulationDisplayValue getModulationDisplayValue (Processor* p, juce::NormalisableRange<double> range, double value) const override
    {
        ModulationDisplayValue d;
        const double v = ModulationRangeHelpers::normalise (range, value);

        // All four values start at the plain position, so a processor of another type, or a module
        // without connections, shows an unmodulated value.
        d.valueNormalized = v;
        d.scaledValue = v;
        d.modMinValue = v;
        d.modMaxValue = v;

        auto* m = dynamic_cast<MatrixModulator*> (p);

        if (m == nullptr)
            return d;

        d.modulationActive = m->getNumActiveConnections() > 0;

        double lower = v, upper = v, sum = 0.0;

        for (auto* item : m->items)
        {
            if (item->sourceIndex == -1)
                continue;

            const double last = (double) item->node.getOutputValue();
            const double i = (double) juce::jlimit (-1.0f, 1.0f, item->intensity);

            if (item->scale)
            {
                // Scaling pulls the value towards the zero position, which is the middle when the
                // target asks for it. With z = 0.5, a value of 0.8 and an output of 0.5 give 0.3 *
                // 0.5 + 0.5 = 0.65.
                const double z = m->targetData.useMidPositionAsZero ? 0.5 : 0.0;
                d.scaledValue = (d.scaledValue - z) * last + z;

                if (z != 0.0)
                {
                    lower = juce::jmin (z, v);
                    upper = juce::jmax (z, v);
                }
                else
                {
                    // The lower end is where full modulation takes the value: 0.8 at intensity
                    // 0.25 gives a band from 0.6 to 0.8. A negative intensity raises this end
                    // instead, and the upper end follows it.
                    lower = lower * (1.0 - i);
                    upper = juce::jmax (upper, lower);
                }
            }
            else
            {
                // Add outputs are summed apart from the scaled value, so they apply after the
                // scale connections whatever the order of the items.
                sum += last;

                if (item->bipolar)
                {
                    upper += i;
                    lower -= i;
                }
                else
                {
                    lower += i;
                }

                // The ends can cross: a single unipolar connection of 0.3 at 0.4 moves the lower
                // end to 0.7, and the swap makes the band 0.4 to 0.7. A negative bipolar intensity
                // crosses them too.
                if (lower > upper)
                    std::swap (lower, upper);
            }
        }

        d.valueNormalized = juce::jlimit (0.0, 1.0, v);
        // The added part is what remains of the sum after clamping: a scaled value of 0.8 with a
        // sum of 0.5 stops at 1.0 and reports 0.2.
        d.addValue = juce::jlimit (0.0, 1.0, d.scaledValue + sum) - d.scaledValue;
        d.modMinValue = juce::jlimit (0.0, 1.0, lower);
        d.modMaxValue = juce::jlimit (0.0, 1.0, juce::jmax (lower, upper));
        d.modMinValue = juce::jmin (d.modMinValue, d.modMaxValue);
        return d;
    }
};

MatrixModulator::MatrixModulator (MainController* mc, const juce::String& id, int numVoices, Modulation::Mode m)
    : Modulation (m),
      BuiltInEnvelope (mc, id, numVoices)
{
    // This comparison relies on the order of the mode enum: a mode placed between Pitch and Offset
    // gets an output range of -1 to 1, the others 0 to 1.
    const bool bipolarOutput = m >= Modulation::Pitch && m <= Modulation::Offset;
    targetData.outputRange = bipolarOutput ? juce::NormalisableRange<double> (-1.0, 1.0) : juce::NormalisableRange<double> (0.0, 1.0);
    targetData.updatePlainRangeFlags();

    valueRange = juce::ValueTree ("ValueRange");

    juce::ValueTree inputRange ("InputRange");
    matrixModulatorHelpers::storeRange (inputRange, targetData.inputRange, false, true);
    inputRange.setProperty ("TextConverter", targetData.textMode, nullptr);

    juce::ValueTree outputRange ("OutputRange");
    matrixModulatorHelpers::storeRange (outputRange, targetData.outputRange, false, false);
    outputRange.setProperty ("UseMidPositionAsZero", false, nullptr);

    valueRange.addChild (inputRange, -1, nullptr);
    valueRange.addChild (outputRange, -1, nullptr);
    // Listening starts once both range children are filled, so building the tree does not come
    // back as a range change.
    valueRange.addListener (this);
    updateOutputMapping();

    if (auto* root = mc->getMainSynthChain())
    {
        if (auto* rootChain = dynamic_cast<Chain*> (root))
        {
            if (auto* h = rootChain->getHandler())
            {
                h->addListener (this);
                // The root is held weakly, so the destructor can tell whether the handler it
                // registered with still exists. The handler's events let the module bind to a
                // container that is added later.
                observedRoot = root;
            }
        }
    }

    addAttribute ("Value", 0.0f, 0.0f, false);
    addAttribute ("SmoothingTime", 50.0f, 200.0f, false);

    init();
}

// Callbacks are detached before the items are taken down, so no tree or target change can reach a
// module that is half gone.
MatrixModulator::~MatrixModulator()
{
    // A bypassed module leaves its chain at the neutral value it found.
    if (setsChainConstant)
        if (auto* chain = dynamic_cast<ModulatorChain*> (getCachedParent()))
            chain->setInitialValue (chain->getMode() == Modulation::Pitch ? 0.0f : Modulation::getNeutralValue (chain->getMode()));

    if (auto* rootChain = dynamic_cast<Chain*> (observedRoot.get()))
        if (auto* h = rootChain->getHandler())
            h->removeListener (this);

    if (matrixData.isValid())
        matrixData.removeListener (this);

    valueRange.removeListener (this);

    if (auto* gc = dynamic_cast<GlobalModulatorContainer*> (container.get()))
        gc->getMatrixProperties().targetBroadcaster.removeListener (*static_cast<Processor*> (this));

    {
        // The items leave the render's lists under the lock first, then their nodes are
        // disconnected, and the array deletes them at the end of this scope. If the container is
        // already gone, there is no source to disconnect from.
        juce::OwnedArray<Item> old;
        takeAllItems (old);

        auto* c = dynamic_cast<GlobalModulatorContainer*> (container.get());

        for (auto* item : old)
            if (c != nullptr)
                c->getRuntimeSource().connectTarget (item->node, false);
    }
}

//==============================================================================
void MatrixModulator::updateSmoothingSteps()
{
    // The ramp advances once per eight samples. At 48000 Hz that is 6000 steps per second, so 50
    // ms become 300 steps. Without a valid sample rate the count is 0 and the value jumps.
    const double controlRate = getSampleRate() / 8.0;

    if (controlRate <= 0.0)
    {
        smoothingSteps = 0;
        return;
    }

    smoothingSteps = juce::jmax (0, juce::roundToInt ((double) smoothingTime / (1000.0 / controlRate)));
}

void MatrixModulator::setBaseValue (float newValue)
{
    value = newValue;

    float normalised = newValue;

    // A plain input range needs no conversion, so the value passes through as it is.
    if (! targetData.inputIsPlainRange)
        normalised = (float) matrixModulatorHelpers::normaliseInput (targetData.inputRange, targetData.inputRangeInverted, (double) newValue);

    // The value is stored before the version rises. A reader that sees the new version through its
    // acquire load therefore also sees this value or a later one.
    targetValue.store (normalised);
    targetVersion.fetch_add (1);

    updateParentChainConstant (normalised);
}

// Maps a normalised value as a constant, outside the render. For a range of -1 to 1, 0.75 becomes
// -1 + 2 * 0.75 = 0.5, and in pitch mode 0.5 octaves become 6 semitones.
float MatrixModulator::getBypassedOutput (float normalised) const noexcept
{
    double v = (double) normalised;

    if (! targetData.outputIsPlainRange)
    {
        const auto& r = targetData.outputRange;

        if (targetData.outputRangeInverted)
            v = 1.0 - v;

        // The skew is applied as an exponent of 1 / skew: 0.25 with a skew of 0.5 gives 0.0625.
        // The lower limit of 0 keeps the logarithm from returning NaN for negative input.
        if (r.skew != 1.0)
            v = r.start + (r.end - r.start) * std::exp (std::log (juce::jmax (0.0, v)) / r.skew);
        else
            v = r.start + (r.end - r.start) * v;

        // The interval is in units of the output range, so it has to be applied before octaves are
        // turned into semitones.
        if (r.interval != 0.0)
            v = kobu::IntervalSteps::truncateToStep (v, r.interval);
    }

    // A pitch target's range is in octaves of twelve semitones.
    if (getMode() == Modulation::Pitch)
        v *= 12.0;

    return (float) v;
}

void MatrixModulator::updateParentChainConstant (float normalised)
{
    auto* chain = dynamic_cast<ModulatorChain*> (getCachedParent());

    if (chain == nullptr)
        return;

    const int chainMode = (int) chain->getMode();

    if (! juce::isPositiveAndBelow (chainMode, (int) Modulation::numModes))
        return;

    // Bypassed, the chain starts from the mapped "Value" instead of this module's output;
    // otherwise the module renders it and the chain starts from its neutral value. A pitch
    // chain takes semitones and compares the ratio with its neutral value, so that a target
    // bypassed at one semitone keeps its semitone.
    float constant = chainMode == Modulation::Pitch ? 0.0f : Modulation::getNeutralValue ((Modulation::Mode) chainMode);

    // An initial value that others gave the chain stays while this module renders.
    if (! isBypassed() && ! setsChainConstant)
        return;

    if (isBypassed())
    {
        const float mapped = getBypassedOutput (normalised);

        // An infinite or NaN result is dropped and the chain keeps its neutral value, as it would
        // otherwise spread into everything the chain computes.
        if (std::isfinite (mapped))
            constant = mapped;
    }

    chain->setInitialValue (constant);
    // The flag records that the chain's initial value comes from this module. It lets a later call
    // without bypass, or the destructor, put the neutral value back.
    setsChainConstant = chain->hasExplicitInitialValue();
}

void MatrixModulator::takeNewTarget() noexcept
{
    // The version is read before the value. If a write falls in between, the newer value is used
    // at once, and the next call sees the newer version and takes it again.
    const int version = targetVersion.load (std::memory_order_acquire);

    if (version == seenTargetVersion)
        return;

    seenTargetVersion = version;
    const float target = targetValue.load (std::memory_order_relaxed);
    const int steps = smoothingSteps.load (std::memory_order_relaxed);
    rampTarget = target;

    if (steps > 0)
    {
        // The ramp starts from the current value, so a target that changes in mid-ramp causes no
        // jump. From 0.2 to 0.8 in 300 steps, each step adds 0.002.
        step = (target - currentValue) / (float) steps;
        stepsLeft = steps;
    }
    else
    {
        currentValue = target;
        stepsLeft = 0;
    }
}

float MatrixModulator::getAttribute (int index) const
{
    if (index == Value)          return value;
    if (index == SmoothingTime)  return smoothingTime;

    return BuiltInEnvelope::getAttribute (index);
}

void MatrixModulator::setInternalAttribute (int index, float newValue)
{
    if (index == Value)
    {
        setBaseValue (newValue);
    }
    else if (index == SmoothingTime)
    {
        smoothingTime = newValue;
        updateSmoothingSteps();
    }
    else
    {
        BuiltInEnvelope::setInternalAttribute (index, newValue);
    }
}

juce::ValueTree MatrixModulator::storeAsValueTree() const
{
    auto v = BuiltInEnvelope::storeAsValueTree();
    v.setProperty (matrixModulatorHelpers::CustomId, customId, nullptr);
    v.setProperty ("Value", value, nullptr);
    v.setProperty ("SmoothingTime", smoothingTime, nullptr);
    // A copy is added because a value tree can have only one parent, and the module keeps using
    // its own.
    v.addChild (valueRange.createCopy(), -1, nullptr);
    return v;
}

void MatrixModulator::restoreFromValueTree (const juce::ValueTree& v)
{
    BuiltInEnvelope::restoreFromValueTree (v);
    setInternalAttribute (SmoothingTime, (float) v.getProperty ("SmoothingTime", 0.0f));
    setInternalAttribute (Value, (float) v.getProperty ("Value", 0.0f));
    // The id is set before the ranges, because the target settings are shared with the container
    // under the target id.
    setCustomId (v.getProperty (matrixModulatorHelpers::CustomId, juce::String()).toString());

    const auto stored = v.getChildWithName ("ValueRange");

    // State without a range tree leaves the current ranges as they are.
    if (! stored.isValid())
        return;

    // A missing child reads as an empty one: the range of the defaults.
    const auto input = stored.getChildWithName ("InputRange");
    const auto output = stored.getChildWithName ("OutputRange");

    TargetData d;
    // The label is not read from the stored ranges, so the current one is carried over.
    d.label = targetData.label;
    d.inputRange = matrixModulatorHelpers::readRange (input, TargetData().inputRange);
    d.inputRangeInverted = matrixModulatorHelpers::readInverted (input);
    d.outputRange = matrixModulatorHelpers::readRange (output, TargetData().outputRange);
    // The output interval is cleared whatever was stored, so a restored output range has no steps.
    d.outputRange.interval = 0.0;
    d.outputRangeInverted = matrixModulatorHelpers::readInverted (output);
    d.textMode = input.getProperty (matrixModulatorHelpers::TextConverter, juce::String()).toString();
    d.useMidPositionAsZero = (bool) output.getProperty (matrixModulatorHelpers::UseMidPositionAsZero, false);
    setTargetData (d);
}

//==============================================================================
ProcessorRangeReference MatrixModulator::getRangeReference() const
{
    ProcessorRangeReference r;
    r.processor = const_cast<MatrixModulator*> (this);
    r.index = Value;
    r.textMode = targetData.textMode;
    r.range = targetData.getInputRange();
    return r;
}

void MatrixModulator::collectMatrixModulators (ProcessorHelpers::ProcessorList& list, Processor* root)
{
    ProcessorHelpers::collectAllOfType<MatrixModulator> (list, root);
}

MatrixModulator* MatrixModulator::findMatrixTarget (Processor* root, const juce::String& targetId)
{
    ProcessorHelpers::ProcessorList list;
    collectMatrixModulators (list, root);

    for (auto& p : list)
        if (auto* m = dynamic_cast<MatrixModulator*> (p.get()); m != nullptr && m->getTargetId() == targetId)
            return m;

    return nullptr;
}

//==============================================================================
void MatrixModulator::setBypassed (bool shouldBeBypassed, dispatch::DispatchType type)
{
    BuiltInEnvelope::setBypassed (shouldBeBypassed, type);
    // The base class goes first because updating the chain's constant reads the bypass state. In
    // the other order the chain would get the value for the previous state.
    setBaseValue (value);
}

ModulationDisplayValue::QueryFunction::Ptr MatrixModulator::getModulationQueryFunction (int attributeIndex) const
{
    if (attributeIndex == Value)
        return new ModulationQuery();

    return nullptr;
}

void MatrixModulator::addMatrixConnection (int attributeIndex, int sourceIndex)
{
    if (attributeIndex != Value || container.get() == nullptr || ! matrixData.isValid())
        return;

    MatrixIds::Helpers::addConnection (matrixData, getMainController(), getTargetId(), sourceIndex);
}

juce::String MatrixModulator::getMatrixTargetId (int attributeIndex) const
{
    if (attributeIndex == Value)
        return getTargetId();

    return BuiltInEnvelope::getMatrixTargetId (attributeIndex);
}

int MatrixModulator::getNumDataObjects (DataType t) const
{
    return t == DataType::DisplayBuffer ? items.size() : 0;
}

SimpleRingBuffer* MatrixModulator::getDisplayBuffer (int index)
{
    // An index outside the array yields null here, since OwnedArray checks the range itself.
    // Connections without a source count as well, as they keep their items.
    if (auto* item = items[index])
        return item->displayBuffer.get();

    return nullptr;
}

SimpleRingBuffer* MatrixModulator::getMatrixDisplayBuffer (int sourceIndex)
{
    for (auto* item : items)
        if (item->sourceIndex == sourceIndex)
            return item->displayBuffer.get();

    return nullptr;
}

} // namespace kobu
