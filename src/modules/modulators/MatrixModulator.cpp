#include "modules/modulators/MatrixModulator.h"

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

namespace kobu
{

namespace matrixModulatorHelpers
{
    void storeRange (juce::ValueTree& v, const juce::NormalisableRange<double>& r, bool withStepSize)
    {
        v.setProperty ("min", r.start, nullptr);
        v.setProperty ("max", r.end, nullptr);

        if (withStepSize)
            v.setProperty ("stepSize", r.interval, nullptr);

        v.setProperty ("middlePosition", r.convertFrom0to1 (0.5), nullptr);
    }

    /** One channel of control-rate values, as a node processes it. */
    struct ControlBlock
    {
        float* channels[1];
        int numChannels = 1;
        int numSamples = 0;
    };

    /** Reads a range from its tree; a missing value keeps the fallback's. */
    juce::NormalisableRange<double> readRange (const juce::ValueTree& v, const juce::NormalisableRange<double>& fallback)
    {
        const double start = (double) v.getProperty ("min", fallback.start);
        const double end = (double) v.getProperty ("max", fallback.end);
        const double interval = juce::jmax (0.0, (double) v.getProperty ("stepSize", fallback.interval));

        if (! (end > start))
            return fallback;

        juce::NormalisableRange<double> r (start, end, interval);

        if (v.hasProperty ("middlePosition"))
        {
            const double mid = (double) v["middlePosition"];

            if (mid > start && mid < end)
                r.setSkewForCentre (mid);
        }

        return r;
    }

    /** The base value normalised by the input range: not clamped. */
    double normaliseInput (const juce::NormalisableRange<double>& r, double v)
    {
        const double span = r.end - r.start;

        if (span == 0.0)
            return v;

        if (r.skew != 1.0)
            return std::pow (juce::jmax (0.0, (v - r.start) / span), r.skew);

        if (r.interval != 0.0)
            v -= std::fmod (v, r.interval);

        return (v - r.start) / span;
    }

    const juce::Identifier CustomId ("CustomId");
    const juce::Identifier UseMidPositionAsZero ("UseMidPositionAsZero");
    const juce::Identifier TextConverter ("TextConverter");
} // namespace matrixModulatorHelpers

/** One connection of this target: its "Connection" tree and the node that runs it. */
struct MatrixModulator::Item
{
    /** The samples of the connection's plot. */
    static constexpr int displayLength = 5513;

    explicit Item (const juce::ValueTree& c) : connection (c)
    {
        displayBuffer->setRingBufferSize (1, displayLength);
    }

    /** Hands every property of the connection to the node. */
    void update()
    {
        const int mode = juce::roundToInt ((double) connection.getProperty (MatrixIds::Mode, 0));
        node.setMode ((double) mode);
        scale = mode == 0;
        bipolar = mode == 2;
        intensity = (float) (double) connection.getProperty (MatrixIds::Intensity, 1.0);
        node.setIntensity ((double) intensity);
        node.setAuxIntensity ((double) connection.getProperty (MatrixIds::AuxIntensity, 0.0));
        node.setInverted ((bool) connection.getProperty (MatrixIds::Inverted, false) ? 1.0 : 0.0);
        sourceIndex = juce::jlimit (-1, 64, juce::roundToInt ((double) connection.getProperty (MatrixIds::SourceIndex, -1)));
        node.setSourceIndex ((double) sourceIndex);
        node.setAuxIndex ((double) juce::jlimit (-1, 64, juce::roundToInt ((double) connection.getProperty (MatrixIds::AuxIndex, -1))));
    }

    juce::ValueTree connection;
    vantra::core::matrix_mod<256> node;
    SimpleRingBuffer::Ptr displayBuffer { new SimpleRingBuffer() };
    bool scale = true, bipolar = false;
    float intensity = 1.0f, intensityAtDragStart = 1.0f;
    int sourceIndex = -1;
};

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
                item->intensityAtDragStart = item->intensity;
                continue;
            }

            const float lower = item->scale ? 0.0f : -1.0f;
            const float v = juce::jlimit (lower, 1.0f, item->intensityAtDragStart + delta * 0.333f);
            item->connection.setProperty (MatrixIds::Intensity, v, um);
        }

        return true;
    }

    ModulationDisplayValue getModulationDisplayValue (Processor* p, juce::NormalisableRange<double> range, double value) const override
    {
        ModulationDisplayValue d;
        const double v = ModulationRangeHelpers::normalise (range, value);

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
                const double z = m->targetData.useMidPositionAsZero ? 0.5 : 0.0;
                d.scaledValue = (d.scaledValue - z) * last + z;

                if (z != 0.0)
                {
                    lower = juce::jmin (z, v);
                    upper = juce::jmax (z, v);
                }
                else
                {
                    lower = lower * (1.0 - i);
                    upper = juce::jmax (upper, lower);
                }
            }
            else
            {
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

                if (lower > upper)
                    std::swap (lower, upper);
            }
        }

        d.valueNormalized = juce::jlimit (0.0, 1.0, v);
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
    const bool bipolarOutput = m >= Modulation::Pitch && m <= Modulation::Offset;
    targetData.outputRange = bipolarOutput ? juce::NormalisableRange<double> (-1.0, 1.0) : juce::NormalisableRange<double> (0.0, 1.0);
    targetData.outputIsPlainRange = ! bipolarOutput;

    valueRange = juce::ValueTree ("ValueRange");

    juce::ValueTree inputRange ("InputRange");
    matrixModulatorHelpers::storeRange (inputRange, targetData.inputRange, true);
    inputRange.setProperty ("TextConverter", targetData.textMode, nullptr);

    juce::ValueTree outputRange ("OutputRange");
    matrixModulatorHelpers::storeRange (outputRange, targetData.outputRange, false);
    outputRange.setProperty ("UseMidPositionAsZero", false, nullptr);

    valueRange.addChild (inputRange, -1, nullptr);
    valueRange.addChild (outputRange, -1, nullptr);
    valueRange.addListener (this);
    updateOutputMapping();

    if (auto* root = mc->getMainSynthChain())
    {
        if (auto* rootChain = dynamic_cast<Chain*> (root))
        {
            if (auto* h = rootChain->getHandler())
            {
                h->addListener (this);
                observedRoot = root;
            }
        }
    }

    addAttribute ("Value", 0.0f, 0.0f, false);
    addAttribute ("SmoothingTime", 50.0f, 200.0f, false);

    init();
}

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
        juce::OwnedArray<Item> old;

        {
            ReadWriteSpinLock::ScopedWriteLock sl (matrixLock);
            scaleItems.clear();
            addItems.clear();
            allItems.clear();
            old.swapWith (items);
        }

        auto* c = dynamic_cast<GlobalModulatorContainer*> (container.get());

        for (auto* item : old)
            if (c != nullptr)
                c->getRuntimeSource().connectTarget (item->node, false);
    }
}

//==============================================================================
void MatrixModulator::init()
{
    if (container.get() != nullptr)
        return;

    auto* c = GlobalModulatorContainer::findFirst (getMainController()->getMainSynthChain());

    if (c == nullptr)
        return;

    container = c;

    {
        juce::OwnedArray<Item> old;

        {
            ReadWriteSpinLock::ScopedWriteLock sl (matrixLock);
            scaleItems.clear();
            addItems.clear();
            allItems.clear();
            old.swapWith (items);
        }
    }

    if (matrixData.isValid())
        matrixData.removeListener (this);

    matrixData = c->getRuntimeSource().getMatrixData();
    matrixData.addListener (this);

    for (const auto& connection : matrixData)
        if (isOwnConnection (connection))
            addItem (connection);

    rebuildConnections();

    // The target settings of the container's map follow every change that names this target;
    // the module is held weakly by the listener.
    c->getMatrixProperties().targetBroadcaster.addListener (*static_cast<Processor*> (this), [] (Processor& p, MatrixIds::Helpers::Properties*, juce::String targetId)
    {
        auto& m = static_cast<MatrixModulator&> (p);

        if (targetId.isEmpty() || targetId == m.getTargetId())
            m.applyBroadcastTargetData();
    });
}

void MatrixModulator::applyBroadcastTargetData()
{
    if (updatingTargetData)
        return;

    auto* gc = dynamic_cast<GlobalModulatorContainer*> (container.get());

    if (gc == nullptr)
        return;

    // The container hands out a copy of its stored settings.
    if (const auto stored = gc->getMatrixProperties().getTargetData (getTargetId()))
    {
        const juce::ScopedValueSetter<bool> svs (updatingTargetData, true);
        setTargetData (*stored);
    }
}

void MatrixModulator::processorChanged (EventType type, Processor* p)
{
    if (type == ProcessorAdded && dynamic_cast<GlobalModulatorContainer*> (p) != nullptr)
        init();
}

void MatrixModulator::setCustomId (const juce::String& newId)
{
    customId = newId;

    if (! matrixData.isValid())
        return;

    juce::Array<juce::ValueTree> own;

    for (const auto& connection : matrixData)
        if (isOwnConnection (connection))
            own.add (connection);

    for (int i = items.size(); --i >= 0;)
        if (! own.contains (items[i]->connection))
            removeItem (items[i]->connection);

    for (auto& connection : own)
        addItem (connection);

    rebuildConnections();
}

bool MatrixModulator::isOwnConnection (const juce::ValueTree& c) const
{
    return c.hasType (MatrixIds::Connection) && c[MatrixIds::TargetId].toString() == getTargetId();
}

void MatrixModulator::prepareItem (Item& item)
{
    if (getSampleRate() <= 0.0)
        return;

    // A rate the node cannot run at leaves it unprepared: it then adds nothing.
    try
    {
        item.node.prepare ({ getSampleRate() * 0.125, juce::jmax (1, getLargestBlockSize() / 8), 1, &engineVoice });
        item.node.reset();
    }
    catch (const vantra::Error&)
    {
    }
}

void MatrixModulator::addItem (const juce::ValueTree& c)
{
    for (auto* item : items)
        if (item->connection == c)
            return;

    auto item = std::make_unique<Item> (c);
    item->update();
    item->node.setZeroPosition (targetData.useMidPositionAsZero ? 1.0 : 0.0);
    item->displayBuffer->setGlobalUIUpdater (getMainController()->getGlobalUIUpdater());
    item->node.setExternalData (brel::ExternalData (item->displayBuffer.get()), 0);

    // The node asks for a modulation plot, whose length is a power of two: the connection's
    // plot keeps its own length with a plain object instead.
    item->displayBuffer->setPropertyObject (new SimpleRingBuffer::PropertyObject (item->displayBuffer.get()));
    item->displayBuffer->setRingBufferSize (1, Item::displayLength);
    prepareItem (*item);

    if (auto* gc = dynamic_cast<GlobalModulatorContainer*> (container.get()))
        gc->getRuntimeSource().connectTarget (item->node, true);

    items.add (item.release());
}

void MatrixModulator::removeItem (const juce::ValueTree& c)
{
    for (int i = 0; i < items.size(); ++i)
    {
        if (items[i]->connection != c)
            continue;

        std::unique_ptr<Item> removed;

        {
            ReadWriteSpinLock::ScopedWriteLock sl (matrixLock);
            auto* item = items[i];
            auto drop = [item] (std::vector<Item*>& list) { list.erase (std::remove (list.begin(), list.end(), item), list.end()); };
            drop (scaleItems);
            drop (addItems);
            drop (allItems);
            removed.reset (items.removeAndReturn (i));
        }

        if (auto* gc = dynamic_cast<GlobalModulatorContainer*> (container.get()))
            gc->getRuntimeSource().connectTarget (removed->node, false);

        return;
    }
}

void MatrixModulator::rebuildConnections()
{
    std::vector<Item*> newScale, newAdd, newAll;
    newScale.reserve ((size_t) items.size());
    newAdd.reserve ((size_t) items.size());
    newAll.reserve ((size_t) items.size());

    bool poly = false;

    if (auto* gc = dynamic_cast<GlobalModulatorContainer*> (container.get()))
    {
        auto* chain = gc->getModulatorChain();

        for (auto* item : items)
        {
            if (! juce::isPositiveAndBelow (item->sourceIndex, chain->getNumChildProcessors()))
                continue;

            if (auto* env = dynamic_cast<EnvelopeModulator*> (chain->getChildProcessor (item->sourceIndex)))
                if (! env->isInMonophonicMode())
                    poly = true;
        }
    }

    polyphonicEnvelope.store (poly);

    for (auto* item : items)
    {
        if (item->sourceIndex == -1)
            continue;

        newAll.push_back (item);
        (item->scale ? newScale : newAdd).push_back (item);
    }

    ReadWriteSpinLock::ScopedWriteLock sl (matrixLock);
    scaleItems.swap (newScale);
    addItems.swap (newAdd);
    allItems.swap (newAll);
}

void MatrixModulator::valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child)
{
    if (parent == matrixData && isOwnConnection (child))
    {
        addItem (child);
        rebuildConnections();
        updateAutomaticBypass();
    }
}

void MatrixModulator::valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree& child, int)
{
    if (parent == matrixData && child.hasType (MatrixIds::Connection))
    {
        const int before = items.size();
        removeItem (child);
        rebuildConnections();

        if (items.size() != before)
            updateAutomaticBypass();
    }
}

void MatrixModulator::updateAutomaticBypass()
{
    if (! items.isEmpty())
    {
        setBypassed (false, dispatch::dispatchAsync);
        return;
    }

    auto* parentChain = getCachedParent();
    ModulatorSynth* synth = nullptr;

    for (auto* p = parentChain; p != nullptr && synth == nullptr; p = p->getCachedParent())
        synth = dynamic_cast<ModulatorSynth*> (p);

    auto* gainChain = synth != nullptr ? static_cast<Processor*> (synth->getGainChain()) : nullptr;

    if (parentChain == nullptr || parentChain != gainChain)
    {
        setBypassed (true, dispatch::dispatchAsync);
        return;
    }

    // The last active envelope of a gain chain stays: the generator would lose its envelope.
    for (int i = 0; i < gainChain->getNumChildProcessors(); ++i)
    {
        auto* other = gainChain->getChildProcessor (i);

        if (other != this && dynamic_cast<EnvelopeModulator*> (other) != nullptr && ! other->isBypassed())
        {
            setBypassed (true, dispatch::dispatchAsync);
            return;
        }
    }
}

void MatrixModulator::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& id)
{
    if (tree.getParent() == valueRange)
    {
        onRangePropertyChange (tree, id);
        return;
    }

    if (tree.getParent() != matrixData || ! tree.hasType (MatrixIds::Connection))
        return;

    if (id == MatrixIds::TargetId)
    {
        if (isOwnConnection (tree))
            addItem (tree);
        else
            removeItem (tree);

        rebuildConnections();
        return;
    }

    for (auto* item : items)
    {
        if (item->connection == tree)
        {
            {
                // The node's readings and ramps change: the audio thread skips the connections
                // meanwhile.
                ReadWriteSpinLock::ScopedWriteLock sl (matrixLock);
                item->update();
            }

            if (id == MatrixIds::SourceIndex || id == MatrixIds::Mode)
                rebuildConnections();

            return;
        }
    }
}

//==============================================================================
void MatrixModulator::updateSmoothingSteps()
{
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

    if (! targetData.inputIsPlainRange)
        normalised = (float) matrixModulatorHelpers::normaliseInput (targetData.inputRange, (double) newValue);

    targetValue.store (normalised);
    targetVersion.fetch_add (1);

    updateParentChainConstant (normalised);
}

float MatrixModulator::getBypassedOutput (float normalised) const noexcept
{
    double v = (double) normalised;

    if (! targetData.outputIsPlainRange)
    {
        const auto& r = targetData.outputRange;

        if (r.skew != 1.0)
            v = r.start + (r.end - r.start) * std::exp (std::log (juce::jmax (0.0, v)) / r.skew);
        else
            v = r.start + (r.end - r.start) * v;

        if (r.interval != 0.0)
            v -= std::fmod (v, r.interval);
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

        if (std::isfinite (mapped))
            constant = mapped;
    }

    chain->setInitialValue (constant);
    setsChainConstant = chain->hasExplicitInitialValue();
}

void MatrixModulator::takeNewTarget() noexcept
{
    const int version = targetVersion.load (std::memory_order_acquire);

    if (version == seenTargetVersion)
        return;

    seenTargetVersion = version;
    const float target = targetValue.load (std::memory_order_relaxed);
    const int steps = smoothingSteps.load (std::memory_order_relaxed);
    rampTarget = target;

    if (steps > 0)
    {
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
    v.addChild (valueRange.createCopy(), -1, nullptr);
    return v;
}

void MatrixModulator::restoreFromValueTree (const juce::ValueTree& v)
{
    BuiltInEnvelope::restoreFromValueTree (v);
    setInternalAttribute (SmoothingTime, (float) v.getProperty ("SmoothingTime", 0.0f));
    setInternalAttribute (Value, (float) v.getProperty ("Value", 0.0f));
    setCustomId (v.getProperty (matrixModulatorHelpers::CustomId, juce::String()).toString());

    const auto stored = v.getChildWithName ("ValueRange");

    if (! stored.isValid())
        return;

    // A missing child reads as an empty one: the range of the defaults.
    const auto input = stored.getChildWithName ("InputRange");
    const auto output = stored.getChildWithName ("OutputRange");

    TargetData d;
    d.label = targetData.label;
    d.inputRange = matrixModulatorHelpers::readRange (input, TargetData().inputRange);
    d.outputRange = matrixModulatorHelpers::readRange (output, TargetData().outputRange);
    d.outputRange.interval = 0.0;
    d.textMode = input.getProperty (matrixModulatorHelpers::TextConverter, juce::String()).toString();
    d.useMidPositionAsZero = (bool) output.getProperty (matrixModulatorHelpers::UseMidPositionAsZero, false);
    setTargetData (d);
}

//==============================================================================
void MatrixModulator::setTargetData (const TargetData& newData)
{
    targetData = newData;
    targetData.inputIsPlainRange = TargetData::isPlainRange (targetData.inputRange);
    targetData.outputIsPlainRange = TargetData::isPlainRange (targetData.outputRange);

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
    const juce::ScopedValueSetter<bool> svs (writingRangeTrees, true);

    auto input = valueRange.getChildWithName ("InputRange");
    auto output = valueRange.getChildWithName ("OutputRange");

    matrixModulatorHelpers::storeRange (input, targetData.inputRange, true);
    input.setProperty (matrixModulatorHelpers::TextConverter, targetData.textMode, nullptr);
    matrixModulatorHelpers::storeRange (output, targetData.outputRange, false);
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
            targetData.inputRange = matrixModulatorHelpers::readRange (range, targetData.inputRange);
            targetData.inputIsPlainRange = TargetData::isPlainRange (targetData.inputRange);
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
            targetData.outputRange.interval = 0.0;
            targetData.outputIsPlainRange = TargetData::isPlainRange (targetData.outputRange);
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

    const juce::ScopedValueSetter<bool> svs (updatingTargetData, true);
    properties.sendTargetChange (getTargetId());
}

void MatrixModulator::updateZeroOffsets()
{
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
    outputPlain.store (TargetData::isPlainRange (r));
}

float MatrixModulator::mapToOutput (float v) const noexcept
{
    const float start = outputStart.load (std::memory_order_relaxed);
    const float end = outputEnd.load (std::memory_order_relaxed);
    const float skew = outputSkew.load (std::memory_order_relaxed);

    if (skew != 1.0f)
        return start + (end - start) * std::pow (juce::jlimit (0.0f, 1.0f, v), 1.0f / skew);

    return start + (end - start) * v;
}

//==============================================================================
ProcessorRangeReference MatrixModulator::getRangeReference() const
{
    ProcessorRangeReference r;
    r.processor = const_cast<MatrixModulator*> (this);
    r.index = Value;
    r.textMode = targetData.textMode;
    r.range = vantra::ParameterRange (targetData.inputRange);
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

//==============================================================================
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
