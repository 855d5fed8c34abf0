/*
 * Collects changes to a sample map and passes them on to the map's listeners by two routes. Map
 * loads, sample counts and light property changes are recorded under pendingLock, and one queued
 * call on the message thread delivers them. Heavyweight property changes gather under asyncLock
 * until the collector's update; they are then applied to the streaming sounds with voices killed
 * and reported to the listeners in a later message-thread callback. On both routes the data is
 * stored before the delivery is triggered, and the locks are released before listeners run.
 */
#include "modules/sampler/SampleMap.h"

#include "frontend/controller/MainController.h"
#include "modules/sampler/ModulatorSampler.h"

namespace kobu
{

SampleMap::Notifier::AsyncPropertyChange::AsyncPropertyChange (ModulatorSamplerSound* sound, const juce::Identifier& i,
                                                                const juce::var& value)
    : id (i)
{
    addChange (sound, value);
}

void SampleMap::Notifier::AsyncPropertyChange::addChange (ModulatorSamplerSound* sound, const juce::var& value)
{
    // The two arrays run in parallel, so a sound and its value share an index. A repeated sound
    // keeps its place and takes the newer value: (A, 1), (B, 2), (A, 3) ends as sounds A, B with
    // values 3, 2.
    const int index = sounds.indexOf (sound);

    if (index < 0)
    {
        sounds.add (sound);
        values.add (value);
    }
    else if (index < values.size())
    {
        values.set (index, value);
    }
}

//==============================================================================
SampleMap::Notifier::Notifier (SampleMap& p)
    : parent (p)
{
}

SampleMap::Notifier::~Notifier()
{
    // Pending deliveries are cut off before the members go. Clearing the master reference turns
    // the weak reference in an already posted heavyweight callback null, so that callback does
    // nothing.
    collector.cancelPendingUpdate();
    clearDispatchableReferences();
    masterReference.clear();
}

// Merges by sound index: setting one property of sound 3 twice and another once leaves a single
// record with two properties, the first holding its latest value. Records keep the order in which
// their sounds first changed.
void SampleMap::Notifier::addPropertyChange (int soundIndex, const juce::Identifier& id, const juce::var& newValue)
{
    {
        const juce::ScopedLock sl (pendingLock);

        bool found = false;

        for (auto* record : pendingChanges)
        {
            if (record->soundIndex == soundIndex)
            {
                record->properties.set (id, newValue);
                found = true;
                break;
            }
        }

        if (! found)
        {
            auto* record = pendingChanges.add (new PropertyChange());
            record->soundIndex = soundIndex;
            record->properties.set (id, newValue);
        }
    }

    queueLightWeightUpdateIfIdle();
}

// Groups by property rather than by sound, so one property set on many sounds becomes one entry
// that lists them all.
void SampleMap::Notifier::addHeavyweightPropertyChange (ModulatorSamplerSound* sound, const juce::Identifier& id,
                                                         const juce::var& newValue)
{
    {
        const juce::ScopedLock sl (asyncLock);

        bool found = false;

        for (auto& change : asyncPendingChanges)
        {
            if (change.id == id)
            {
                change.addChange (sound, newValue);
                found = true;
                break;
            }
        }

        if (! found)
            asyncPendingChanges.add (AsyncPropertyChange (sound, id, newValue));
    }

    collector.triggerAsyncUpdate();
}

void SampleMap::Notifier::sendMapChangeMessage (juce::NotificationType type)
{
    if (type == juce::dontSendNotification)
        return;

    // The reference is taken here, on the thread that loaded the map: the delivery on the
    // message thread must not read the map's entry while the next load replaces it.
    const auto reference = parent.getReference();

    {
        const juce::ScopedLock sl (pendingLock);
        mapWasChanged = true;
        // A new map implies a new sample count, so the separate count message is dropped. If two
        // loads precede the delivery, listeners get one call with the second reference.
        sampleAmountWasChanged = false;
        pendingMapReference = reference;
    }

    // Any other type runs the listeners on the calling thread before returning. A delivery queued
    // earlier still runs and handles whatever is left by then.
    if (type == juce::sendNotificationAsync)
        queueLightWeightUpdateIfIdle();
    else
        handleLightWeightPropertyChanges();
}

void SampleMap::Notifier::sendSampleAmountChangeMessage()
{
    {
        const juce::ScopedLock sl (pendingLock);
        sampleAmountWasChanged = true;
    }

    queueLightWeightUpdateIfIdle();
}

void SampleMap::Notifier::queueLightWeightUpdateIfIdle()
{
    {
        const juce::ScopedLock sl (pendingLock);

        // Testing and setting the flag under one lock lets a single caller queue the delivery: ten
        // changes made before it runs post one call.
        if (lightWeightUpdatePending)
            return;

        lightWeightUpdatePending = true;
    }

    triggerLightWeightUpdate();
}

void SampleMap::Notifier::triggerLightWeightUpdate()
{
    parent.getSampler()->getMainController()->getLockFreeDispatcher().callOnMessageThread (this, [] (Dispatchable* d)
    {
        // The lambda captures nothing; the notifier comes back as the Dispatchable passed in
        // above.
        auto* n = static_cast<Notifier*> (d);

        // Cleared first: news that arrives while the listeners run queues a new delivery.
        {
            const juce::ScopedLock sl (n->pendingLock);
            n->lightWeightUpdatePending = false;
        }

        n->handleLightWeightPropertyChanges();
        return Dispatchable::Status::done;
    });
}

void SampleMap::Notifier::handleLightWeightPropertyChanges()
{
    // Each pass sends one kind of news: a map change first, else a count change, else the property
    // records. With a map change and two records waiting, this pass sends sampleMapChanged and
    // queues another that sends both records.
    bool mapChanged = false, amountChanged = false;
    PoolHelpers::Reference ref;

    {
        const juce::ScopedLock sl (pendingLock);
        mapChanged = mapWasChanged;
        ref = pendingMapReference;
        amountChanged = sampleAmountWasChanged;

        if (mapChanged)
            mapWasChanged = sampleAmountWasChanged = false;
        else if (amountChanged)
            sampleAmountWasChanged = false;
    }

    if (mapChanged)
    {
        parent.forEachListener ([&ref] (Listener& l) { l.sampleMapChanged (ref); });
    }
    else if (amountChanged)
    {
        parent.forEachListener ([] (Listener& l) { l.sampleAmountChanged(); });
    }
    else
    {
        // Takes one record at a time so that the lock is free while listeners run. Changes added
        // meanwhile join the list and go out in this same loop.
        for (;;)
        {
            std::unique_ptr<PropertyChange> record;

            {
                const juce::ScopedLock sl (pendingLock);

                if (pendingChanges.isEmpty())
                    break;

                record.reset (pendingChanges.removeAndReturn (0));
            }

            // The index is resolved at delivery, not when the change was recorded; a record whose
            // index has no sound by now is dropped.
            if (auto* sound = parent.getSampler()->getSamplerSound (record->soundIndex))
            {
                parent.forEachListener ([&record, sound] (Listener& l)
                {
                    for (const auto& nv : record->properties)
                        l.samplePropertyChanged (sound, nv.name, nv.value);
                });
            }
        }
    }

    // Whatever stayed behind goes out with the next delivery.
    bool anyLeft = false;

    {
        const juce::ScopedLock sl (pendingLock);
        anyLeft = mapWasChanged || sampleAmountWasChanged || ! pendingChanges.isEmpty();
    }

    if (anyLeft)
        queueLightWeightUpdateIfIdle();
}

void SampleMap::Notifier::handleHeavyweightPropertyChanges()
{
    auto* sampler = parent.getSampler();

    sampler->callWithVoicesKilled ([] (Processor* p)
    {
        // This lambda captures nothing either, so it finds the notifier again through the
        // processor it is given.
        auto* s = dynamic_cast<ModulatorSampler*> (p);
        auto* map = s != nullptr ? s->getSampleMap() : nullptr;

        if (map == nullptr)
            return SafeFunctionCall::succeeded;

        auto& n = map->getNotifier();
        juce::Array<AsyncPropertyChange> changes;

        // Held until the lambda returns, so it covers the whole application to the streaming
        // sounds. The order is sample lock first, then asyncLock; keep it when adding code here.
        LockHelpers::ScopedLock sl (s->getMainController()->getEngineLocks(), LockHelpers::Type::SampleLock);

        {
            const juce::ScopedLock al (n.asyncLock);
            // Swapping empties the pending list at once, so asyncLock is held briefly and changes
            // arriving from now on form the next batch.
            changes.swapWith (n.asyncPendingChanges);
        }

        for (const auto& change : changes)
        {
            for (int i = 0; i < change.sounds.size(); ++i)
            {
                auto* sound = change.sounds.getObjectPointerUnchecked (i);

                // A sound may have left the map since its change was recorded. The streaming
                // sounds take the value as an int, while listeners later receive the original var.
                if (sound != nullptr && ! sound->isRemoved())
                    sound->applyToStreamingSounds (change.id, (int) change.values[i]);
            }
        }

        juce::WeakReference<Notifier> weak (&n);

        // The batch is captured by copy because the local array is gone when the callback runs.
        juce::MessageManager::callAsync ([weak, changes]
        {
            if (auto* notifier = weak.get())
                notifier->handleHeavyweightPropertyChangesIdle (changes);
        });

        return SafeFunctionCall::succeeded;
    }, true);
}

void SampleMap::Notifier::handleHeavyweightPropertyChangesIdle (const juce::Array<AsyncPropertyChange>& changes)
{
    for (const auto& change : changes)
    {
        for (int i = 0; i < change.values.size(); ++i)
        {
            if (auto* sound = change.sounds[i].get())
            {
                const auto value = change.values[i];
                parent.forEachListener ([sound, &change, &value] (Listener& l) { l.samplePropertyChanged (sound, change.id, value); });
            }
        }
    }
}

bool SampleMap::Notifier::hasPendingChanges() const
{
    {
        // Released before asyncLock is taken, so the two are not nested. The answer is a snapshot
        // that another thread may outdate immediately.
        const juce::ScopedLock sl (pendingLock);

        if (lightWeightUpdatePending || mapWasChanged || sampleAmountWasChanged || ! pendingChanges.isEmpty())
            return true;
    }

    const juce::ScopedLock al (asyncLock);
    return ! asyncPendingChanges.isEmpty() || collector.isUpdatePending();
}

} // namespace kobu
