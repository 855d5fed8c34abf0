/*
 * Follows edits of the network tree and turns them into a modulation record that the hosting
 * module's targets receive. Three listeners lead to rebuild(), which reads the record anew,
 * prepares the network again when its block size may differ, and passes the record on with a
 * callback to createInitData(). The constructor attaches nothing, so no edit is followed until
 * init() has run.
 */
#include "nodegraph/network/DynamicParameterModulationProperties.h"

#include "nodegraph/ranges/RangeHelpers.h"
#include "complexdata/ValueToTextConverter.h"

namespace vantra
{

DspNetwork::DynamicParameterModulationProperties::DynamicParameterModulationProperties (DspNetwork& n)
    : network (n)
{
}

DspNetwork::DynamicParameterModulationProperties::~DynamicParameterModulationProperties()
{
    // The callbacks capture this, so they are cut off before the members they use are destroyed.
    propertyListener.cancel();
    blockSizeListener.cancel();
    connectionListener.cancel();
}

void DspNetwork::DynamicParameterModulationProperties::init()
{
    using namespace kobu::valuetree;

    propertyListener.setCallback (network.getValueTree(),
                                  { "ExternalModulation", "ID", "ModColour" }, Synchronously,
                                  [this] (juce::ValueTree&, const juce::Identifier& id)
    {
        // Only "ExternalModulation" changes the record; an edited "ID" or "ModColour" needs no
        // rebuild and never prepares the network again.
        if (id == juce::Identifier ("ExternalModulation"))
            refreshConnections();
        else
            refreshIdAndColours();
    });

    // Attaching reports the current state: nothing has changed yet.
    attaching = true;

    blockSizeListener.setCallback (network.getValueTree(), { "ModulationBlockSize" }, Synchronously,
                                   [this] (const juce::Identifier&, const juce::var&)
    {
        // Without this guard, attaching would itself trigger a rebuild and a prepare. The argument
        // is false because a new block size matters even when modulation stays on.
        if (! attaching)
            rebuild (false);
    });

    auto root = network.getRootTree();
    // Created if absent, so that the connection listener has a tree to attach to.
    auto parameters = root.getOrCreateChildWithName ("Parameters", network.getUndoManager());

    // Connections sit below the individual parameters, not directly under "Parameters", hence the
    // recursion.
    connectionListener.setRecursive (true);
    connectionListener.setCallback (parameters, Synchronously, [this] (juce::ValueTree& child, bool)
    {
        if (! attaching && child.hasType ("Connection"))
            refreshConnections();
    });

    attaching = false;

    // One explicit refresh replaces the reports skipped while attaching.
    refreshConnections();
    refreshIdAndColours();
}

int DspNetwork::DynamicParameterModulationProperties::getBlockSizeToUse (int hostBlockSize) const noexcept
{
    // With a modulation block size of 64, a host size of 512 gives 64 and a host size of 32 stays
    // 32; 0 leaves the host's size alone.
    const int modBlockSize = properties.modulationBlockSize;
    auto* holder = network.getHolder();

    // A module that offers no modulation never slices its blocks: its network keeps the
    // host's block size whatever the tree asks for.
    if (properties.anyConnected && modBlockSize > 0 && modBlockSize < hostBlockSize
        && holder != nullptr && holder->offersModulationTargets())
        return modBlockSize;

    return hostBlockSize;
}

void DspNetwork::DynamicParameterModulationProperties::prepareAgain()
{
    if (refreshSuspended)
        return;

    const auto& specs = network.getCurrentSpecs();

    // Before the first prepare there are no usable specs to repeat.
    if (! network.isPrepared() || specs.numChannels <= 0 || specs.sampleRate <= 0.0 || specs.blockSize <= 0)
        return;

    // The holder's size wins when it is above 0, so that a size already lowered for modulation
    // isn't mistaken for the host's.
    int hostBlockSize = specs.blockSize;

    if (auto* h = network.getHolder(); h != nullptr && h->getHostBlockSize() > 0)
        hostBlockSize = h->getHostBlockSize();

    // The network lowers the host's block size to the modulation block size itself.
    network.prepareToPlay (specs.sampleRate, hostBlockSize);
}

void DspNetwork::DynamicParameterModulationProperties::rebuild (bool onlyWhenActiveChanges)
{
    // Edits made while suspended leave the old record in place; ending the suspension doesn't
    // catch up by itself, a refresh must be called.
    if (refreshSuspended)
        return;

    auto* holder = network.getHolder();
    // Without a holder or before the first prepare no lock is taken, and the state below then
    // makes sure that none is released.
    auto* lock = (holder != nullptr && network.isPrepared()) ? &holder->getNetworkLock() : nullptr;
    const auto state = lock != nullptr ? lock->enterWrite() : kobu::ReadWriteSpinLock::WriteState::passedDisabled;

    // Read before the record is overwritten, or a switch could not be detected. Adding a second
    // connection while one is active updates the record without preparing again.
    const bool wasActive = properties.anyConnected;
    properties.fromNetworkTree (network.getValueTree());

    if (! onlyWhenActiveChanges || wasActive != properties.anyConnected)
        prepareAgain();

    if (holder != nullptr && holder->offersModulationTargets())
        holder->updateModulationProperties (properties, [this] (int i) { return createInitData (i); });

    // Releases only what this call entered; other states leave the lock as it was.
    if (state == kobu::ReadWriteSpinLock::WriteState::entered)
        lock->exitWrite();
}

void DspNetwork::DynamicParameterModulationProperties::refreshConnections()
{
    rebuild (true);
}

void DspNetwork::DynamicParameterModulationProperties::refreshIdAndColours()
{
    if (auto* h = network.getHolder(); h != nullptr && h->offersModulationTargets())
        network.getRootTree().getOrCreateChildWithName ("Parameters", network.getUndoManager());
}

modulation::ParameterInitData DspNetwork::DynamicParameterModulationProperties::createInitData (int parameterIndex) const
{
    modulation::ParameterInitData data;

    const auto parameters = network.getRootTree().getOrCreateChildWithName ("Parameters", network.getUndoManager());
    const auto p = parameters.getChild (parameterIndex);

    // An index past the last parameter, or a negative one, yields an invalid child and so the
    // default data.
    if (! p.isValid())
        return data;

    data.value = p.getProperty ("Value", 0.0);
    data.range = RangeHelpers::getDoubleRange (p).range;

    auto converter = kobu::ValueToTextConverter::createForMode (p.getProperty ("TextToValueConverter").toString());
    // The converter is captured by value, so the function stays usable after this call returns.
    data.textConverter = [converter] (double v) { return converter (v); };
    return data;
}

} // namespace vantra
