/*
 * Keeps a chain's ownership arrays, its display order and its in-use lists in step whenever a
 * modulator is added, removed, cleared or bypassed. A change follows one pattern: the lists are
 * edited inside a ScopedTreeLock, refreshInUseLists() recomputes the flags and order before the
 * locks are released, and slow work such as deleting modulators or compiling scripts stays
 * outside. The audio thread reads the same lists and flags, so an edit without the locks could
 * pull an entry away while it walks them. Bypass touches only the in-use lists, while ownership
 * and modulatorOrder change only on add, remove and clear.
 */
#include "core/modulation/ModulatorChain.h"

#include "core/modulation/ExternalDataOwners.h"
#include "core/modulation/ModulationBuffers.h"
#include "core/modulation/ModulationIds.h"
#include "core/modulation/ModulatorFactories.h"
#include "frontend/controller/MainController.h"
#include "nodegraph/core/OpaqueNode.h"
#include "complexdata/Table.h"

#include <cmath>

/*  The modulator chain's handler: adding, removing and clearing its modulators, their kind
    lists, their constrainers and their bypass.
*/

namespace kobu
{

namespace modulatorChainHelpers
{
    /** Takes the IteratorLock, then the AudioLock, while the chain is attached to the tree. */
    struct ScopedTreeLock
    {
        explicit ScopedTreeLock (ModulatorChain& c)
            : iteratorLock (c.getMainController()->getEngineLocks(), LockHelpers::Type::IteratorLock, c.isAttachedToTree()),
              audioLock (c.getMainController()->getEngineLocks(), LockHelpers::Type::AudioLock, c.isAttachedToTree())
        {
        }

        // Members are constructed in declaration order, so this order is what takes the
        // IteratorLock first and releases it last. Reordering the declaration would reverse the
        // locking order, whatever the initialiser list says.
        LockHelpers::ScopedLock iteratorLock, audioLock;
    };

    /** Suspends the main controller's audio processing for its lifetime. */
    struct ScopedProcessingSuspension
    {
        // A null controller is accepted and turns both the constructor and the destructor into
        // no-ops.
        explicit ScopedProcessingSuspension (MainController* m) : mc (m)
        {
            if (mc != nullptr)
                mc->setProcessingSuspended (true);
        }

        ~ScopedProcessingSuspension()
        {
            if (mc != nullptr)
                mc->setProcessingSuspended (false);
        }

        MainController* mc;
    };

    /** The owned constrainer of a factory, or the one in force when it owns none. */
    FactoryType::Constrainer* getConstrainerToPassOn (FactoryType* f)
    {
        if (f == nullptr)
            return nullptr;

        if (auto* mf = dynamic_cast<ModulatorFactoryType*> (f))
            if (auto* owned = mf->getOwnedConstrainer())
                return owned;

        return f->getConstrainer();
    }
} // namespace modulatorChainHelpers

//==============================================================================
ModulatorChain::ModulatorChainHandler::ModulatorChainHandler (ModulatorChain& c)
    : chain (c)
{
}

ModulatorChain::ModulatorChainHandler::~ModulatorChainHandler() = default;

// The index counts in chain order and includes bypassed modulators, because bypassing leaves
// modulatorOrder alone. An index out of range gives null, since juce::Array returns a default
// value there.
Processor* ModulatorChain::ModulatorChainHandler::getProcessor (int processorIndex)
{
    return chain.modulatorOrder[processorIndex];
}

const Processor* ModulatorChain::ModulatorChainHandler::getProcessor (int processorIndex) const
{
    return chain.modulatorOrder[processorIndex];
}

int ModulatorChain::ModulatorChainHandler::getNumProcessors() const
{
    return chain.modulatorOrder.size();
}

// Hands the constrainer down through all nesting levels: for each internal chain of the modulator
// it sets the factory's rule, then recurses into the modulators that chain already holds. The
// recursion carries the same constrainer on even below a chain that kept its own rule. Internal
// chains are expected as the first child processors, which is why the index runs up to
// getNumInternalChains().
void ModulatorChain::ModulatorChainHandler::constrainInternalChains (Modulator* m, FactoryType::Constrainer* c)
{
    for (int i = 0; i < m->getNumInternalChains(); ++i)
    {
        auto* internalChain = dynamic_cast<ModulatorChain*> (m->getChildProcessor (i));

        if (internalChain == nullptr)
            continue;

        // A chain whose module gave it a rule of its own (the LFO's chains refuse global
        // envelopes) keeps that rule; only the others take the parent's.
        if (auto* f = internalChain->getFactoryType())
        {
            auto* mf = dynamic_cast<ModulatorFactoryType*> (f);

            // A factory of another type than ModulatorFactoryType has no owned constrainer to ask
            // for, so it takes the parent's rule as well.
            if (mf == nullptr || mf->getOwnedConstrainer() == nullptr)
                f->setConstrainer (c, false);
        }

        for (auto* child : internalChain->modulatorOrder)
            constrainInternalChains (child, c);
    }
}

void ModulatorChain::ModulatorChainHandler::takeOutOfKindLists (Modulator* m)
{
    allInUse.remove (m);

    if (auto* e = dynamic_cast<EnvelopeModulator*> (m))
    {
        // Both envelope lists are searched without asking for the monophonic state, so the
        // envelope is found in whichever list it was put into earlier.
        polyEnvelopesInUse.remove (e);
        monoEnvelopesInUse.remove (e);
    }
    else if (auto* v = dynamic_cast<VoiceStartModulator*> (m))
    {
        voiceStartsInUse.remove (v);
    }
    else if (auto* t = dynamic_cast<TimeVariantModulator*> (m))
    {
        timeVariantsInUse.remove (t);
    }
}

void ModulatorChain::ModulatorChainHandler::putIntoKindLists (Modulator* m)
{
    allInUse.insert (m);

    if (auto* e = dynamic_cast<EnvelopeModulator*> (m))
    {
        // Inserting into one list and removing from the other keeps an envelope in exactly one of
        // them, even if its monophonic state changed since it was last listed. Calling this for a
        // modulator already in use is harmless, as insert() skips entries it finds.
        if (e->isInMonophonicMode())
        {
            monoEnvelopesInUse.insert (e);
            polyEnvelopesInUse.remove (e);
        }
        else
        {
            polyEnvelopesInUse.insert (e);
            monoEnvelopesInUse.remove (e);
        }
    }
    else if (auto* v = dynamic_cast<VoiceStartModulator*> (m))
    {
        voiceStartsInUse.insert (v);
    }
    else if (auto* t = dynamic_cast<TimeVariantModulator*> (m))
    {
        timeVariantsInUse.insert (t);
    }
}

void ModulatorChain::ModulatorChainHandler::add (Processor* newProcessor, Processor* siblingToInsertBefore)
{
    auto* m = dynamic_cast<Modulator*> (newProcessor);

    // Only modulators belong into a modulator chain.
    jassert (m != nullptr);

    if (m == nullptr)
        return;

    auto* mc = chain.getMainController();

    {
        modulatorChainHelpers::ScopedProcessingSuspension suspension (mc);

        const auto colour = chain.getColour();
        m->setColour (colour);

        for (int i = 0; i < m->getNumInternalChains(); ++i)
            if (auto* child = dynamic_cast<Modulator*> (m->getChildProcessor (i)))
                child->setColour (colour);

        constrainInternalChains (m, modulatorChainHelpers::getConstrainerToPassOn (chain.getFactoryType()));

        // Preparation happens before the modulator enters any list, so the audio thread does not
        // meet it unprepared. In a chain that is not prepared yet, this step is left out.
        if (chain.isPrepared())
            m->prepareToPlay (chain.getSampleRate(), chain.getLargestBlockSize());

        // A null sibling, one that is not a modulator or one from elsewhere gives -1, which leads
        // to appending below. With the order A, B, C and sibling B the index is 1, and the result
        // is A, new, B, C.
        const int insertIndex = chain.modulatorOrder.indexOf (dynamic_cast<Modulator*> (siblingToInsertBefore));

        m->setParentProcessor (&chain);
        m->getModulation().setGainOrigin (chain.getGainOrigin());

        {
            modulatorChainHelpers::ScopedTreeLock sl (chain);

            m->setAttachedToTree (chain.isAttachedToTree());

            if (auto* v = dynamic_cast<VoiceStartModulator*> (m))
            {
                chain.ownedVoiceStarts.add (v);
                voiceStartsInUse.insert (v);
            }
            else if (auto* e = dynamic_cast<EnvelopeModulator*> (m))
            {
                chain.ownedEnvelopes.add (e);

                if (e->isInMonophonicMode())
                    monoEnvelopesInUse.insert (e);
                else
                    polyEnvelopesInUse.insert (e);
            }
            else if (auto* t = dynamic_cast<TimeVariantModulator*> (m))
            {
                chain.ownedTimeVariants.add (t);
                timeVariantsInUse.insert (t);
            }

            allInUse.insert (m);

            if (juce::isPositiveAndBelow (insertIndex, chain.modulatorOrder.size()))
                chain.modulatorOrder.insert (insertIndex, m);
            else
                chain.modulatorOrder.add (m);

            // The insertions above append to the in-use lists, so the refresh is needed to bring
            // the new entry to its place in the chain and to raise the flags.
            refreshInUseLists();
        }

        // A script modulator compiles as soon as it is in the chain, whoever added it. The
        // children of a chain that is being restored wait for their stored scripts: their own
        // restore compiles them, or the builder of the tree compiles every script once it stands.
        if (! chain.isAddingRestoredChildren())
            if (mc != nullptr)
                mc->startScriptCompilation (m);

        if (auto* tableOwner = dynamic_cast<LookupTableProcessor*> (m))
        {
            // The table can outlive this call's context, so the converter holds only a weak
            // reference to the modulator and looks it up each time. Once the modulator is gone, or
            // if the chain had no text converter, the table's default text is used. The text
            // converter and the mode are copied now, while intensity and bipolar state are read
            // live.
            const juce::WeakReference<Processor> weakModulator (m);
            const auto textConverter = chain.textConverter;
            const auto chainMode = chain.getMode();

            tableOwner->addYValueConverter ([weakModulator, textConverter, chainMode] (float v)
            {
                auto* p = dynamic_cast<Modulator*> (weakModulator.get());

                if (p == nullptr || ! textConverter)
                    return Table::defaultValueToText (v);

                auto& modulation = p->getModulation();
                const float intensity = modulation.getIntensity();
                float y;

                // Pitch and Pan values are offsets around zero: v = 0.75 with intensity 12 gives 6
                // when bipolar and 9 when unipolar. In the other modes the intensity sets how far
                // the value may drop below 1: v = 0.5 with intensity 0.4 gives 0.6 + 0.2 = 0.8,
                // and v = 1 stays at 1.
                if (chainMode == Pitch || chainMode == Pan)
                    y = modulation.isBipolar() ? (v - 0.5f) * intensity * 2.0f : v * intensity;
                else
                    y = (1.0f - intensity) + v * intensity;

                return textConverter (y);
            }, m);
        }

        chain.getDispatcher().getOtherSender().sendChangeMessage (3, dispatch::dispatchAsync);
    }

    // Listeners are told after the suspension has ended, when the modulator is already listed and
    // owned.
    sendChangeMessage (Listener::ProcessorAdded, m);
}

void ModulatorChain::ModulatorChainHandler::remove (Processor* processorToBeRemoved, bool deleteProcessor)
{
    // This goes out before anything changes, so listeners can still use the processor and find it
    // in the chain.
    sendChangeMessage (Listener::ProcessorRemoved, processorToBeRemoved);

    auto* m = dynamic_cast<Modulator*> (processorToBeRemoved);

    if (m == nullptr)
        return;

    {
        modulatorChainHelpers::ScopedTreeLock sl (chain);

        m->setAttachedToTree (false);
        takeOutOfKindLists (m);

        chain.modulatorOrder.removeAllInstancesOf (m);

        // The false argument releases the pointer from its owning array without deleting it, so no
        // destructor runs while the locks are held.
        if (auto* v = dynamic_cast<VoiceStartModulator*> (m))
            chain.ownedVoiceStarts.removeObject (v, false);
        else if (auto* e = dynamic_cast<EnvelopeModulator*> (m))
            chain.ownedEnvelopes.removeObject (e, false);
        else if (auto* t = dynamic_cast<TimeVariantModulator*> (m))
            chain.ownedTimeVariants.removeObject (t, false);

        refreshInUseLists();
    }

    // With deleteProcessor false, the caller receives ownership. Otherwise deletion is possible
    // here because no list refers to the modulator any more.
    if (deleteProcessor)
        delete m;
}

void ModulatorChain::ModulatorChainHandler::clear()
{
    sendChangeMessage (Listener::Cleared, nullptr);

    // Declared outside the locked block so that the swapped-in modulators survive it and are
    // destroyed afterwards.
    juce::OwnedArray<VoiceStartModulator> voiceStarts;
    juce::OwnedArray<EnvelopeModulator> envelopes;
    juce::OwnedArray<TimeVariantModulator> timeVariants;

    {
        // The audio thread walks the in-use lists: they change only under the locks. The
        // modulators are deleted after the locks are released.
        modulatorChainHelpers::ScopedTreeLock sl (chain);

        voiceStartsInUse.clear();
        timeVariantsInUse.clear();
        polyEnvelopesInUse.clear();
        monoEnvelopesInUse.clear();
        allInUse.clear();

        // Must run before modulatorOrder is emptied, since that array is what reaches modulators
        // of every kind, including bypassed ones.
        for (auto* m : chain.modulatorOrder)
            m->setAttachedToTree (false);

        // The local arrays are empty, so each swap moves the whole content out and leaves the
        // chain's array empty, by exchanging pointers only.
        voiceStarts.swapWith (chain.ownedVoiceStarts);
        envelopes.swapWith (chain.ownedEnvelopes);
        timeVariants.swapWith (chain.ownedTimeVariants);
        chain.modulatorOrder.clear();

        refreshInUseLists();
    }

    while (! envelopes.isEmpty())
        envelopes.removeLast();

    while (! timeVariants.isEmpty())
        timeVariants.removeLast();

    while (! voiceStarts.isEmpty())
        voiceStarts.removeLast();
}

void ModulatorChain::ModulatorChainHandler::handleBypassChange (Processor* p, bool isBypassed)
{
    auto* m = dynamic_cast<Modulator*> (p);

    // A modulator that is not in this chain is ignored entirely: no list changes and no message is
    // sent.
    if (m == nullptr || ! chain.modulatorOrder.contains (m))
        return;

    const bool isEnvelope = dynamic_cast<EnvelopeModulator*> (m) != nullptr;

    {
        modulatorChainHelpers::ScopedTreeLock sl (chain);

        if (isBypassed)
            takeOutOfKindLists (m);
        else
            putIntoKindLists (m);

        refreshInUseLists();
    }

    // Applies in both directions, to switching an envelope off as well as on, and waits until the
    // locks are released. Bypassing other kinds leaves sounding voices alone.
    if (isEnvelope)
        if (auto* mc = chain.getMainController())
            mc->requestAllNotesOff();

    sendChangeMessage (Listener::BypassChanged, p);
}

// Expects the caller to hold the tree locks and to have finished its edits to both the in-use
// lists and modulatorOrder, because the flags come from the former and the sort keys from the
// latter.
void ModulatorChain::ModulatorChainHandler::refreshInUseLists()
{
    anyVoiceStartInUse.store (! voiceStartsInUse.isEmpty());
    anyPolyEnvelopeInUse.store (! polyEnvelopesInUse.isEmpty());
    anyTimeVariantInUse.store (! timeVariantsInUse.isEmpty());
    anyMonoEnvelopeInUse.store (! monoEnvelopesInUse.isEmpty());
    anyInUse.store (! allInUse.isEmpty());

    auto& order = chain.modulatorOrder;
    // The sort key is the index in modulatorOrder. After a modulator was inserted before B in A,
    // B, C, the list reads A, B, C, new with keys 0, 2, 3, 1 and is sorted to A, new, B, C.
    auto position = [&order] (Modulator* m) { return order.indexOf (m); };

    voiceStartsInUse.sortBy (position);
    timeVariantsInUse.sortBy (position);
    polyEnvelopesInUse.sortBy (position);
    allInUse.sortBy (position);

    // The offsets were combined from the previous set of modulators, so they are dropped whenever
    // that set changes. A chain without such offsets has nothing to reset.
    if (auto* offsets = chain.combinedOffsets.get())
    {
        offsets->clear();
        offsets->voiceStartOffset = 0.0f;
    }
}

} // namespace kobu
