// Sounds: selecting them, their properties, purging and analysing them, and the selections
// that scripts make and read.

#include "scripting/api/ScriptingApiSampler.h"

#include "core/modules/Processor.h"
#include "scripting/objects/ScriptingComplexGroupManager.h"
#include "scripting/objects/ScriptingSamplerSound.h"
#include "scripting/processors/JavascriptProcessor.h"

namespace kobu::ScriptingApi
{

//==============================================================================
// Sounds

void Sampler::selectSounds (const juce::String& pattern)
{
    // Fills soundSelection, the one selection this object keeps. The property calls,
    // getNumSelectedSounds(), loadSampleForAnalysis() and createListFromScriptSelection() read it,
    // so an index used before a new search can mean another sound after it.
    auto* s = getTarget();

    if (s == nullptr)
    {
        diagnose ("selectSounds() only works with Samplers.");
        return;
    }

    // A search that passes the bound is the script error that names the pattern; the
    // selection stays as it was.
    if (const auto r = s->selectSoundsByPattern (pattern, soundSelection); r.failed())
        throw r.getErrorMessage();
}

// Gives -1 without a sampler, so a script can tell that case from a search that found nothing,
// which gives 0.
int Sampler::getNumSelectedSounds() const
{
    if (getTarget() == nullptr)
    {
        diagnose ("getNumSelectedSounds() only works with Samplers.");
        return -1;
    }

    return soundSelection.size();
}

void Sampler::setSoundPropertyForSelection (int propertyIndex, const juce::var& value)
{
    if (auto* s = getTarget())
        s->setSoundPropertyForSounds (soundSelection, getPropertyId (propertyIndex), value);
    else
        diagnose ("setSoundsProperty() only works with Samplers.");
}

// Leaves soundSelection out of it: the sampler applies the value to its own sounds, whatever was
// selected before.
void Sampler::setSoundPropertyForAllSamples (int propertyIndex, const juce::var& value)
{
    if (auto* s = getTarget())
        s->setSoundPropertyForAllSounds (getPropertyId (propertyIndex), value);
    else
        diagnose ("setSoundsProperty() only works with Samplers.");
}

// The index counts within soundSelection, not within the sampler's sound list: with three selected
// sounds, 0 to 2 are valid. A missing sampler, an index out of range and an empty entry all end in
// the same message and a void result.
juce::var Sampler::getSoundProperty (int propertyIndex, int soundIndex) const
{
    auto* s = getTarget();

    if (s != nullptr && juce::isPositiveAndBelow (soundIndex, soundSelection.size()) && soundSelection[soundIndex] != nullptr)
        return s->getSoundProperty (soundSelection[soundIndex].get(), getPropertyId (propertyIndex));

    diagnose ("no sound with index ", soundIndex);
    return {};
}

// Takes the sound index first and the property second, the reverse of getSoundProperty(). Both are
// plain ints, so swapped arguments still compile.
void Sampler::setSoundProperty (int soundIndex, int propertyIndex, const juce::var& value)
{
    auto* s = getTarget();

    if (s != nullptr && juce::isPositiveAndBelow (soundIndex, soundSelection.size()) && soundSelection[soundIndex] != nullptr)
        s->setSoundProperty (soundSelection[soundIndex].get(), getPropertyId (propertyIndex), value);
    else
        diagnose ("no sound with index ", soundIndex);
}

juce::var Sampler::getComplexGroupManager() const
{
    if (! ensureObjectExists())
    {
        diagnose ("No valid sampler");
        return {};
    }

    return juce::var (new ScriptingObjects::ScriptingComplexGroupManager (getScriptProcessor(), sampler.get()));
}

// Makes a new wrapper on each call. Two wrappers of one sound are therefore different script
// objects, and code that looks for duplicates has to compare the sounds inside them, as
// purgeSampleSelection() does.
juce::var Sampler::makeSample (ModulatorSynthSound::Ptr sound) const
{
    return juce::var (new ScriptingObjects::ScriptingSamplerSound (getScriptProcessor(), sampler.get(), sound));
}

void Sampler::purgeSampleSelection (const juce::var& sounds)
{
    auto* s = getTargetOrDiagnose ("purgeMicPosition() only works with Samplers.");

    if (s == nullptr)
        return;

    // Fetched once before the loop, so every element is checked against the same list.
    const auto all = s->getSamplerSounds();
    ScriptableSampler::SoundList toPurge;

    if (auto* a = sounds.getArray())
    {
        for (const auto& element : *a)
        {
            // A number, a text or another kind of object gives null here. Such an element is
            // reported and skipped, while the rest of the array is still handled.
            auto* sample = dynamic_cast<ScriptingObjects::ScriptingSamplerSound*> (element.getObject());

            if (sample == nullptr)
            {
                diagnose ("the array must contain only Sound objects");
                continue;
            }

            ModulatorSynthSound::Ptr sound (sample->getSound());
            const auto name = s->getSoundPropertyAsText (sound.get(), "FileName");

            // Both cases are reported and nothing more: the sound joins the list either way.
            if (! all.contains (sound))
                diagnose ("the sound " + name + " is not loaded into the Sampler");
            else if (toPurge.contains (sound))
                diagnose ("the sound " + name + " exists more than once in the selection");

            toPurge.add (sound);
        }
    }

    s->purgeSoundsAsync (toPurge);
}

juce::var Sampler::loadSampleForAnalysis (int soundIndex) const
{
    if (getTarget() == nullptr)
    {
        diagnose ("loadSampleForAnalysis() only works with Samplers.");
        return {};
    }

    // A bad index gives a void result without a message, unlike in getSoundProperty().
    if (! juce::isPositiveAndBelow (soundIndex, soundSelection.size()) || soundSelection[soundIndex] == nullptr)
        return {};

    // The counted pointer owns the wrapper for the length of this call and frees it on return.
    const juce::ReferenceCountedObjectPtr<ScriptingObjects::ScriptingSamplerSound> temporary (
        new ScriptingObjects::ScriptingSamplerSound (getScriptProcessor(), sampler.get(), soundSelection[soundIndex]));

    return temporary->loadIntoBufferArray();
}

// Searches into a local list, so soundSelection stays as selectSounds() left it. The script gets
// its own array of sound objects instead.
juce::var Sampler::createSelection (const juce::String& pattern) const
{
    auto* s = getTargetOrDiagnose ("createSelection() only works with Samplers.");

    if (s == nullptr)
        return {};

    ScriptableSampler::SoundList selection;

    if (const auto r = s->selectSoundsByPattern (pattern, selection); r.failed())
        throw r.getErrorMessage();

    juce::Array<juce::var> list;

    for (const auto& sound : selection)
        list.add (makeSample (sound));

    return list;
}

// An array gives one object per entry, in the given order and with repeats kept: [2, 0, 2] makes
// three objects. A single integer gives one object, and any other type, such as 1.5, an empty
// list.
juce::var Sampler::createSelectionFromIndexes (const juce::var& indexes) const
{
    auto* s = getTargetOrDiagnose ("selectSounds() only works with Samplers.");

    if (s == nullptr)
        return {};

    juce::Array<juce::var> list;

    if (auto* a = indexes.getArray())
    {
        for (const auto& i : *a)
            list.add (makeSample (s->getSamplerSoundAt ((int) i)));
    }
    else if (indexes.isInt() || indexes.isInt64())
    {
        const int index = (int) indexes;

        // -1 stands for all sounds only as a single number; inside an array it goes to
        // getSamplerSoundAt() like any other index.
        if (index == -1)
        {
            for (const auto& sound : s->getSamplerSounds())
                list.add (makeSample (sound));
        }
        else
        {
            list.add (makeSample (s->getSamplerSoundAt (index)));
        }
    }

    return list;
}

juce::var Sampler::createSelectionWithFilter (const juce::var& filter) const
{
    auto* s = getTargetOrDiagnose ("createSelectionWithFilter() only works with Samplers.");

    if (s == nullptr)
        return {};

    juce::Array<juce::var> list;
    // The loop walks this local list, so a filter function that changes the sampler does not
    // change what is being iterated.
    const auto sounds = s->getSamplerSounds();
    auto* jp = dynamic_cast<JavascriptProcessor*> (getScriptProcessor());
    auto* engine = jp != nullptr ? jp->getScriptEngine() : nullptr;

    // Without a script engine or without sounds the result is an empty array, whereas a missing
    // sampler gives a void value.
    if (engine == nullptr || sounds.isEmpty())
        return list;

    for (const auto& sound : sounds)
    {
        const auto sample = makeSample (sound);
        // The sound is passed as the function's "this" with no arguments, so a filter has to read
        // its properties from "this".
        const juce::var::NativeFunctionArgs args (sample, nullptr, 0);

        // The result is read as an integer: true counts as 1 and keeps the sound, while false,
        // undefined and 0.5 become 0 and drop it.
        if ((int) engine->invokeFunctionObject (filter, args) != 0)
            list.add (sample);
    }

    return list;
}

// Turns the stored selection into sound objects. The array is separate from soundSelection, so a
// later selectSounds() does not change it.
juce::var Sampler::createListFromScriptSelection() const
{
    if (getTarget() == nullptr)
    {
        diagnose ("createListFromScriptSelection() only works with Samplers.");
        return {};
    }

    juce::Array<juce::var> list;

    for (const auto& sound : soundSelection)
        list.add (makeSample (sound));

    return list;
}

} // namespace kobu::ScriptingApi
