/*
 * Writes the sampler's state into a value tree and reads it back, under property names that both
 * directions have to share. Storing starts from the base class's tree and adds attributes,
 * channels, time-stretching options, tables, group layers and the sample map, which is either
 * embedded or named by its reference. Restoring sets the attributes and channels directly but
 * hands the map and then the layers to callWithVoicesKilled as separate jobs, in that order. The
 * time-stretching options pass through their JSON form both ways, so that form alone defines their
 * names and limits.
 */
#include "modules/sampler/ModulatorSampler.h"

#include "modules/sampler/ModulatorSamplerHelpers.h"
#include "frontend/controller/MainController.h"
#include "frontend/controller/SampleManager.h"
#include "modules/sampler/SampleMap.h"
#include "modules/sampler/groups/ComplexGroupManager.h"
#include "complexdata/Table.h"
#include "identifiers/SamplerIds.h"

#include <cmath>

/*  The sampler's stored state: its channels, its time-stretching options and the whole module as a value tree. */

namespace kobu
{

//==============================================================================
juce::ValueTree ModulatorSampler::ChannelData::exportAsValueTree() const
{
    using namespace samplerIds;

    juce::ValueTree v (samplerIds::channelDataType);
    v.setProperty (samplerIds::enabled, enabled, nullptr);
    // The linear level is stored in decibels: 0.5 becomes about -6.02. Silence has no logarithm
    // and is stored as the floor of -100.
    v.setProperty (samplerIds::level, level > 0.0f ? juce::jmax (-100.0, 20.0 * std::log10 ((double) level)) : -100.0, nullptr);
    v.setProperty (samplerIds::suffix, suffix, nullptr);
    return v;
}

// An invalid tree is allowed and gives a disabled channel at 0 dB, which is a level of 1.0.
void ModulatorSampler::ChannelData::restoreFromValueTree (const juce::ValueTree& v)
{
    enabled = (bool) v.getProperty (samplerIds::enabled, false);

    const auto db = (double) v.getProperty (samplerIds::level, 0.0);
    // Reverses the export: -100 or less, like a value that is not finite, gives true silence. The
    // cap at 100 dB keeps the power within the range of a float.
    level = std::isfinite (db) && db > -100.0 ? (float) std::pow (10.0, juce::jmin (db, 100.0) * 0.05) : 0.0f;

    suffix = v.getProperty (samplerIds::suffix, juce::String()).toString();
}

//==============================================================================
juce::StringArray ModulatorSampler::TimestretchOptions::getModeNames()
{
    // The position of a name is its mode number, and toJSON and fromJSON translate through this
    // list. Reordering it would change what the mode numbers stand for.
    return { "Disabled", "VoiceStart", "TimeVariant", "TempoSynced" };
}

juce::var ModulatorSampler::TimestretchOptions::toJSON() const
{
    auto* obj = new juce::DynamicObject();
    const auto names = getModeNames();

    obj->setProperty ("Tonality", tonality);
    obj->setProperty ("SkipLatency", skipLatency);
    // A mode without a name is written as an empty text instead of reading past the list.
    obj->setProperty ("Mode", juce::isPositiveAndBelow (mode, names.size()) ? names[mode] : juce::String());
    obj->setProperty ("NumQuarters", numQuarters);
    obj->setProperty ("PreferredEngine", preferredEngine);
    // The var takes over the reference-counted object, so nothing has to delete it.
    return juce::var (obj);
}

void ModulatorSampler::TimestretchOptions::fromJSON (const juce::var& object)
{
    // Numbers that are not finite become 0 here, because limiting a NaN with jlimit would not
    // remove it.
    const auto number = [&object] (const char* key)
    {
        const auto v = object.getProperty (key, 0.0);
        const double d = (double) v;
        return std::isfinite (d) ? d : 0.0;
    };

    tonality = juce::jlimit (0.0, 1.0, number ("Tonality"));
    skipLatency = (bool) object.getProperty ("SkipLatency", false);
    // The name is compared with its case. A missing entry means Disabled, and an unknown name
    // gives -1, which toJSON writes back as an empty text.
    mode = getModeNames().indexOf (object.getProperty ("Mode", "Disabled").toString());
    numQuarters = number ("NumQuarters");
    preferredEngine = object.getProperty ("PreferredEngine", juce::String()).toString();
}

juce::ValueTree ModulatorSampler::TimestretchOptions::exportAsValueTree() const
{
    juce::ValueTree v ("TimestretchOptions");
    // Held in a local variable because it keeps the object alive while its properties are copied.
    const auto json = toJSON();

    if (auto* obj = json.getDynamicObject())
        for (const auto& p : obj->getProperties())
            v.setProperty (p.name, p.value, nullptr);

    return v;
}

void ModulatorSampler::TimestretchOptions::restoreFromValueTree (const juce::ValueTree& v)
{
    // An invalid tree lands here too, which is how a state without options resets them.
    if (! v.hasType ("TimestretchOptions"))
    {
        *this = TimestretchOptions();
        return;
    }

    auto* obj = new juce::DynamicObject();

    // Only the properties present are copied. Those that are missing get the defaults of fromJSON,
    // which also applies the limits.
    for (int i = 0; i < v.getNumProperties(); ++i)
        obj->setProperty (v.getPropertyName (i), v.getProperty (v.getPropertyName (i)));

    fromJSON (juce::var (obj));
}

// The numbers are compared exactly, so even a tiny difference in tonality makes two sets of
// options unequal.
bool ModulatorSampler::TimestretchOptions::operator== (const TimestretchOptions& other) const noexcept
{
    return mode == other.mode && tonality == other.tonality && skipLatency == other.skipLatency
        && numQuarters == other.numQuarters && preferredEngine == other.preferredEngine;
}

//==============================================================================
juce::ValueTree ModulatorSampler::storeAsValueTree() const
{
    using namespace samplerIds;

    auto v = ModulatorSynth::storeAsValueTree();

    const int order[] = { PreloadSize, BufferSize, VoiceAmount, SamplerRepeatMode, RRGroupAmount, PitchTracking,
                          OneShot, CrossfadeGroups, Purged, Reversed };

    // The table of identifiers starts at PreloadSize, so the attribute index has to be shifted by
    // it. The restore uses the same shift.
    for (int index : order)
        v.setProperty (samplerIds::attributeIds[index - PreloadSize], (double) getAttribute (index), nullptr);

    v.setProperty (NumChannels, numChannels, nullptr);
    v.setProperty (samplerIds::attributeIds[UseStaticMatrix - PreloadSize], (double) getAttribute (UseStaticMatrix), nullptr);

    juce::ValueTree channelTree (channels);

    // A channel's number is not stored. It follows from the position of the child, so the order
    // has to stay.
    for (int i = 0; i < numChannels; ++i)
        channelTree.appendChild (channelData[(size_t) i].exportAsValueTree(), nullptr);

    v.appendChild (channelTree, nullptr);

    // Options that do not stretch are not part of the state: a restore gives the defaults.
    if (timestretchOptions.mode != TimestretchOptions::Disabled)
        v.appendChild (timestretchOptions.exportAsValueTree(), nullptr);

    // Storing is const but getTable is called on a non-const sampler; the tables are only exported
    // through it.
    auto* self = const_cast<ModulatorSampler*> (this);

    for (int i = 0; i < numCrossfadeTables; ++i)
        if (auto* t = self->getTable (i))
            v.setProperty ("Group" + juce::String (i) + "Table", t->exportData(), nullptr);

    // Layers that did not come with the map are part of the sampler's state.
    if (auto* manager = getComplexGroupManager(); manager != nullptr && ! sampleMap->areLayersFromMap()
                                                   && manager->getLayersTree().isValid())
        v.appendChild (manager->getLayersTree().createCopy(), nullptr);

    const auto mapTree = sampleMap->getValueTree();
    const bool hasReference = sampleMap->hasPoolEntry();

    // The embedded map is always stored as a "samplemap", the child a restore looks for: a map
    // loaded from a tree of another root type keeps its properties and samples.
    const auto embeddedMap = [&mapTree]
    {
        juce::ValueTree embedded (samplemap);
        embedded.copyPropertiesAndChildrenFrom (mapTree, nullptr);
        return embedded;
    };

    // An unchanged map from the pool is stored by its reference alone. With unsaved changes it is
    // embedded, since the reference would bring back the map without them.
    if (hasReference)
    {
        if (sampleMap->hasUnsavedChanges())
            v.appendChild (embeddedMap(), nullptr);
        else
            v.setProperty (SampleMapID, sampleMap->getReference().getReferenceString(), nullptr);
    }
    else if (mapTree.isValid() && mapTree.getNumChildren() > 0)
    {
        v.appendChild (embeddedMap(), nullptr);
    }
    else if (sampleMap->hasUnsavedChanges())
    {
        // A map without samples is embedded as well when it has unsaved changes, so that having
        // emptied it is part of the state.
        v.appendChild (embeddedMap(), nullptr);
    }
    else
    {
        // With no map to store, the property is written empty, and a restore then starts no map
        // load.
        v.setProperty (SampleMapID, juce::String(), nullptr);
    }

    return v;
}

// Reads the voice count from a state without restoring it; -1 means the state has none.
int ModulatorSampler::getStoredVoiceAmount (const juce::ValueTree& state)
{
    const auto& id = samplerIds::attributeIds[VoiceAmount - PreloadSize];
    return state.hasProperty (id) ? (int) state.getProperty (id) : -1;
}

// The order matters: the channel count comes before the channel data, and the map's job is handed
// over before the layers' job. Missing attributes fall back to the defaults given here, where
// false reads as 0.
void ModulatorSampler::restoreFromValueTree (const juce::ValueTree& v)
{
    using namespace samplerIds;

    auto* mc = getMainController();
    mc->getSampleManager().setPreloadMessage ("Loading " + getId());

    const auto read = [&v] (int index, const juce::var& defaultValue)
    {
        return (float) (double) v.getProperty (samplerIds::attributeIds[index - PreloadSize], defaultValue);
    };

    setInternalAttribute (PreloadSize, read (PreloadSize, false));
    setInternalAttribute (UseStaticMatrix, read (UseStaticMatrix, false));
    setInternalAttribute (BufferSize, read (BufferSize, defaultBufferSize));
    setInternalAttribute (PitchTracking, read (PitchTracking, false));
    setInternalAttribute (OneShot, read (OneShot, false));

    // Has to happen before the loop below, which runs over the new number of channels. A state
    // without the count means one channel.
    if (const int n = (int) v.getProperty (NumChannels, 1); n != numChannels)
        setNumChannels (n);

    const auto channelTree = v.getChildWithName (channels);

    // When the state holds fewer channels than the sampler, getChild returns an invalid tree and
    // the channel gets its defaults.
    for (int i = 0; i < numChannels; ++i)
        channelData[(size_t) i].restoreFromValueTree (channelTree.getChild (i));

    // A state without a voice count keeps the current one.
    setVoiceAmount ((int) v.getProperty (samplerIds::attributeIds[VoiceAmount - PreloadSize], voiceAmount.load()));

    setInternalAttribute (Reversed, read (Reversed, false));
    setInternalAttribute (SamplerRepeatMode, read (SamplerRepeatMode, false));
    setInternalAttribute (Purged, read (Purged, false));

    // An embedded map wins over a reference, and SampleMapID is then not looked at.
    if (const auto embedded = v.getChildWithName (samplemap); embedded.isValid())
    {
        // The map is read from a copy: the state tree stays as the caller gave it.
        const auto copy = embedded.createCopy();

        // The job captures its tree by value, so it does not depend on the local variables of this
        // function. The sampler is reached through the processor the job is given.
        callWithVoicesKilled ([copy] (Processor* p)
        {
            if (auto* s = dynamic_cast<ModulatorSampler*> (p))
                s->loadEmbeddedValueTree (copy);

            return SafeFunctionCall::succeeded;
        }, false);
    }
    else
    {
        const auto text = v.getProperty (SampleMapID, juce::String()).toString();

        if (text.isNotEmpty())
        {
            const PoolHelpers::Reference ref (mc, text, FileHandlerBase::SampleMaps);
            // Invalid references and absolute paths without a file start no load. The existence of
            // other references is not checked here; they go to loadSampleMap as they are.
            const bool usable = ref.getMode() != PoolHelpers::Reference::Invalid
                                 && (ref.getMode() != PoolHelpers::Reference::AbsoluteFile || ref.getFile().existsAsFile());

            if (usable)
            {
                callWithVoicesKilled ([ref] (Processor* p)
                {
                    if (auto* s = dynamic_cast<ModulatorSampler*> (p))
                        s->loadSampleMap (ref);

                    return SafeFunctionCall::succeeded;
                }, false);
            }
        }
    }

    setInternalAttribute (CrossfadeGroups, read (CrossfadeGroups, false));
    setInternalAttribute (RRGroupAmount, read (RRGroupAmount, false));

    // Layers are stored only when they did not come with the map, so without this child no layer
    // job follows the map's.
    if (const auto layers = v.getChildWithName (GroupManagerIds::Layers); layers.isValid())
    {
        // After the map's job, so that a legato layer finds the map's sounds.
        const auto copy = layers.createCopy();

        callWithVoicesKilled ([copy] (Processor* p)
        {
            if (auto* s = dynamic_cast<ModulatorSampler*> (p))
                s->setGroupLayers (copy, false);

            return SafeFunctionCall::succeeded;
        }, false);
    }

    // A state without options (one that did not stretch) restores the defaults.
    TimestretchOptions restored;
    // The restored object goes through setTimestretchOptions as a whole instead of changing the
    // member field by field.
    restored.restoreFromValueTree (v.getChildWithName ("TimestretchOptions"));
    setTimestretchOptions (restored);

    // The property names are built as in storeAsValueTree, from Group0Table upwards, and have to
    // change together with them.
    for (int i = 0; i < numCrossfadeTables; ++i)
        if (auto* t = getTable (i))
            t->restoreData (v.getProperty ("Group" + juce::String (i) + "Table", juce::String()).toString());

    // The base class comes last here but first when storing, so its restore runs with the channel
    // count and attributes already set.
    ModulatorSynth::restoreFromValueTree (v);
}

} // namespace kobu
