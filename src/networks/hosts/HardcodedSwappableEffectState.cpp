#include "networks/hosts/HardcodedSwappableEffect.h"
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

#include <cmath>
#include <optional>


/*  The hardcoded effect host's attributes and stored state: setting a network parameter, and
    writing and restoring the network, its values and its embedded data.
*/

namespace kobu
{

//==============================================================================
void HardcodedSwappableEffect::setHardcodedAttribute (int index, float value)
{
    // On the threads that may wait (the message, script and loading threads) a value waits for
    // a load that another thread runs, which replaces the slot's parameter count and values; a
    // restore's own load re-enters the lock. Any other thread may be a host's audio thread.
    const auto thread = hostController != nullptr ? hostController->getEngineLocks().classifyCurrentThread() : TargetThread::UnknownThread;
    const bool mayWait = thread == TargetThread::MessageThread || thread == TargetThread::ScriptingThread || thread == TargetThread::SampleLoadingThread;
    std::optional<juce::ScopedLock> loading;

    if (mayWait)
        loading.emplace (loadingLock);

    // The value and the network it is for go together: a swap with another host, which moves
    // both under the write side, never parts them. A thread that must not wait never waits for
    // a network change either: its value is parked while the change holds the write side, and
    // goes to the host's network at the next block after it (or, while no block runs, with the
    // next value set or when the change ends). It reads back at once.
    std::optional<ReadWriteSpinLock::ScopedReadLock> reading;
    std::optional<ReadWriteSpinLock::ScopedReadUnlessWritingLock> trying;

    if (mayWait)
        reading.emplace (networkLock);
    else
        trying.emplace (networkLock);

    if (trying.has_value() && ! trying->isLocked())
    {
        parkValue (index, value);
        return;
    }

    if (parkedValues.hasValues())
    {
        // Parked values go first, where this thread may give them to the network; elsewhere
        // an older one at this index must not come after this one, which waits behind it.
        if (hostController == nullptr || ! hostController->getKillStateHandler().handsValuesToAudioThread())
        {
            takeParkedValues();
        }
        else if (double waiting = 0.0; parkedValues.getWaitingValue (index, waiting))
        {
            parkValue (index, value);
            return;
        }
    }

    applyHardcodedValue (index, value);
}

void HardcodedSwappableEffect::parkValue (int index, float value) noexcept
{
    // A network holds no more parameters than the places (a load refuses a wider one).
    if (! vantra::HandedParameterValues::canHold (index))
        return;

    parkedValues.hand (index, (double) value);

    if (auto* p = asProcessor())
        sendFilterStatisticsChange (*p);
}

void HardcodedSwappableEffect::takeParkedValues() noexcept
{
    // A network that waits for the audio thread is the one they are for: they wait with it.
    if (! parkedValues.hasValues() || nextHandedOver.load (std::memory_order_acquire))
        return;

    parkedValues.take ([this] (int i, double v) { applyHardcodedValue (i, (float) v); });
}

void HardcodedSwappableEffect::takeParkedValuesWhileNoBlockRuns()
{
    if (! parkedValues.hasValues() || hostController == nullptr || hostController->getKillStateHandler().handsValuesToAudioThread())
        return;

    ReadWriteSpinLock::ScopedReadLock sl (networkLock);
    takeParkedValues();
}

float HardcodedSwappableEffect::getNetworkParameterValue (int index) const noexcept
{
    if (double parked = 0.0; juce::isPositiveAndBelow (index, lastValues.size()) && parkedValues.getWaitingValue (index, parked))
        return (float) parked;

    return lastValues.get (index);
}

void HardcodedSwappableEffect::applyHardcodedValue (int index, float value) noexcept
{
    lastValues.set (index, value);

    // Draggable filter displays follow the parameters through the module's custom content.
    if (auto* p = asProcessor())
        sendFilterStatisticsChange (*p);

    // The host's network: the one that a load handed to the audio thread takes the value
    // before it plays.
    auto* chosen = getChosenNode();

    if (chosen == nullptr || ! juce::isPositiveAndBelow (index, chosen->getNumParameters()))
        return;

    const auto& mp = getChosenModulationProperties();

    if (index <= 15 && mp.numSlots > 0)
    {
        const int slot = mp.getSlot (index);

        if (slot != -1 && mp.getParameter (slot) != -1)
        {
            if (auto* chains = getModulationChains())
            {
                const int c = getModulationChainIndex (slot);

                if (auto* chain = chains->getChain (c))
                {
                    // The range from the network's own list, which no load rewrites (the
                    // host's list may be replaced by a load on another thread meanwhile).
                    const auto& descriptor = chosen->getParameterList().getReference (index).descriptor;
                    const ParameterRange range { hardcodedEffectHelpers::makeRange (descriptor), descriptor.inverted };
                    chain->setInitialValue ((float) hardcodedEffectHelpers::normalise (range, value));
                    return;
                }
            }
        }
    }

    // The network that the audio thread plays takes another thread's value from that thread.
    if (chosen == node.get() && handValueToAudioThread (index, value))
        return;

    // A host or interface change reaches every voice, whichever voice the audio thread renders.
    const brel::Types::PolyHandler::ScopedAllVoiceSetter allVoices (polyphonic ? &polyHandler : nullptr);
    chosen->setParameter (index, (double) value);
}

bool HardcodedSwappableEffect::handValueToAudioThread (int index, float value) noexcept
{
    // Every parameter of a network that a load accepts can wait.
    static_assert (vantra::HandedParameterValues::capacity >= SlotParameterValues::capacity);

    if (! vantra::HandedParameterValues::canHold (index) || hostController == nullptr)
        return false;

    if (hostController->getKillStateHandler().handsValuesToAudioThread())
    {
        handedValues.hand (index, (double) value);
        return true;
    }

    // The value is set at once (no block runs, a state is restored, or this is the audio
    // thread): one that still waits for the audio thread is older and must not replace it in
    // the next block. This one takes its place, and that block gives it once more.
    if (double waiting = 0.0; handedValues.getWaitingValue (index, waiting))
        handedValues.hand (index, (double) value);

    return false;
}

void HardcodedSwappableEffect::takeHandedValues() noexcept
{
    takeValuesHandedToAudioThread();

    // Then what met a network change: it is later than any value handed before it.
    takeParkedValues();
}

void HardcodedSwappableEffect::takeValuesHandedToAudioThread() noexcept
{
    if (node == nullptr || ! handedValues.hasValues())
        return;

    const brel::Types::PolyHandler::ScopedAllVoiceSetter allVoices (polyphonic ? &polyHandler : nullptr);
    const int n = node->getNumParameters();

    handedValues.take ([this, n] (int i, double v)
    {
        if (i < n)
            node->setParameter (i, v);
    });
}

juce::String HardcodedSwappableEffect::getParameterPropertyName (const juce::String& parameterName)
{
    return parameterName.removeCharacters (" \t\n/-+.,");
}

namespace hardcodedEffectHelpers
{
    /** The kinds whose content a stored tree keeps, in the order it is written. */
    constexpr brel::ExternalData::DataType storedDataTypes[] = { brel::ExternalData::DataType::Table,
                                                                 brel::ExternalData::DataType::SliderPack,
                                                                 brel::ExternalData::DataType::AudioFile };

    const juce::Identifier EmbeddedData ("EmbeddedData");
    const juce::Identifier MinValue ("MinValue");
    const juce::Identifier MaxValue ("MaxValue");
} // namespace hardcodedEffectHelpers

juce::ValueTree HardcodedSwappableEffect::writeHardcodedData (juce::ValueTree& v) const
{
    using namespace hardcodedEffectHelpers;

    // The state of the network loaded last, with the values set until now: a load or a value
    // that another thread sets meanwhile waits.
    const juce::ScopedLock loading (loadingLock);

    v.setProperty ("Network", currentNetworkId, nullptr);

    // The host's network, also one that the audio thread has not taken yet: the state holds
    // what the host chose.
    ReadWriteSpinLock::ScopedReadLock sl (networkLock);

    if (const auto* chosen = getChosenNode())
    {
        const auto& list = chosen->getParameterList();

        auto values = lastValues.toArray();

        // A value parked while a network change held the network is the one the host answers.
        for (int i = 0; i < values.size(); ++i)
            values.set (i, getNetworkParameterValue (i));

        for (int i = 0; i < list.size() && i < values.size(); ++i)
        {
            const auto name = getParameterPropertyName (list.getReference (i).descriptor.getId());

            if (name.isNotEmpty())
                v.setProperty (juce::Identifier (name), (double) values.getUnchecked (i), nullptr);
        }

        for (auto t : storedDataTypes)
        {
            juce::ValueTree container (brel::ExternalData::getDataTypeName (t, true));
            const auto& objects = dataLists[(int) t];
            const int numObjects = juce::jmin (juce::jmax (0, chosen->numDataObjects[(int) t]), objects.size());

            for (int i = 0; i < numObjects; ++i)
            {
                auto* object = objects[i].get();

                if (object == nullptr)
                    continue;

                juce::ValueTree entry (brel::ExternalData::getDataTypeName (t, false));
                entry.setProperty (EmbeddedData, object->toBase64String(), nullptr);

                if (auto* audio = dynamic_cast<const MultiChannelAudioBuffer*> (object))
                {
                    entry.setProperty (MinValue, audio->getCurrentRange().getStart(), nullptr);
                    entry.setProperty (MaxValue, audio->getCurrentRange().getEnd(), nullptr);
                }

                container.appendChild (entry, nullptr);
            }

            if (container.getNumChildren() > 0)
                v.appendChild (container, nullptr);
        }
    }

    return v;
}

void HardcodedSwappableEffect::restoreHardcodedData (const juce::ValueTree& v)
{
    using namespace hardcodedEffectHelpers;

    // A load on another thread ends first: the state is the later word.
    const juce::ScopedLock loading (loadingLock);

    // A state (a preset, a host's project) that names a network the factory does not have
    // leaves the slot without one; the rest of the state loads all the same. The name goes to
    // the console, so that the user learns what was missing.
    const auto networkId = v.getProperty ("Network").toString();

    if (networkId.isNotEmpty() && networkId != getNoNetworkId() && factory != nullptr && factory->getNumEntries() > 0 && ! getModuleList().contains (networkId))
    {
        if (auto* p = asProcessor(); p != nullptr && p->getMainController() != nullptr)
            p->getMainController()->getConsoleHandler().addConsoleMessage (p->getId() + ": unknown network " + networkId.quoted(),
                                                                           MainController::CodeHandler::Error, p);
    }

    setEffect (networkId, true);

    juce::Array<std::pair<int, float>> values;

    {
        ReadWriteSpinLock::ScopedReadLock sl (networkLock);
        const auto* chosen = getChosenNode();

        if (chosen == nullptr)
            return;

        // The data first: a network may read its tables when its parameters change.
        for (auto t : storedDataTypes)
        {
            const auto container = v.getChildWithName (brel::ExternalData::getDataTypeName (t, true));

            for (int i = 0; i < container.getNumChildren(); ++i)
            {
                const auto entry = container.getChild (i);
                auto* object = getOrAppendDataObject (t, i);

                if (object == nullptr)
                    continue;

                object->fromBase64String (entry.getProperty (EmbeddedData).toString());

                if (auto* audio = dynamic_cast<MultiChannelAudioBuffer*> (object))
                {
                    const int minValue = (int) entry.getProperty (MinValue, 0);
                    const int maxValue = juce::jmax (minValue, (int) entry.getProperty (MaxValue, 0));
                    audio->setRange ({ minValue, maxValue });
                }
            }
        }

        const auto& list = chosen->getParameterList();

        for (int i = 0; i < list.size(); ++i)
        {
            const auto& d = list.getReference (i).descriptor;
            const auto name = getParameterPropertyName (d.getId());
            const float value = name.isNotEmpty() ? (float) (double) v.getProperty (juce::Identifier (name), (double) d.defaultValue)
                                                  : d.defaultValue;
            values.add ({ d.index, value });
        }
    }

    for (const auto& [index, value] : values)
        setHardcodedAttribute (index, value);

    // A restored network starts from its restored values, as one prepared with them would: a
    // rhythm already counting, for one, would otherwise finish a period of the value it
    // replaced (the gate's first phase would last its default note value). The audio thread
    // passes a block unprocessed rather than wait for this.
    if (auto* p = asProcessor(); p != nullptr && p->getSampleRate() > 0.0 && p->getLargestBlockSize() > 0)
    {
        ReadWriteSpinLock::ScopedWriteLock sl (networkLock);

        if (auto* chosen = getChosenNode(); chosen != nullptr && (chosen != node.get() || ! preparationFailed.load()))
            chosen->reset();
    }
}

} // namespace kobu
