/*
 * Plays child sound generators inside the voices of one parent generator, the group. For a note,
 * collectSoundsToBeStarted() gathers the sounds of each child and queues the group's own single
 * sound, and handleVoiceLimit() works from those counts to free voices. Attributes are kept in
 * atomics; whether FM can play and whether the carrier is a sampler are derived from them and from
 * the child list, so both are recomputed when an index or the list changes. The nested handler
 * adds and removes children, and it updates the list and every group voice inside one locked
 * section, so that rendering never sees one without the other.
 */
#include "core/synth/ModulatorSynthGroup.h"

#include "core/effects/EffectProcessor.h"
#include "core/effects/EffectProcessorChain.h"
#include "core/modulation/ModulatorChain.h"
#include "core/synth/ModulatorSynthChainFactoryType.h"
#include "core/synth/ModulatorSynthGroupVoice.h"
#include "core/synth/ModulatorSynthSound.h"
#include "core/synth/SynthGroupConstrainer.h"
#include "core/synth/SynthGroupFXConstrainer.h"
#include "frontend/controller/KillStateHandler.h"
#include "frontend/controller/MainController.h"
#include "update/PresetHandler.h"

namespace kobu
{

namespace synthGroupIds
{
    // The order must follow the SpecialParameters enum from EnableFM on, because getAttributeId()
    // finds an id by position. An entry in the wrong place would store a value under another
    // attribute's name.
    const juce::Identifier attributeIds[] = { "EnableFM", "CarrierIndex", "ModulatorIndex", "UnisonoVoiceAmount",
                                              "UnisonoDetune", "UnisonoSpread", "ForceMono", "KillSecondVoices" };

    /** The attributes that the state holds, in order ("ForceMono" is not stored). */
    const int storedAttributes[] = { ModulatorSynthGroup::EnableFM, ModulatorSynthGroup::CarrierIndex,
                                     ModulatorSynthGroup::ModulatorIndex, ModulatorSynthGroup::UnisonoVoiceAmount,
                                     ModulatorSynthGroup::UnisonoDetune, ModulatorSynthGroup::UnisonoSpread,
                                     ModulatorSynthGroup::KillSecondVoices };

    /** The sampler's attribute of its voice count, and its type. */
    constexpr int samplerVoiceAmount = 6;
    const juce::Identifier samplerType ("StreamingSampler");

    inline const juce::Identifier& getAttributeId (int index)
    {
        // Shifts the attribute index to a table position: EnableFM gives 0, CarrierIndex gives 1.
        // An index below EnableFM belongs to the base class and must not be passed here.
        return attributeIds[index - ModulatorSynthGroup::EnableFM];
    }
} // namespace synthGroupIds

//==============================================================================
ModulatorSynthGroup::Documentation::Documentation()
{
    name = "Synthesiser Group";

    auto addAttribute = [this] (int index, const char* id, const char* displayName, const char* text)
    {
        attributes.add ({ index, juce::Identifier (id), displayName, text, {} });
    };

    // These ids are spelled out a second time beside attributeIds, so renaming an attribute means
    // changing both places.
    addAttribute (EnableFM, "EnableFM", "Enable FM", "Enables FM synthesis for this group.");
    addAttribute (CarrierIndex, "CarrierIndex", "Carrier Index", "the index for the FM carrier.");
    addAttribute (ModulatorIndex, "ModulatorIndex", "Modulator Index", "the index for the FM Modulator");
    addAttribute (UnisonoVoiceAmount, "UnisonoVoiceAmount", "Unisono Voices", "the number of unisono voices");
    addAttribute (UnisonoDetune, "UnisonoDetune", "Unisono Detune", "The detune amount for the unisono voices");
    addAttribute (UnisonoSpread, "UnisonoSpread", "Unisono Spread", "the spread amount for the unisono voices");
    addAttribute (ForceMono, "ForceMono", "Force Mono", "if enabled, the voices will be rendered as mono voice");
    addAttribute (KillSecondVoices, "KillSecondVoices", "Kill second voices", "kills the second voices");

    childChains.add ({ DetuneModulation, "DetuneModulation", "Detune Mod", "Modulates the unisono detune amount.", {} });
    childChains.add ({ SpreadModulation, "SpreadModulation", "Spread mod", "Modulates the unisono stereo spread amount.", {} });
}

//==============================================================================
ModulatorSynthGroup::ModulatorSynthGroup (MainController* mc, const juce::String& id, int numVoices)
    : ModulatorSynth (mc, id, numVoices)
{
    modChains.addDeclaration (this, "Detune Mod", ModulatorChainList::Kind::Normal, Modulation::Gain);
    modChains.addDeclaration (this, "Spread Mod", ModulatorChainList::Kind::Normal, Modulation::Gain);

    finaliseModChains();

    // The position in modChains is not the child index. The detune chain is entry 2 here, as in
    // getDetuneRecord(), but child 4 in getChildProcessor(); the spread chain is entry 3 and child
    // 5. Another declaration ahead of these two would shift both numbers.
    detuneChain = modChains.getChain (2);
    spreadChain = modChains.getChain (3);

    // Children created by this factory get the same voice count as the group. The constrainer is
    // set before the factory is handed over, so the group never holds it unrestricted.
    auto* newFactory = new ModulatorSynthChainFactoryType (numVoices, this);
    newFactory->setConstrainer (new SynthGroupConstrainer(), true);
    setFactoryType (newFactory);

    setInternalAttribute (Gain, 1.0f);

    for (const auto& attributeId : synthGroupIds::attributeIds)
        addAttributeIds ({ attributeId });

    // A new group starts without unison: the detune and spread chains have nothing to do.
    detuneChain->setBypassed (true, dispatch::dontDispatch);
    spreadChain->setBypassed (true, dispatch::dontDispatch);
    detuneChain->setColour (juce::Colour (0xff880022));
    spreadChain->setColour (juce::Colour (0xff22aa88));

    // All voices of the group are ModulatorSynthGroupVoice objects. getNumActiveVoices() and
    // killVoices() rely on this, as they cast with static_cast.
    for (int i = 0; i < numVoices; ++i)
        addModulatorSynthVoice (new ModulatorSynthGroupVoice (this));

    // One sound is enough: collectSoundsToBeStarted() takes sound 0 for every note, and what is
    // really heard comes from the children.
    addModulatorSynthSound (new ModulatorSynthGroupSound());
}

ModulatorSynthGroup::~ModulatorSynthGroup()
{
    // Runs first, while the voices still exist: it makes them drop their pointers to the children
    // before the children are deleted. The list is therefore already empty at children.clear()
    // below.
    handler.clear();

    factoryType.reset();
    children.clear();
}

void ModulatorSynthGroup::setFactoryType (FactoryType* newFactoryType)
{
    // Setting the factory that is already held must do nothing, since reset() with the same
    // pointer would delete the object and keep a dangling pointer to it.
    if (newFactoryType != factoryType.get())
        factoryType.reset (newFactoryType);
}

ProcessorDocumentation* ModulatorSynthGroup::createDocumentation() const
{
    return new Documentation();
}

//==============================================================================
juce::ValueTree ModulatorSynthGroup::storeAsValueTree() const
{
    auto v = ModulatorSynth::storeAsValueTree();

    // Written through getAttribute(), so switches are stored as 0 or 1 and the indexes as 1-based
    // numbers, with -1 for none.
    for (int index : synthGroupIds::storedAttributes)
        v.setProperty (synthGroupIds::getAttributeId (index), (double) getAttribute (index), nullptr);

    return v;
}

void ModulatorSynthGroup::restoreFromValueTree (const juce::ValueTree& v)
{
    ModulatorSynth::restoreFromValueTree (v);

    // A property that the tree lacks is read as 0. For the unison amount the setter raises that to
    // 1, and for the carrier or modulator index 0 names no child, so checkFmState() leaves FM not
    // ready.
    for (int index : synthGroupIds::storedAttributes)
        setAttribute (index, (float) (double) v.getProperty (synthGroupIds::getAttributeId (index), 0.0), dispatch::dontDispatch);
}

float ModulatorSynthGroup::getAttribute (int index) const
{
    // The group's attributes are numbered directly after those of the base class, so one
    // comparison decides who answers.
    if (index < numModulatorSynthParameters)
        return ModulatorSynth::getAttribute (index);

    switch (index)
    {
        case EnableFM:              return fmEnabled.load() ? 1.0f : 0.0f;
        case CarrierIndex:          return (float) carrierIndex.load();
        case ModulatorIndex:        return (float) modulatorIndex.load();
        case UnisonoVoiceAmount:    return (float) unisonAmount.load();
        case UnisonoDetune:         return (float) unisonDetune.load();
        case UnisonoSpread:         return unisonSpread.load();
        case ForceMono:             return forceMono.load() ? 1.0f : 0.0f;
        case KillSecondVoices:      return killSecondVoices.load() ? 1.0f : 0.0f;
        // An unknown index also gives -1, which is a valid value of the two index attributes, so
        // callers cannot use it to detect an error.
        default:                    return -1.0f;
    }
}

float ModulatorSynthGroup::getDefaultValue (int index) const
{
    if (index < numModulatorSynthParameters)
        return ModulatorSynth::getDefaultValue (index);

    switch (index)
    {
        case EnableFM:              return 0.0f;
        case CarrierIndex:          return -1.0f;
        case ModulatorIndex:        return -1.0f;
        case UnisonoVoiceAmount:    return 1.0f;
        case UnisonoDetune:         return 0.0f;
        case UnisonoSpread:         return 1.0f;
        case ForceMono:             return 0.0f;
        case KillSecondVoices:      return 0.0f;
        default:                    return -1.0f;
    }
}

void ModulatorSynthGroup::setInternalAttribute (int index, float newValue)
{
    if (index < numModulatorSynthParameters)
    {
        ModulatorSynth::setInternalAttribute (index, newValue);
        return;
    }

    switch (index)
    {
        case EnableFM:
            fmEnabled.store (newValue > 0.5f);
            // The check is deferred rather than run here, because it takes the audio lock. Until
            // it has run, isFmReady() still gives the previous result.
            scheduleFmCheck();
            break;

        case CarrierIndex:
            carrierIndex.store ((int) newValue);
            scheduleFmCheck();
            // Has to come after the store above, since it reads the new index back from
            // carrierIndex.
            updateCarrierIsSampler();
            break;

        case ModulatorIndex:
            modulatorIndex.store ((int) newValue);
            scheduleFmCheck();
            break;

        case UnisonoVoiceAmount:
        {
            // At least one voice is kept, which also protects the division below from a zero
            // amount: 0 or a negative value becomes 1, and 3.7 becomes 3.
            const int amount = juce::jmax (1, (int) newValue);
            unisonAmount.store (amount);

            // With a single voice there is nothing to detune or spread, so both chains are
            // bypassed; any larger amount switches them on again.
            detuneChain->setBypassed (amount == 1, dispatch::dontDispatch);
            spreadChain->setBypassed (amount == 1, dispatch::dontDispatch);

            // Every group voice starts this many child voices per sound, so the number of group
            // voices has to shrink as unison grows. The division rounds down: a capacity of 100
            // with 3 unison voices would allow 33 notes.
            setVoiceLimit (stackCapacity / amount);
            break;
        }

        case UnisonoDetune:     unisonDetune.store ((double) newValue); break;
        case UnisonoSpread:     unisonSpread.store (newValue); break;
        case ForceMono:         forceMono.store (newValue > 0.5f); break;
        case KillSecondVoices:  killSecondVoices.store (newValue > 0.5f); break;
        default:                break;
    }
}

ModulationDisplayValue::QueryFunction::Ptr ModulatorSynthGroup::getModulationQueryFunction (int attributeIndex) const
{
    switch (attributeIndex)
    {
        case UnisonoDetune:     return new ModulatorChain::GetModulationOutput<DetuneModulation>();
        case UnisonoSpread:     return new ModulatorChain::GetModulationOutput<SpreadModulation>();
        default:                return nullptr;
    }
}

//==============================================================================
Processor* ModulatorSynthGroup::getChildProcessor (int index)
{
    if (index < numInternalChains)
        return ModulatorSynth::getChildProcessor (index);

    switch (index)
    {
        case DetuneModulation:  return detuneChain;
        case SpreadModulation:  return spreadChain;
        // The children follow the six chains, so index 6 is child 0. OwnedArray returns null for a
        // position outside the list, so an index that is too high gives null.
        default:                return children[index - numGroupInternalChains];
    }
}

const Processor* ModulatorSynthGroup::getChildProcessor (int index) const
{
    // Shares the lookup of the other overload, which changes nothing, so casting the const away
    // does no harm.
    return const_cast<ModulatorSynthGroup*> (this)->getChildProcessor (index);
}

//==============================================================================
void ModulatorSynthGroup::checkFmState()
{
    // Keeps the child count from changing between the range checks and the store of the result.
    ScopedAudioLock sl (*this);

    if (! fmEnabled.load())
    {
        fmReady.store (false);
        return;
    }

    const int n = children.size();
    const int c = carrierIndex.load();
    const int m = modulatorIndex.load();

    // The indexes count from 1, so n itself is valid. With two children, carrier 1 and modulator 2
    // are ready; 2 and 2 are not, as a child cannot modulate itself, and neither is 1 and 3. The
    // initial -1 fails the lower bound.
    fmReady.store (c >= 1 && c <= n && m >= 1 && m <= n && c != m);
}

void ModulatorSynthGroup::scheduleFmCheck()
{
    auto* mc = getMainController();

    // The lambda captures nothing and works on the processor passed to it. It reads the attributes
    // when it runs, so after several quick changes each check sees the latest values.
    mc->getKillStateHandler().deferToThread (this, [] (Processor* p)
    {
        if (auto* g = dynamic_cast<ModulatorSynthGroup*> (p))
            g->checkFmState();

        return SafeFunctionCall::succeeded;
    }, TargetThread::SampleLoadingThread);

    sendGroupChangeMessage();
}

void ModulatorSynthGroup::sendGroupChangeMessage()
{
    // Every change of the FM setup or of the child list is announced through the EnableFM slot,
    // whichever attribute was set, so a listener should refresh everything that depends on the
    // group's setup.
    getDispatcher().sendAttributeChange ((uint16_t) EnableFM, dispatch::dispatchAsync);
}

void ModulatorSynthGroup::updateCarrierIsSampler()
{
    // Read by type: the sampler belongs to the modules, which the module tree does not include.
    auto* carrier = children[carrierIndex.load() - 1];
    // With no carrier (-1) the lookup asks for position -2, for which OwnedArray returns null, and
    // the flag becomes false.
    carrierIsSampler.store (carrier != nullptr && carrier->getType() == synthGroupIds::samplerType);
}

void ModulatorSynthGroup::forEachGroupVoice (const std::function<void (ModulatorSynthGroupVoice&)>& f)
{
    // The handler uses this to pass child list changes to the voices. It visits idle voices too,
    // because a voice keeps its child references between notes.
    for (int i = 0; i < getNumVoices(); ++i)
        if (auto* v = dynamic_cast<ModulatorSynthGroupVoice*> (getVoiceAt (i)))
            f (*v);
}

void ModulatorSynthGroup::reportRefusedVoices()
{
    // Reports once in the group's lifetime, however many voices are refused later. Voices only
    // raise the counter, and the message is built here, outside the voice start, where creating
    // strings does no harm.
    if (refusedVoicesReported || numRefusedChildVoices.load() == 0)
        return;

    refusedVoicesReported = true;
    getMainController()->getConsoleHandler().addConsoleMessage (
        getId() + ": a child voice could not start: its unison slot was full or the child had no free voice.",
        CodeHandler::Error, this);
}

int ModulatorSynthGroup::getNumSoundsCollected (const ModulatorSynth* child) const noexcept
{
    // Looks the child up by address in what the last collectSoundsToBeStarted() left. A child that
    // was not asked for that note has no entry and counts as 0.
    for (const auto& entry : collectedSounds)
        if (entry.child == child)
            return entry.count;

    return 0;
}

//==============================================================================
int ModulatorSynthGroup::getNumActiveVoices() const
{
    int n = 0;

    // Counts the child voices that sound, not the group voices: two held notes whose group voices
    // each run four child voices give 8.
    for (int i = 0; i < getNumVoices(); ++i)
        if (auto* v = static_cast<const ModulatorSynthGroupVoice*> (getVoiceAt (i)); v != nullptr && v->isActive())
            n += v->getNumChildVoices();

    return n;
}

void ModulatorSynthGroup::preVoiceRendering (int startSample, int numSamples)
{
    ModulatorSynth::preVoiceRendering (startSample, numSamples);

    // The children's own block rendering does not run in a group, so their preparation for the
    // block has to be triggered from here.
    for (auto* child : children)
        child->preVoiceRendering (startSample, numSamples);
}

void ModulatorSynthGroup::preKobuEventCallback (const KobuEvent& e)
{
    ModulatorSynth::preKobuEventCallback (e);

    for (int i = 0; i < children.size(); ++i)
        if (isInChildSet (i))
            children.getUnchecked (i)->preKobuEventCallback (e);
}

void ModulatorSynthGroup::prepareToPlay (double newSampleRate, int samplesPerBlock)
{
    // A sample rate of -1 means that none is set yet; nothing is passed on to the base class or
    // the children.
    if (newSampleRate == -1.0)
        return;

    ModulatorSynth::prepareToPlay (newSampleRate, samplesPerBlock);

    for (auto* child : children)
        child->prepareToPlay (newSampleRate, samplesPerBlock);

    reportRefusedVoices();
}

void ModulatorSynthGroup::resetAllVoices()
{
    ModulatorSynth::resetAllVoices();

    for (auto* child : children)
        child->resetAllVoices();
}

void ModulatorSynthGroup::killAllVoices()
{
    killVoices();
    getEffectChain()->killMasterEffects();
}

void ModulatorSynthGroup::killVoices()
{
    for (int i = 0; i < getNumVoices(); ++i)
    {
        auto* v = static_cast<ModulatorSynthGroupVoice*> (getVoiceAt (i));

        if (v == nullptr || ! v->isActive())
            continue;

        // Both calls are needed: the first ends the group voice, the second the child voices that
        // it started.
        v->killVoice();
        v->killChildVoices();
    }
}

int ModulatorSynthGroup::collectSoundsToBeStarted (const KobuEvent& e)
{
    // The counts describe one note only. Without this, handleVoiceLimit() would still reckon with
    // the sounds of the note before.
    collectedSounds.clear();

    for (int i = 0; i < children.size(); ++i)
    {
        if (! isInChildSet (i))
            continue;

        auto* child = children.getUnchecked (i);
        collectedSounds.insert ({ child, child->collectSoundsToBeStarted (e) });
    }

    // The group's one sound starts one group voice for every note; the group voice starts the
    // children's sounds collected above.
    soundsToBeStarted.clear();

    if (getNumSounds() > 0)
        soundsToBeStarted.insert (static_cast<ModulatorSynthSound*> (getSound (0).get()));

    // The result is 1, or 0 if the group has no sound, and does not depend on how many sounds the
    // children collected.
    return soundsToBeStarted.size();
}

void ModulatorSynthGroup::killRetriggeredVoice (ModulatorSynthVoice* voice)
{
    if (killSecondVoices.load())
    {
        // The voice that plays the note again goes on beside the new one: only the voices of the
        // same note that started before it fade out, so a key sounds in two voices at most.
        const int note = voice->getCurrentlyPlayingNote();
        const double started = voice->getStartTime();

        // The strict comparison spares voices with the same start time as the new one. With the
        // same note started at 1.0, 2.0 and now 3.0, the first two are killed and the third goes
        // on.
        for (auto* v : activeVoices)
            if (v != voice && v->isActive() && v->getCurrentlyPlayingNote() == note && v->getStartTime() < started)
                v->killVoice();

        return;
    }

    if (carrierIsSampler.load())
    {
        if (auto* carrier = children[carrierIndex.load() - 1])
        {
            carrier->killRetriggeredVoice (voice);
            return;
        }
    }

    ModulatorSynth::killRetriggeredVoice (voice);
}

bool ModulatorSynthGroup::killVoicesUntilFree (int numFree, int numNeeded)
{
    // Kills one voice without comparing the counts, so callers must have found a shortage first.
    // If no voice can be killed the result is false, and the caller knows that nothing changed.
    int killed = killLastVoice (numFree != 0);

    if (killed == 0)
        return false;

    numFree += killed;

    // Runs until more voices are free than needed, not just as many. With 1 free and 2 needed, the
    // first kill gives 2, which is not enough, and a second gives 3. It also ends as soon as
    // nothing more can be killed.
    while (numFree <= numNeeded)
    {
        killed = killLastVoice (numFree != 0);

        if (killed == 0)
            break;

        numFree += killed;
    }

    return true;
}

void ModulatorSynthGroup::clearInternalBuffer() noexcept
{
    ModulatorSynth::clearInternalBuffer();

    for (int i = 0; i < getNumChildSynths(); ++i)
        if (auto* child = getChildSynth (i))
            child->clearInternalBuffer();
}

bool ModulatorSynthGroup::handleVoiceLimit (int numSoundsToStart)
{
    const int limit = getPlayableVoiceLimit();
    const int numFree = getNumFreeVoices();

    // Read before any voice is killed; killVoicesUntilFree() counts on from this number instead of
    // asking again.
    if (limit < numSoundsToStart)
    {
        // Sounds beyond the limit are dropped from the queue, since killing voices could not make
        // room for them. The local count is lowered to match, so the comparison below uses what
        // will really start.
        soundsToBeStarted.truncate (juce::jmax (0, limit));
        numSoundsToStart = juce::jmax (0, limit);
    }

    if (numFree <= numSoundsToStart && killVoicesUntilFree (numFree, numSoundsToStart))
        return true;

    // The children's limits: each child needs its collected sounds once per unison voice.
    bool killedAny = false;
    const int amount = unisonAmount.load();

    for (const auto& entry : collectedSounds)
    {
        // With 4 unison voices and 2 collected sounds a child needs 8 voices. If it has exactly 8
        // free, voices are still killed, because the comparison includes equality and so keeps one
        // in reserve.
        const int needed = amount * entry.count;
        const int childFree = entry.child->getNumFreeVoices();

        if (childFree <= needed && killVoicesUntilFree (childFree, needed))
            killedAny = true;
    }

    return killedAny;
}

//==============================================================================
void ModulatorSynthGroup::ModulatorSynthGroupHandler::add (Processor* newProcessor, Processor*)
{
    auto* synth = dynamic_cast<ModulatorSynth*> (newProcessor);

    jassert (synth != nullptr);

    // On this return the processor has not been touched and still belongs to the caller. The test
    // for an existing entry keeps the same child from being owned, and later deleted, twice.
    if (synth == nullptr || group.children.size() >= maxNumChildren || group.children.contains (synth))
        return;

    auto* fx = synth->getEffectChain();
    auto* fxHandler = fx->getHandler();
    bool removedEffects = false;

    // Goes backwards because each removal moves the later effects down by one; a forward loop
    // would skip the effect after a removed one.
    for (int i = fxHandler->getNumProcessors(); --i >= 0;)
    {
        auto* effect = fxHandler->getProcessor (i);

        if (dynamic_cast<VoiceEffectProcessor*> (effect) == nullptr)
        {
            fxHandler->remove (effect, true);
            removedEffects = true;
        }
    }

    if (removedEffects)
    {
        PresetHandler::showMessageWindow ("Removed non-polyphonic FX", "A child of a synth group can only render polyphonic effects", 0);
    }
    else if (fxHandler->getNumProcessors() == 0 && synth->getType() == synthGroupIds::samplerType
             && (int) synth->getAttribute (synthGroupIds::samplerVoiceAmount) != group.getNumVoices())
    {
        if (! askToMatchVoiceAmount (*synth))
            return;
    }

    completeAdd (*synth);
}

bool ModulatorSynthGroup::ModulatorSynthGroupHandler::askToMatchVoiceAmount (ModulatorSynth& synth)
{
    static const juce::String title ("Different Voice Amount detected");
    static const juce::String text ("StreamingSamplers that are added to a SynthGroup must have the same voice number as the SynthGroup\n"
                                    " Press OK to resize the voice amount.");

    auto* mm = juce::MessageManager::getInstanceWithoutCreating();

    if (mm == nullptr || ! mm->isThisTheMessageThread())
    {
        // Another thread waits for the answer. Cancel: the sampler is not added, and the
        // caller keeps it.
        if (! PresetHandler::showYesNoWindow (title, text, PresetHandler::Question))
            return false;

        matchVoiceAmount (synth);
        return true;
    }

    // The message thread cannot wait: the question is asked as a box that answers later. An
    // answer within this call decides here; a later one finds the sampler in the group's keeping
    // and adds it (OK) or deletes it (Cancel).
    struct Question
    {
        bool asking = true;
        int answer = -1;
    };

    // Shared between this call and the callback, which may run long after this function has
    // returned and its locals are gone.
    auto question = std::make_shared<Question>();
    // The group may be deleted while the box is open; the weak reference then gives null and the
    // late answer is ignored.
    const juce::WeakReference<Processor> weakGroup (&group);
    // After this call the pointer serves as a key only: answerVoiceAmountQuestion() looks it up
    // among the waiting samplers before anything is done with the object.
    auto* waiting = &synth;

    PresetHandler::showYesNoWindowAsync (title, text, PresetHandler::Question, [question, weakGroup, waiting] (bool ok)
    {
        if (question->asking)
        {
            question->answer = ok ? 1 : 0;
            return;
        }

        if (auto* g = dynamic_cast<ModulatorSynthGroup*> (weakGroup.get()))
            g->handler.answerVoiceAmountQuestion (waiting, ok);
    });

    // From here on the callback takes the late path. An answer that already came is in
    // question->answer, and -1 means that the box is still open.
    question->asking = false;

    if (question->answer == 0)
        return false;

    if (question->answer == 1)
    {
        matchVoiceAmount (synth);
        return true;
    }

    // Ownership passes to the group, so the sampler is deleted with the group if the question is
    // never answered.
    group.waitingForAnswer.add (&synth);
    return false;
}

void ModulatorSynthGroup::ModulatorSynthGroupHandler::answerVoiceAmountQuestion (ModulatorSynth* synth, bool ok)
{
    // Only compares addresses, so a sampler that is no longer waiting is simply not found and
    // nothing is dereferenced.
    const auto index = group.waitingForAnswer.indexOf (synth);

    if (index < 0)
        return;

    // Cancel, or a group that got full meanwhile: the sampler that the group kept goes.
    std::unique_ptr<ModulatorSynth> answered (group.waitingForAnswer.removeAndReturn (index));

    if (! ok || group.children.size() >= maxNumChildren)
        return;

    // The amount is matched before the child joins, so that the group voices meet a sampler that
    // has the group's voice count. release() then hands ownership on to the group's child list.
    matchVoiceAmount (*answered);
    completeAdd (*answered.release());
}

void ModulatorSynthGroup::ModulatorSynthGroupHandler::matchVoiceAmount (ModulatorSynth& synth)
{
    synth.setAttribute (synthGroupIds::samplerVoiceAmount, (float) group.getNumVoices(), dispatch::dispatchAsync);
}

void ModulatorSynthGroup::ModulatorSynthGroupHandler::completeAdd (ModulatorSynth& child)
{
    auto* synth = &child;
    auto* fx = synth->getEffectChain();

    synth->setGroup (&group);
    synth->getDisabledChains().setBit (ModulatorSynth::MidiProcessor);

    // The effects present were already sorted out in add(); this restricts what can be put into
    // the child's effect chain later.
    if (auto* f = fx->getFactoryType())
        f->setConstrainer (new SynthGroupFXConstrainer(), true);

    // The child's own render, which applies its monophonic gain to its whole buffer after the
    // voices, never runs in a group: its voices carry that gain themselves.
    if (auto* gainRecord = synth->getGainRecord())
        gainRecord->partOfGroup = true;

    // A group that has not been prepared has no block size yet; its own prepareToPlay() will then
    // reach the child through the list. Otherwise the child is prepared here, before the locks, so
    // that it joins ready to play and the audio thread does not wait for it.
    if (group.getLargestBlockSize() > 0)
        synth->prepareToPlay (group.getSampleRate(), group.getLargestBlockSize());

    synth->setParentProcessor (&group);

    {
        auto& locks = group.getMainController()->getEngineLocks();
        const bool attached = group.isAttachedToTree();

        // The iterator lock comes before the audio lock here, in remove() and in clear(). Keep
        // that order everywhere, as two threads taking them in opposite order could block each
        // other for good.
        LockHelpers::ScopedLock iteratorLock (locks, LockHelpers::Type::IteratorLock, attached);
        LockHelpers::ScopedLock audioLock (locks, LockHelpers::Type::AudioLock, attached);

        synth->setAttachedToTree (attached);
        group.children.add (synth);
        // Uses the size after the add, so the third child sets bit 2. The event and collecting
        // loops skip a child whose bit is not set.
        group.childSet |= 1u << (group.children.size() - 1);
        group.forEachGroupVoice ([synth] (ModulatorSynthGroupVoice& v) { v.addChild (synth); });
    }

    // Needed even though no attribute changed: a carrier index set earlier may only now point to
    // an existing child.
    group.updateCarrierIsSampler();
    group.scheduleFmCheck();
    group.reportRefusedVoices();
    group.sendGroupChangeMessage();

    sendChangeMessage (Listener::ProcessorAdded, synth);
}

void ModulatorSynthGroup::ModulatorSynthGroupHandler::remove (Processor* processorToBeRemoved, bool deleteProcessor)
{
    auto* synth = dynamic_cast<ModulatorSynth*> (processorToBeRemoved);

    if (synth == nullptr || ! group.children.contains (synth))
        return;

    // Sent before the change, so listeners can still find the child in the list while they let go
    // of it.
    sendChangeMessage (Listener::ProcessorRemoved, synth);

    {
        auto& locks = group.getMainController()->getEngineLocks();
        const bool attached = group.isAttachedToTree();

        LockHelpers::ScopedLock iteratorLock (locks, LockHelpers::Type::IteratorLock, attached);
        LockHelpers::ScopedLock audioLock (locks, LockHelpers::Type::AudioLock, attached);

        group.forEachGroupVoice ([synth] (ModulatorSynthGroupVoice& v) { v.removeChild (synth); });

        synth->setDisplayValue (1, 0.0f);
        synth->setDisplayValue (3, 0.0f);
        synth->setAttachedToTree (false);
        synth->setGroup (nullptr);

        // On its own again, the child applies its monophonic gain after its voices.
        if (auto* gainRecord = synth->getGainRecord())
            gainRecord->partOfGroup = false;

        // Takes the child out of the list without deleting it. The deletion follows after the
        // locks are released, and with deleteProcessor false the caller becomes the owner.
        group.children.removeObject (synth, false);
    }

    // Later children move up one place while the stored indexes stay. With three children and
    // carrier 2, removing the first makes the former third child the carrier, so both derived
    // states are worked out again.
    group.updateCarrierIsSampler();
    group.scheduleFmCheck();
    group.reportRefusedVoices();

    if (deleteProcessor)
        delete synth;
}

Processor* ModulatorSynthGroup::ModulatorSynthGroupHandler::getProcessor (int processorIndex)
{
    // Gives null for an index outside the list, as OwnedArray checks the range.
    return group.children[processorIndex];
}

const Processor* ModulatorSynthGroup::ModulatorSynthGroupHandler::getProcessor (int processorIndex) const
{
    return group.children[processorIndex];
}

int ModulatorSynthGroup::ModulatorSynthGroupHandler::getNumProcessors() const
{
    return group.children.size();
}

void ModulatorSynthGroup::ModulatorSynthGroupHandler::clear()
{
    sendChangeMessage (Listener::Cleared, nullptr);

    // No voice may keep a child that is about to go: the voices let go of them under the locks
    // first, and the children are deleted after the locks are released, last first (a child's
    // teardown may take a lock that comes before the audio lock).
    juce::OwnedArray<ModulatorSynth> removed;

    {
        auto& locks = group.getMainController()->getEngineLocks();
        const bool attached = group.isAttachedToTree();

        LockHelpers::ScopedLock iteratorLock (locks, LockHelpers::Type::IteratorLock, attached);
        LockHelpers::ScopedLock audioLock (locks, LockHelpers::Type::AudioLock, attached);

        group.forEachGroupVoice ([] (ModulatorSynthGroupVoice& v) { v.clearChildren(); });

        for (auto* child : group.children)
            child->setAttachedToTree (false);

        // Swapping only exchanges the contents of the two arrays, so the locks are held briefly,
        // and the group is empty before the first child is deleted.
        removed.swapWith (group.children);
        // Set directly, without the deferred check: with no children left, FM cannot be ready. The
        // carrier and modulator attributes keep their values.
        group.fmReady.store (false);
        group.carrierIsSampler.store (false);
    }

    for (int i = removed.size(); --i >= 0;)
        removed.remove (i, true);
}

} // namespace kobu
