// The sampler object: its construction and script methods, its target and diagnostics, round
// robin groups, microphone positions, attributes and playback options. Sample maps and
// sounds are handled in ScriptingApiSamplerSampleMaps.cpp and ScriptingApiSamplerSounds.cpp.

#include "scripting/api/ScriptingApiSampler.h"

#include "core/modules/Processor.h"
#include "frontend/controller/MainController.h"
#include "scripting/engine/KobuJavascriptEngine.h"
#include "scripting/objects/MidiList.h"
#include "scripting/processors/JavascriptProcessor.h"
#include "scripting/processors/ProcessorWithScriptingContent.h"

namespace kobu::ScriptingApi
{

namespace
{
    using V = const juce::var&;

    // The downcast is unchecked: the lambdas below are registered in this class's own table, so
    // the object handed to them has to be a Sampler.
    Sampler& samplerOf (ApiClass* o) noexcept { return static_cast<Sampler&> (*o); }
    // Setters answer undefined, while a failed query answers its own fallback such as a void var,
    // 0, false or an empty string.
    juce::var noResult()                    { return juce::var::undefined(); }
}

//==============================================================================
Sampler::Sampler (ProcessorWithScriptingContent* processor, Processor* soundGenerator)
    : PlaceholderApiObject (processor, 25),
      sampler (isSampler (soundGenerator) ? soundGenerator : nullptr)
{
    // The methods are the same for every object of the class: registered once per process.
    static ClassMethods classMethods;

    // The table outlives the object that fills it. The outer lambda may capture this because it
    // only registers, but the registered lambdas capture nothing and take their target as the
    // parameter o; a captured this would dangle once the first Sampler is gone.
    useClassMethods (classMethods, [this]
    {
        // Script arguments are converted here, so the methods mostly receive plain C++ types. The
        // var casts do not fail: a void argument becomes false or 0, and text becomes its leading
        // integer.
        registerMethod1 ("enableRoundRobin", [] (ApiClass* o, V a) { samplerOf (o).enableRoundRobin ((bool) a); return noResult(); });
        registerMethod1 ("setActiveGroup", [] (ApiClass* o, V a) { samplerOf (o).setActiveGroup ((int) a); return noResult(); });
        registerMethod0 ("getActiveRRGroup", [] (ApiClass* o) { return juce::var (samplerOf (o).getActiveRRGroup()); });
        registerMethod2 ("setActiveGroupForEventId", [] (ApiClass* o, V e, V g) { samplerOf (o).setActiveGroupForEventId ((int) e, (int) g); return noResult(); });
        registerMethod1 ("getActiveRRGroupForEventId", [] (ApiClass* o, V e) { return juce::var (samplerOf (o).getActiveRRGroupForEventId ((int) e)); });
        // The group argument stays a var, because it may be a single number, an array or a
        // MidiList; the method sorts that out itself.
        registerMethod3 ("setMultiGroupIndexForEventId", [] (ApiClass* o, V e, V g, V en) { samplerOf (o).setMultiGroupIndexForEventId ((int) e, g, (bool) en); return noResult(); });
        // The cast to int drops a fraction, so -3.5 dB arrives as -3.
        registerMethod2 ("setRRGroupVolume", [] (ApiClass* o, V g, V db) { samplerOf (o).setRRGroupVolume ((int) g, (int) db); return noResult(); });
        // This script method has no member function of its own: it is the event variant with -1,
        // the id that stands for no particular event.
        registerMethod2 ("setMultiGroupIndex", [] (ApiClass* o, V g, V en) { samplerOf (o).setMultiGroupIndexForEventId (-1, g, (bool) en); return noResult(); });
        registerMethod2 ("getRRGroupsForMessage", [] (ApiClass* o, V n, V v) { return juce::var (samplerOf (o).getRRGroupsForMessage ((int) n, (int) v)); });
        registerMethod0 ("refreshRRMap", [] (ApiClass* o) { samplerOf (o).refreshRRMap(); return noResult(); });

        registerMethod1 ("selectSounds", [] (ApiClass* o, V p) { samplerOf (o).selectSounds (p.toString()); return noResult(); });
        registerMethod0 ("getNumSelectedSounds", [] (ApiClass* o) { return juce::var (samplerOf (o).getNumSelectedSounds()); });
        registerMethod2 ("setSoundPropertyForSelection", [] (ApiClass* o, V i, V v) { samplerOf (o).setSoundPropertyForSelection ((int) i, v); return noResult(); });
        registerMethod2 ("setSoundPropertyForAllSamples", [] (ApiClass* o, V i, V v) { samplerOf (o).setSoundPropertyForAllSamples ((int) i, v); return noResult(); });
        // The argument order differs between the pair: the getter takes the property index first
        // and the sound index second, the setter below takes the sound index first.
        registerMethod2 ("getSoundProperty", [] (ApiClass* o, V i, V s) { return samplerOf (o).getSoundProperty ((int) i, (int) s); });
        registerMethod3 ("setSoundProperty", [] (ApiClass* o, V s, V i, V v) { samplerOf (o).setSoundProperty ((int) s, (int) i, v); return noResult(); });

        registerMethod2 ("purgeMicPosition", [] (ApiClass* o, V n, V p) { samplerOf (o).purgeMicPosition (n.toString(), (bool) p); return noResult(); });
        registerMethod1 ("purgeSampleSelection", [] (ApiClass* o, V a) { samplerOf (o).purgeSampleSelection (a); return noResult(); });
        registerMethod1 ("getMicPositionName", [] (ApiClass* o, V i) { return juce::var (samplerOf (o).getMicPositionName ((int) i)); });
        registerMethod0 ("getNumMicPositions", [] (ApiClass* o) { return juce::var (samplerOf (o).getNumMicPositions()); });
        registerMethod1 ("isMicPositionPurged", [] (ApiClass* o, V i) { return juce::var (samplerOf (o).isMicPositionPurged ((int) i)); });
        registerMethod0 ("refreshInterface", [] (ApiClass* o) { samplerOf (o).refreshInterface(); return noResult(); });

        registerMethod1 ("loadSampleMap", [] (ApiClass* o, V r) { samplerOf (o).loadSampleMap (r.toString()); return noResult(); });
        registerMethod0 ("getCurrentSampleMapId", [] (ApiClass* o) { return juce::var (samplerOf (o).getCurrentSampleMapId()); });
        registerMethod0 ("getSampleMapList", [] (ApiClass* o) { return samplerOf (o).getSampleMapList(); });

        registerMethod0 ("getNumAttributes", [] (ApiClass* o) { return juce::var (samplerOf (o).getNumAttributes()); });
        registerMethod1 ("getAttribute", [] (ApiClass* o, V i) { return samplerOf (o).getAttribute ((int) i); });
        registerMethod1 ("getAttributeId", [] (ApiClass* o, V i) { return juce::var (samplerOf (o).getAttributeId ((int) i)); });
        registerMethod1 ("getAttributeIndex", [] (ApiClass* o, V n) { return juce::var (samplerOf (o).getAttributeIndex (n.toString())); });
        registerMethod2 ("setAttribute", [] (ApiClass* o, V i, V v) { samplerOf (o).setAttribute ((int) i, (float) (double) v); return noResult(); });
        registerMethod1 ("isNoteNumberMapped", [] (ApiClass* o, V n) { return juce::var (samplerOf (o).isNoteNumberMapped ((int) n)); });

        registerMethod1 ("loadSampleForAnalysis", [] (ApiClass* o, V i) { return samplerOf (o).loadSampleForAnalysis ((int) i); });
        registerMethod1 ("loadSfzFile", [] (ApiClass* o, V f) { return samplerOf (o).loadSfzFile (f); });

        registerMethod1 ("setUseStaticMatrix", [] (ApiClass* o, V b) { samplerOf (o).setUseStaticMatrix ((bool) b); return noResult(); });
        registerMethod1 ("setSortByRRGroup", [] (ApiClass* o, V b) { samplerOf (o).setSortByRRGroup ((bool) b); return noResult(); });

        registerMethod1 ("createSelection", [] (ApiClass* o, V p) { return samplerOf (o).createSelection (p.toString()); });
        registerMethod1 ("createSelectionFromIndexes", [] (ApiClass* o, V i) { return samplerOf (o).createSelectionFromIndexes (i); });
        registerMethod1 ("createSelectionWithFilter", [] (ApiClass* o, V f) { return samplerOf (o).createSelectionWithFilter (f); });
        registerMethod0 ("createListFromGUISelection", [] (ApiClass*) { return juce::var(); });
        registerMethod0 ("createListFromScriptSelection", [] (ApiClass* o) { return samplerOf (o).createListFromScriptSelection(); });

        registerMethod1 ("saveCurrentSampleMap", [] (ApiClass* o, V n) { return juce::var (samplerOf (o).saveCurrentSampleMap (n.toString())); });
        registerMethod1 ("parseSampleFile", [] (ApiClass* o, V f) { return samplerOf (o).parseSampleFile (f); });
        registerMethod2 ("importSamples", [] (ApiClass*, V, V) { return juce::var(); });
        registerMethod0 ("clearSampleMap", [] (ApiClass* o) { return juce::var (samplerOf (o).clearSampleMap()); });

        registerMethod2 ("setGUISelection", [] (ApiClass*, V, V) { return noResult(); });

        registerMethod1 ("loadSampleMapFromJSON", [] (ApiClass* o, V l) { samplerOf (o).loadSampleMapFromJSON (l); return noResult(); });
        registerMethod1 ("loadSampleMapFromBase64", [] (ApiClass* o, V t) { samplerOf (o).loadSampleMapFromBase64 (t.toString()); return noResult(); });
        registerMethod0 ("getSampleMapAsBase64", [] (ApiClass* o) { return juce::var (samplerOf (o).getSampleMapAsBase64()); });

        // Unlike most setters this one hands a bool back to the script, so it must not end in
        // noResult().
        registerMethod2 ("setAllowReleaseStart", [] (ApiClass* o, V e, V a) { return juce::var (samplerOf (o).setAllowReleaseStart ((int) e, (bool) a)); });
        registerMethod1 ("getAudioWaveformContentAsBase64", [] (ApiClass* o, V d) { return juce::var (samplerOf (o).getAudioWaveformContentAsBase64 (d)); });

        registerMethod1 ("setTimestretchRatio", [] (ApiClass* o, V r) { samplerOf (o).setTimestretchRatio ((double) r); return noResult(); });
        registerMethod1 ("setTimestretchOptions", [] (ApiClass* o, V opt) { samplerOf (o).setTimestretchOptions (opt); return noResult(); });
        registerMethod0 ("getTimestretchOptions", [] (ApiClass* o) { return samplerOf (o).getTimestretchOptions(); });
        registerMethod0 ("getReleaseStartOptions", [] (ApiClass* o) { return samplerOf (o).getReleaseStartOptions(); });
        registerMethod1 ("setReleaseStartOptions", [] (ApiClass* o, V opt) { samplerOf (o).setReleaseStartOptions (opt); return noResult(); });

        registerMethod0 ("getComplexGroupManager", [] (ApiClass* o) { return samplerOf (o).getComplexGroupManager(); });
    });

    const auto& ids = getPropertyIds();

    // A constant's value is the position of its id in the list, so Sampler.Volume is 8 and
    // Sampler.NumQuarters is 24. getPropertyId() maps the number back through the same list.
    for (int i = 1; i < ids.size(); ++i)
        addConstant (ids[i], i);
}

Sampler::~Sampler() = default;

// Puts the text together only when somebody asks for it. The diagnose() form for constant texts
// stores just a pointer and a number, so the String work that allocates is done here and not in a
// note callback.
juce::String Sampler::getLastDiagnostic() const
{
    // A null pointer means that the last diagnostic came through the String overload, or that none
    // was formed yet; in the second case the detail is still empty.
    if (diagnosticText == nullptr)
        return diagnosticDetail;

    const juce::String text (diagnosticText);

    // The marker is the smallest int, so ordinary numbers including 0 and -1 are printed. Group 9
    // with the text " is not a valid group index." gives "9 is not a valid group index.".
    if (diagnosticNumber == noNumber)
        return text;

    // "no sound with index " + n; n + " is not a valid group index."
    return text.endsWithChar (' ') ? text + juce::String (diagnosticNumber) : juce::String (diagnosticNumber) + text;
}

juce::Identifier Sampler::getObjectName() const
{
    // A function static, because building an Identifier looks its text up in JUCE's shared string
    // pool; this way it happens once.
    static const juce::Identifier id ("Sampler");
    return id;
}

// Also true for an object that was built without a sampler, since the constructor leaves the weak
// reference null in that case.
bool Sampler::objectDeleted() const    { return sampler.get() == nullptr; }
bool Sampler::objectExists() const     { return sampler.get() != nullptr; }

Processor* Sampler::getSampler() const noexcept
{
    return sampler.get();
}

// A null pointer gives false, because dynamic_cast passes null through. The constructor relies on
// this: with no sound generator, or one of another type, it stores null and the object stays
// without a target.
bool Sampler::isSampler (const Processor* p)
{
    return dynamic_cast<const ScriptableSampler*> (p) != nullptr;
}

const juce::Array<juce::Identifier>& Sampler::getPropertyIds()
{
    // The order is part of the script interface: the constants and getPropertyId() both go by
    // position. An id inserted in the middle would shift the constants behind it, so a new one
    // belongs at the end.
    static const juce::Array<juce::Identifier> ids
    {
        "ID", "FileName", "Root", "HiKey", "LoKey", "LoVel", "HiVel", "RRGroup", "Volume", "Pan",
        "Normalized", "Pitch", "SampleStart", "SampleEnd", "SampleStartMod", "LoopStart", "LoopEnd",
        "LoopXFade", "LoopEnabled", "ReleaseStart", "LowerVelocityXFade", "UpperVelocityXFade",
        "SampleState", "Reversed", "NumQuarters"
    };

    return ids;
}

// Resolved anew in each method call and not cached, because the module can be deleted between two
// script calls. The constructor admits samplers only, so null means there is none or it is gone.
ScriptableSampler* Sampler::getTarget() const noexcept
{
    return dynamic_cast<ScriptableSampler*> (sampler.get());
}

// The text is kept as a bare pointer and read later by getLastDiagnostic(), so it has to be a
// string literal or something else that outlives this object.
ScriptableSampler* Sampler::getTargetOrDiagnose (const char* text) const noexcept
{
    auto* s = getTarget();

    if (s == nullptr)
        diagnose (text);

    return s;
}

// Falls back to the script processor's controller when the sampler is none or gone.
// getSampleMapList() depends on this, as it works without a target.
MainController* Sampler::getMainController() const noexcept
{
    if (auto* p = sampler.get())
        return p->getMainController();

    return ProcessorWithScriptingContent::getMainControllerOf (getScriptProcessor());
}

// An index outside the list, negative ones included, gives a null Identifier: 24 is "NumQuarters",
// 25 and -1 are null. Callers have to test for that before they use the id.
juce::Identifier Sampler::getPropertyId (int index) const
{
    const auto& ids = getPropertyIds();
    return juce::isPositiveAndBelow (index, ids.size()) ? ids[index] : juce::Identifier();
}

// The gate for methods that choose or inspect groups by hand, which are allowed only while the
// sampler does not advance the groups itself. It keeps the diagnostic on its own, so a caller just
// returns when it answers false.
bool Sampler::isRoundRobinOff (const ScriptableSampler& s) const
{
    if (! s.isUsingRoundRobin())
        return true;

    diagnose ("Round Robin is not disabled. Call 'Synth.enableRoundRobin(false)' before calling this method.");
    return false;
}

//==============================================================================
// Groups

void Sampler::enableRoundRobin (bool shouldUse)
{
    // Not gated by isRoundRobinOff(), because this is the call that scripts use to get past that
    // gate.
    if (auto* s = getTarget())
        s->setUseRoundRobin (shouldUse);
    else
        diagnose ("enableRoundRobin() only works with Samplers.");
}

// Sets the group for one event, or the general one when eventId is -1, which is what
// setActiveGroup() passes. The checks run in the order sampler, round robin, thread, range; the
// first that fails leaves its diagnostic and nothing is changed.
void Sampler::setActiveGroupForEventId (int eventId, int group)
{
    auto* s = getTargetOrDiagnose ("setActiveGroup() only works with Samplers.");

    if (s == nullptr)
        return;

    if (! isRoundRobinOff (*s))
        return;

    // A group for a particular event is accepted on the audio thread only. The test looks at the
    // current thread and not at which callback is running. With -1 it is skipped, so
    // setActiveGroup() also works from other threads.
    if (eventId != -1)
    {
        auto* mc = getMainController();

        // Without a controller the thread cannot be determined, which counts as the wrong thread.
        if (mc == nullptr || ! mc->getEngineLocks().isAudioThread (juce::Thread::getCurrentThreadId()))
        {
            diagnose ("This method is only available in the onNoteOnCallback");
            return;
        }
    }

    // The group count itself is still a valid number: with 4 groups, 4 passes and 5 is refused.
    if (group > s->getNumRoundRobinGroups())
    {
        // The text starts with a space and does not end with one, which makes getLastDiagnostic()
        // put the number in front. This form allocates nothing, as it may run on the audio thread.
        diagnose (" is not a valid group index.", group);
        return;
    }

    // Only the low eight bits are passed on; values from 0 to 255 arrive unchanged.
    if (eventId == -1)
        s->setActiveGroupValue (group & 0xff);
    else
        s->setActiveGroupForEvent (eventId, group & 0xff);
}

// Reading is not gated by isRoundRobinOff(), so scripts can also ask while the sampler advances
// the groups itself. getActiveRRGroup() comes here with -1.
int Sampler::getActiveRRGroupForEventId (int eventId) const
{
    if (auto* s = getTarget())
        return s->getActiveGroupForEventId (eventId);

    diagnose ("getActiveRRGroup() only works with Samplers.");
    return 0;
}

// Switches several groups for one event, or in general with -1. The groups may come as an array, a
// MidiList or a plain value. It needs round robin to be off, like setActiveGroupForEventId(), but
// has no thread check.
void Sampler::setMultiGroupIndexForEventId (int eventId, const juce::var& groups, bool enabled)
{
    auto* s = getTargetOrDiagnose ("setActiveGroup() only works with Samplers.");

    if (s == nullptr)
        return;

    if (! isRoundRobinOff (*s))
        return;

    auto applyOne = [&] (int v)
    {
        s->setMultiGroupIndex (eventId, v, enabled);

        if (v > s->getNumRoundRobinGroups())
            diagnose (" is not a valid group index.", v);
    };

    // The array is tested first, as each element is applied by itself with the same flag; an empty
    // array changes nothing.
    if (auto* a = groups.getArray())
    {
        for (const auto& v : *a)
            applyOne ((int) v);
    }
    else if (auto* list = dynamic_cast<ScriptingObjects::MidiList*> (groups.getObject()))
    {
        // A list's set values name the groups (the flag is not looked at).
        s->setMultiGroupFromList (eventId, list->getRawValues(), ScriptingObjects::MidiList::numValues, list->getNumSetValues());
    }
    else if (! groups.isObject())
    {
        // A plain value names one group. An object of any other class matches none of the branches
        // and is ignored without a diagnostic.
        applyOne ((int) groups);
    }
}

// Needs no round robin check: a group's gain can be set whichever way the groups are chosen.
void Sampler::setRRGroupVolume (int group, int gainDecibels)
{
    if (auto* s = getTarget())
        s->setGroupVolume (group, gainDecibels);
    else
        diagnose ("setRRGroupVolume() only works with Samplers.");
}

// Answers 0 without a sampler and while round robin is on. Both cases leave a diagnostic, which
// tells them from a 0 that the map itself holds.
int Sampler::getRRGroupsForMessage (int noteNumber, int velocity) const
{
    auto* s = getTargetOrDiagnose ("getRRGroupsForMessage() only works with Samplers.");

    if (s == nullptr)
        return 0;

    if (! isRoundRobinOff (*s))
        return 0;

    return s->getRoundRobinMapEntry (noteNumber, velocity);
}

void Sampler::refreshRRMap()
{
    // The chain needs no final else: when isRoundRobinOff() answers false it has already kept its
    // own diagnostic.
    auto* s = getTarget();

    if (s == nullptr)
        diagnose ("refreshRRMap() only works with Samplers.");
    else if (isRoundRobinOff (*s))
        s->refreshRoundRobinMap();
}

//==============================================================================
// Microphones

void Sampler::purgeMicPosition (const juce::String& name, bool shouldBePurged)
{
    // Tested before the sampler, so an empty name gets its own diagnostic even when the module is
    // gone.
    if (name.isEmpty())
    {
        diagnose ("Mic position name must not be empty.");
        return;
    }

    auto* s = getTargetOrDiagnose ("purgeMicPosition() only works with Samplers.");

    if (s == nullptr)
        return;

    // A single microphone is refused unless the static matrix is in use; with two or more
    // microphones the matrix mode does not matter.
    if (! s->isUsingStaticMatrix() && s->getNumMicrophones() == 1)
    {
        diagnose ("purgeMicPosition() only works with multi mic Samplers.");
        return;
    }

    // The comparison is case-sensitive and the search stops at the first match, so of two channels
    // with the same name only the first is changed.
    for (int i = 0; i < s->getNumMicrophones(); ++i)
    {
        if (s->getMicrophoneName (i) == name)
        {
            s->purgeMicrophone (i, shouldBePurged);
            return;
        }
    }

    // Reached only when no channel has the name, because a match returns from inside the loop.
    diagnose ("Channel not found. Use getMicPositionName()");
}

juce::String Sampler::getMicPositionName (int index) const
{
    auto* s = getTargetOrDiagnose ("getMicPositionName() only works with Samplers.");

    if (s == nullptr)
        return {};

    // The same condition as in purgeMicPosition(), so a sampler that gives out names here also
    // accepts them there. Keep the two in step.
    if (! s->isUsingStaticMatrix() && s->getNumMicrophones() == 1)
    {
        diagnose ("getMicPositionName() only works with multi mic Samplers.");
        return {};
    }

    return s->getMicrophoneName (index);
}

// Ends with 0 and without a diagnostic when there is no sampler, so a script loop over the
// positions simply does not run.
int Sampler::getNumMicPositions() const
{
    auto* s = getTarget();
    return s != nullptr ? s->getNumMicrophones() : 0;
}

// There is no multi-microphone condition here, so a sampler with one microphone can be asked too.
// False also stands for a missing sampler; the diagnostic tells the two apart.
bool Sampler::isMicPositionPurged (int index) const
{
    if (auto* s = getTarget())
        return s->isMicrophonePurged (index);

    diagnose ("isMicPositionPurged() only works with Samplers.");
    return false;
}

void Sampler::refreshInterface()
{
    if (auto* s = getTarget())
        s->refreshSamplerInterface();
    else
        diagnose ("refreshInterface() only works with Samplers.");
}

//==============================================================================
// Attributes

int Sampler::getNumAttributes() const
{
    // The attribute methods work on the Processor itself, as attributes belong to every module;
    // they do not need the ScriptableSampler interface.
    auto* p = sampler.get();
    return p != nullptr ? p->getNumAttributes() : 0;
}

// A missing module gives a void var, which a script can tell from an attribute whose value is 0.
juce::var Sampler::getAttribute (int index) const
{
    if (auto* p = sampler.get())
        return (double) p->getAttribute (index);

    diagnose ("getAttribute() only works with Samplers.");
    return {};
}

juce::String Sampler::getAttributeId (int index) const
{
    auto* p = sampler.get();
    return p != nullptr ? p->getAttributeId (index).toString() : juce::String();
}

int Sampler::getAttributeIndex (const juce::String& name) const
{
    auto* p = sampler.get();
    // The name is tested before the Identifier is built, because JUCE asserts on an Identifier
    // made from empty text. An empty name and a missing module both give -1.
    return p != nullptr && name.isNotEmpty() ? p->getAttributeIndex (juce::Identifier (name)) : -1;
}

void Sampler::setAttribute (int index, float value)
{
    if (auto* p = sampler.get())
        p->setAttribute (index, value, dispatch::dispatchAsync);
    else
        diagnose ("setAttribute() only works with Samplers.");
}

// False means either that the note has no sound or that there is no sampler; only the second case
// leaves a diagnostic.
bool Sampler::isNoteNumberMapped (int noteNumber) const
{
    if (auto* s = getTarget())
        return s->isNoteNumberMapped (noteNumber);

    diagnose ("isNoteNumberMapped() only works with Samplers.");
    return false;
}

void Sampler::setUseStaticMatrix (bool shouldUse)
{
    if (auto* s = getTarget())
        s->setUseStaticMatrix (shouldUse);
    else
        diagnose ("setAttribute() only works with Samplers.");
}

void Sampler::setSortByRRGroup (bool shouldSort)
{
    if (auto* s = getTarget())
        s->setSortByGroup (shouldSort);
    else
        diagnose ("setSortByRRGroup() only works with Samplers.");
}

//==============================================================================
// Playback options

bool Sampler::setAllowReleaseStart (int eventId, bool allowed)
{
    // The sampler's own answer goes back to the script; false is also the result without a
    // sampler.
    if (auto* s = getTarget())
        return s->setAllowReleaseStart (eventId, allowed);

    diagnose ("setAllowReleaseStart() only works with Samplers.");
    return false;
}

void Sampler::setTimestretchRatio (double ratio)
{
    // The ratio is kept within 0.0625 and 2.0: 4.0 becomes 2.0 and 0 becomes 0.0625. NaN and
    // infinities become 1.0 and need a test of their own, because the comparisons in jlimit() are
    // false for NaN and would let it through.
    if (auto* s = getTarget())
        s->setTimestretchRatioValue (std::isfinite (ratio) ? juce::jlimit (0.0625, 2.0, ratio) : 1.0);
    else
        diagnose ("Invalid sampler call");
}

void Sampler::setTimestretchOptions (const juce::var& options)
{
    // The object goes to the sampler unread; which keys count and what happens to others is
    // decided there.
    if (auto* s = getTarget())
        s->setTimestretchOptionsFromJSON (options);
    else
        diagnose ("Invalid sampler call");
}

juce::var Sampler::getTimestretchOptions() const
{
    // The getters of the option pairs give a void var without a diagnostic when there is no
    // sampler, while the setters do leave one.
    auto* s = getTarget();
    return s != nullptr ? s->getTimestretchOptionsAsJSON() : juce::var();
}

juce::var Sampler::getReleaseStartOptions() const
{
    auto* s = getTarget();
    return s != nullptr ? s->getReleaseStartOptionsAsJSON() : juce::var();
}

void Sampler::setReleaseStartOptions (const juce::var& options)
{
    if (auto* s = getTarget())
        s->setReleaseStartOptionsFromJSON (options);
    else
        diagnose ("Invalid sampler call");
}

} // namespace kobu::ScriptingApi
