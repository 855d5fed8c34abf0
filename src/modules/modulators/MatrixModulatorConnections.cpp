/*
 * Keeps one item for each matrix connection that names this target, and follows changes of the
 * shared matrix tree. Adding or removing an item changes ownership and the link to the container's
 * sources, but a new item renders only after rebuildConnections() has sorted it into the scale or
 * add list, so that call has to follow. The lists are exchanged under the write lock, while
 * allocation and deletion stay outside it. Connections that are added or removed also decide
 * whether the module bypasses itself. Target settings arrive separately, through the container's
 * broadcaster.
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

/*  The matrix modulator's connections: the items it keeps for its own "Connection" trees, their
    nodes' link to the container's sources, and the automatic bypass they drive.
*/

namespace kobu
{

void MatrixModulator::init()
{
    // A bound module stays with its container, so calling this again has no effect and registers
    // no second listener.
    if (container.get() != nullptr)
        return;

    auto* c = findFirstGlobalModulatorContainer<GlobalModulatorContainer> (getMainController()->getMainSynthChain());

    if (c == nullptr)
        return;

    // The container has to be set before the items are added, since addItem() looks it up to
    // connect each node.
    container = c;

    {
        // Items of an earlier binding go; they were connected to no container.
        juce::OwnedArray<Item> old;
        takeAllItems (old);
    }

    if (matrixData.isValid())
        matrixData.removeListener (this);

    matrixData = c->getRuntimeSource().getMatrixData();
    matrixData.addListener (this);

    // Connections that already exist cause no child callback, so they are picked up here by hand.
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
        // The flag makes this method return at once if applying the settings triggers another
        // broadcast, which would otherwise go round in circles.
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

    // The id has already changed, so this finds the connections of the new target. Items that are
    // not among them belonged to the old id and are removed below.
    for (const auto& connection : matrixData)
        if (isOwnConnection (connection))
            own.add (connection);

    // The loop runs backwards because removeItem() shifts the items behind the removed one.
    for (int i = items.size(); --i >= 0;)
        if (! own.contains (items[i]->connection))
            removeItem (items[i]->connection);

    // Connections that already have an item are ignored by addItem(), so those that stay keep
    // their node and its state.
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
        // The node runs at one eighth of the audio rate: 48000 Hz with blocks of 512 samples
        // becomes 6000 Hz with blocks of 64. Blocks shorter than 8 samples still give a size of 1.
        item.node.prepare ({ getSampleRate() * 0.125, juce::jmax (1, getLargestBlockSize() / 8), 1, &engineVoice });
        item.node.reset();
    }
    catch (const vantra::Error&)
    {
    }
}

void MatrixModulator::takeAllItems (juce::OwnedArray<Item>& old)
{
    ReadWriteSpinLock::ScopedWriteLock sl (matrixLock);
    scaleItems.clear();
    addItems.clear();
    allItems.clear();
    // The arrays trade contents, so the caller passes an empty one and then owns the items.
    // Anything it held would end up in the module.
    old.swapWith (items);
}

void MatrixModulator::addItem (const juce::ValueTree& c)
{
    // One connection has at most one item. Callers may therefore offer a tree again, and
    // removeItem() can stop at the first match.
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
    // The node is prepared before it is connected, so that the source meets it with its rate,
    // buffer and settings in place.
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

        // Declared outside the locked scope, so the item outlives the lock: it is disconnected
        // below and deleted when the method returns, without holding up the audio thread.
        std::unique_ptr<Item> removed;

        {
            ReadWriteSpinLock::ScopedWriteLock sl (matrixLock);
            auto* item = items[i];
            // An item is in either the scale or the add list, or in none while it has no source.
            // Erasing it from a list that lacks it does nothing.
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
            // A source index of -1, or one beyond the container's modulators, names no processor
            // and cannot make the target polyphonic.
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
        // A connection without a source keeps its item but is left out of the render. With three
        // connections, one of them at -1, there are three items and two active connections.
        if (item->sourceIndex == -1)
            continue;

        newAll.push_back (item);
        (item->scale ? newScale : newAdd).push_back (item);
    }

    // The new lists are complete by now, so the lock covers three swaps. It is also released
    // before the old vectors free their memory, as it was declared after them.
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
        // The removed connection may belong to another target. Comparing the counts shows whether
        // an item of this module went, and the bypass is left alone otherwise.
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

    // The search goes upwards and stops at the nearest synth, whose gain chain is then compared
    // with the direct parent.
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

        // Another envelope that is not bypassed can shape the gain, so this module may step aside.
        // If the loop finds none, the bypass state stays as it was.
        if (other != this && dynamic_cast<EnvelopeModulator*> (other) != nullptr && ! other->isBypassed())
        {
            setBypassed (true, dispatch::dispatchAsync);
            return;
        }
    }
}

void MatrixModulator::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& id)
{
    // The module listens to two trees with the same callbacks: its own ranges and the container's
    // matrix. The parent of the changed tree tells them apart.
    if (tree.getParent() == valueRange)
    {
        onRangePropertyChange (tree, id);
        return;
    }

    if (tree.getParent() != matrixData || ! tree.hasType (MatrixIds::Connection))
        return;

    // A new target id can bring a connection to this module or take it away, so membership is
    // decided again before anything else.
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

            // The source and the mode decide which list an item belongs to and whether a source is
            // polyphonic. For other properties, such as the intensity, updating the item is
            // enough.
            if (id == MatrixIds::SourceIndex || id == MatrixIds::Mode)
                rebuildConnections();

            return;
        }
    }
}

} // namespace kobu
