#include "modules/modulators/MatrixModulator.h"

#include "core/modulation/MatrixIds.h"
#include "frontend/controller/MainController.h"
#include "modules/generators/GlobalModulatorContainer.h"
#include "nodegraph/core/matrix_mod.h"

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

    const juce::Identifier CustomId ("CustomId");
} // namespace matrixModulatorHelpers

/** One connection of this target: its "Connection" tree and the node that runs it. */
struct MatrixModulator::Item
{
    explicit Item (const juce::ValueTree& c) : connection (c) {}

    /** Hands every property of the connection to the node. */
    void update()
    {
        const int mode = juce::roundToInt ((double) connection.getProperty (MatrixIds::Mode, 0));
        node.setMode ((double) mode);
        scale = mode == 0;
        node.setIntensity ((double) connection.getProperty (MatrixIds::Intensity, 1.0));
        node.setAuxIntensity ((double) connection.getProperty (MatrixIds::AuxIntensity, 0.0));
        node.setInverted ((bool) connection.getProperty (MatrixIds::Inverted, false) ? 1.0 : 0.0);
        sourceIndex = juce::jlimit (-1, 64, juce::roundToInt ((double) connection.getProperty (MatrixIds::SourceIndex, -1)));
        node.setSourceIndex ((double) sourceIndex);
        node.setAuxIndex ((double) juce::jlimit (-1, 64, juce::roundToInt ((double) connection.getProperty (MatrixIds::AuxIndex, -1))));
    }

    juce::ValueTree connection;
    vantra::core::matrix_mod<256> node;
    bool scale = true;
    int sourceIndex = -1;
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
    if (auto* rootChain = dynamic_cast<Chain*> (observedRoot.get()))
        if (auto* h = rootChain->getHandler())
            h->removeListener (this);

    if (matrixData.isValid())
        matrixData.removeListener (this);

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
    }
}

void MatrixModulator::valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree& child, int)
{
    if (parent == matrixData)
    {
        removeItem (child);
        rebuildConnections();
    }
}

void MatrixModulator::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& id)
{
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

    const auto& r = targetData.inputRange;
    float normalised = newValue;

    if (! targetData.inputIsPlainRange && r.end != r.start)
        normalised = (float) r.convertTo0to1 ((double) newValue);

    targetValue = normalised;

    if (smoothingSteps > 0)
    {
        step = (targetValue - currentValue) / (float) smoothingSteps;
        stepsLeft = smoothingSteps;
    }
    else
    {
        currentValue = targetValue;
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
    return v;
}

void MatrixModulator::restoreFromValueTree (const juce::ValueTree& v)
{
    BuiltInEnvelope::restoreFromValueTree (v);
    setInternalAttribute (SmoothingTime, (float) v.getProperty ("SmoothingTime", 0.0f));
    setInternalAttribute (Value, (float) v.getProperty ("Value", 0.0f));
    setCustomId (v.getProperty (matrixModulatorHelpers::CustomId, juce::String()).toString());
}

//==============================================================================
void MatrixModulator::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    BuiltInEnvelope::prepareToPlay (sampleRate, samplesPerBlock);

    if (sampleRate <= 0.0)
        return;

    init();
    updateSmoothingSteps();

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

    currentValue = targetValue;
    stepsLeft = 0;
    step = 0.0f;

    ReadWriteSpinLock::ScopedTryReadLock sl (matrixLock);

    if (sl.isLocked())
    {
        engineVoice.setVoiceIndex (voiceIndex);

        for (auto* item : allItems)
        {
            auto e = lastNoteOn;
            item->node.handleKobuEvent (e);
        }

        engineVoice.setVoiceIndex (-1);
    }

    return v;
}

void MatrixModulator::calculateBlock (int startIndex, int numValues)
{
    auto* values = getComputedValues();

    if (values == nullptr || numValues <= 0)
        return;

    float* out = values + startIndex;

    for (int i = 0; i < numValues; ++i)
    {
        out[i] = currentValue;

        if (stepsLeft > 0)
        {
            currentValue = --stepsLeft == 0 ? targetValue : currentValue + step;
        }
    }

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
