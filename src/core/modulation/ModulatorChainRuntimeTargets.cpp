#include "core/modulation/ModulatorChain.h"

#include "core/modulation/ExternalDataOwners.h"
#include "core/modulation/ModulationBuffers.h"
#include "core/modulation/ModulationIds.h"
#include "core/modulation/ModulatorFactories.h"
#include "nodegraph/core/OpaqueNode.h"
#include "complexdata/Table.h"

#include <cmath>

/*  The modulator chain as a source of runtime targets: its connection to the nodes that
    listen to it and the values they pull.
*/

namespace kobu
{

//==============================================================================
int ModulatorChain::RuntimeTargetSource::computeTargetHash() const
{
    auto* owner = chain.getParentProcessor();

    if (owner == nullptr)
        return -1;

    for (int i = 0; i < owner->getNumChildProcessors(); ++i)
    {
        if (owner->getChildProcessor (i) != &chain)
            continue;

        if (dynamic_cast<ModulatedSoundGenerator*> (owner) != nullptr)
            return i == 1 ? 90002 : (i == 2 ? 90001 : 5000);

        return 5000;
    }

    return -1;
}

ModulatorChain::RuntimeTargetSource::SignalSource ModulatorChain::RuntimeTargetSource::connect()
{
    const double controlRate = chain.getSampleRate() * 0.125;
    const int n = chain.getLargestBlockSize() / 8;

    numConnections.fetch_add (1);

    if (n > 0 && published.getNumSamples() < n)
    {
        // The audio thread writes the published values: they change size under its lock. Until
        // the chain publishes, a target reads the chain's initial value (no change): a chain
        // that is never computed (switched off, as the root chain's pitch chain) publishes
        // nothing, and a cleared buffer would read as a ratio or gain of 0.
        LockHelpers::ScopedLock sl (chain.getEngineLocks(), LockHelpers::Type::AudioLock, chain.isAttachedToTree());

        published.setSize (1, n, false, false, false);
        juce::FloatVectorOperations::fill (published.getWritePointer (0), chain.getInitialValue(), n);
        publishedCleared = true;
    }

    numPublishedValues = published.getNumSamples();

    SignalSource s;
    s.source = this;
    s.pull = [this] { return pull(); };
    s.controlRate = controlRate;
    s.numValuesPerBlock = n;
    return s;
}

ModulatorChain::RuntimeTargetSource::SignalSource ModulatorChain::RuntimeTargetSource::disconnect()
{
    const int newCount = juce::jmax (numConnections.load(), 1) - 1;
    numConnections.store (newCount);

    if (newCount == 0)
    {
        LockHelpers::ScopedLock sl (chain.getEngineLocks(), LockHelpers::Type::AudioLock, chain.isAttachedToTree());

        published.setSize (0, 0);
        publishedCleared = false;
        numPublishedValues = 0;
    }
    else
    {
        numPublishedValues = published.getNumSamples();
    }

    return {};
}

kobu::runtime_target::connection ModulatorChain::RuntimeTargetSource::createConnection()
{
    using namespace kobu::runtime_target;

    connection c;
    c.source = this;

    c.connectFunction = [] (source_base* s, target_base* t)
    {
        auto* self = static_cast<RuntimeTargetSource*> (s);
        const auto record = self->connect();

        vantra::modulation::SignalSource table;
        table.sampleRate = record.controlRate;
        table.count = record.numValuesPerBlock;
        table.slots[0].readerData = self;
        table.slots[0].reader = &RuntimeTargetSource::readSlot;

        if (auto* target = dynamic_cast<vantra::modulation::signal_target*> (t))
            target->onValue (table);

        return true;
    };

    c.disconnectFunction = [] (source_base* s, target_base* t)
    {
        static_cast<RuntimeTargetSource*> (s)->disconnect();

        if (auto* target = dynamic_cast<vantra::modulation::signal_target*> (t))
            target->onValue ({});

        return true;
    };

    return c;
}

void ModulatorChain::connectToRuntimeTargets (vantra::OpaqueNode& node, bool shouldAdd)
{
    if (! node.hasRuntimeTargets())
        return;

    // The node's pickups read what the connection hands them while the audio thread renders.
    LockHelpers::ScopedLock sl (getEngineLocks(), LockHelpers::Type::AudioLock, isAttachedToTree());
    node.connectToRuntimeTarget (shouldAdd, runtimeSource.createConnection());
}

void ModulatorChain::RuntimeTargetSource::readSlot (vantra::modulation::SlotValue& r, void* data, const KobuEvent*, bool)
{
    const auto p = static_cast<RuntimeTargetSource*> (data)->pull();
    r.kind = p.kind;
    r.data = p.values;
    r.constant = 0.0f;
    r.numValues = p.numValues;
    r.voiceStates = p.eventStates;
}

ModulatorChain::RuntimeTargetSource::PullRecord ModulatorChain::RuntimeTargetSource::pull()
{
    PullRecord r;
    r.kind = 3;
    r.values = getPublishedValues();
    r.unused = 0;
    r.numValues = &numPublishedValues;
    r.eventStates = chain.eventStates;
    publishedCleared = false;
    return r;
}

} // namespace kobu
