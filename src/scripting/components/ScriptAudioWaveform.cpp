#include "scripting/components/ScriptAudioWaveform.h"

#include "core/modules/ProcessorHelpers.h"
#include "core/synth/ModulatorSynth.h"
#include "core/synth/ScriptableSampler.h"
#include "resources/pools/PooledAudioFileDataProvider.h"
#include "scripting/objects/ScriptFile.h"
#include "scripting/processors/ProcessorWithScriptingContent.h"

#include <cmath>

namespace kobu::ScriptingApi
{

using ScriptAudioWaveform = Content::ScriptAudioWaveform;

namespace audioWaveformComponentIds
{
    const juce::Identifier itemColour3 ("itemColour3");
    const juce::Identifier opaque ("opaque");
    const juce::Identifier showLines ("showLines");
    const juce::Identifier showFileName ("showFileName");
    const juce::Identifier sampleIndex ("sampleIndex");
    const juce::Identifier enableRange ("enableRange");
    const juce::Identifier loadWithLeftClick ("loadWithLeftClick");
    const juce::Identifier data ("data");
    const juce::Identifier fileName ("fileName");
    const juce::Identifier rangeStart ("rangeStart");
    const juce::Identifier rangeEnd ("rangeEnd");
} // namespace audioWaveformComponentIds

ScriptAudioWaveform::ScriptAudioWaveform (ProcessorWithScriptingContent* processor, const juce::Identifier& componentName, int px, int py)
    : ComplexDataScriptComponent (processor, componentName, DataType::AudioFile)
{
    namespace ids = audioWaveformComponentIds;

    for (auto* id : { &ids::itemColour3, &ids::opaque, &ids::showLines, &ids::showFileName,
                      &ids::sampleIndex, &ids::enableRange, &ids::loadWithLeftClick })
        addPropertyId (*id);

    setDefaultValue ("x", px);
    setDefaultValue ("y", py);
    setDefaultValue ("width", 200);
    setDefaultValue ("height", 100);
    setDefaultValue (ids::itemColour3, (juce::int64) 0x22ffffff);
    setDefaultValue ("bgColour", (juce::int64) 0xff555555);
    setDefaultValue ("itemColour2", (juce::int64) 0xffcccccc);
    setDefaultValue ("itemColour", (juce::int64) 0xa2181818);
    setDefaultValue (ids::opaque, true);
    setDefaultValue (ids::showLines, false);
    setDefaultValue (ids::showFileName, true);
    setDefaultValue (ids::sampleIndex, 0);
    setDefaultValue (ids::enableRange, true);
    setDefaultValue (ids::loadWithLeftClick, false);

    deactivateDefaultProperties();

    // No property is set again from the stored tree here: a rebuilt interface applies the
    // stored module and index as it makes the component, which refreshes the link then.
    refreshUsedData();

    registerReferToDataMethod();

    registerMethod0 ("getRangeStart", [] (ApiClass* o) -> juce::var
    {
        auto* w = dynamic_cast<ScriptAudioWaveform*> (o);
        return w != nullptr ? w->getRangeStart() : 0;
    });

    registerMethod0 ("getRangeEnd", [] (ApiClass* o) -> juce::var
    {
        auto* w = dynamic_cast<ScriptAudioWaveform*> (o);
        return w != nullptr ? w->getRangeEnd() : 0;
    });

    registerMethod1 ("setDefaultFolder", [] (ApiClass* o, const juce::var& folder) -> juce::var
    {
        if (auto* w = dynamic_cast<ScriptAudioWaveform*> (o)) w->setDefaultFolder (folder);
        return juce::var::undefined();
    });

    registerRegisterAtParentMethod();

    registerMethod1 ("setPlaybackPosition", [] (ApiClass* o, const juce::var& position) -> juce::var
    {
        if (auto* w = dynamic_cast<ScriptAudioWaveform*> (o)) w->setPlaybackPosition ((double) position);
        return juce::var::undefined();
    });
}

ScriptAudioWaveform::~ScriptAudioWaveform()
{
    masterReference.clear();
}

void ScriptAudioWaveform::deactivateDefaultProperties()
{
    ComplexDataScriptComponent::deactivateDefaultProperties();

    for (auto* id : { "text", "min", "max", "defaultValue", "macroControl" })
        addDeactivatedProperty (id);
}

MultiChannelAudioBuffer* ScriptAudioWaveform::getAudioFile() const noexcept
{
    // The kind getters only ever resolve audio files for this component.
    return static_cast<MultiChannelAudioBuffer*> (getCurrentDataObject());
}

int ScriptAudioWaveform::getRangeStart() const noexcept
{
    auto* audio = getAudioFile();
    return audio != nullptr ? audio->getCurrentRange().getStart() : 0;
}

int ScriptAudioWaveform::getRangeEnd() const noexcept
{
    auto* audio = getAudioFile();
    return audio != nullptr ? audio->getCurrentRange().getEnd() : 0;
}

void ScriptAudioWaveform::setPlaybackPosition (double normalisedPosition)
{
    auto* audio = getAudioFile();

    if (audio == nullptr || ! std::isfinite (normalisedPosition))
        return;

    const auto length = (double) audio->getCurrentRange().getLength();
    audio->setDisplayIndex ((double) (float) std::nearbyint (normalisedPosition * length));
}

void ScriptAudioWaveform::setDefaultFolder (const juce::var& folder)
{
    auto* file = ScriptingObjects::ScriptFile::fromVar (folder);

    if (file == nullptr)
    {
        reportSilently ("newDefaultFolder must be a File object");
        return;
    }

    if (auto* audio = getAudioFile())
        if (auto* pooled = dynamic_cast<PooledAudioFileDataProvider*> (audio->getProvider()))
            pooled->setRootDirectory (file->getFile());
}

juce::StringArray ScriptAudioWaveform::getOptionsForProperty (const juce::Identifier& id) const
{
    auto options = ComplexDataScriptComponent::getOptionsForProperty (id);

    if (id != juce::Identifier ("processorId"))
        return options;

    // The samplers below the nearest sound generator that holds the script.
    for (auto& p : ProcessorHelpers::collectUnderIteratorLock (getParentSoundGenerator()))
        if (auto* module = p.get(); module != nullptr && dynamic_cast<ScriptableSampler*> (module) != nullptr)
            options.addIfNotAlreadyThere (module->getId());

    return options;
}

juce::ValueTree ScriptAudioWaveform::exportAsValueTree() const
{
    namespace ids = audioWaveformComponentIds;

    juce::ValueTree v ("Control");
    v.setProperty ("type", getObjectName().toString(), nullptr);
    v.setProperty ("id", getName().toString(), nullptr);
    v.setProperty ("value", getValue(), nullptr);

    if (auto* audio = getAudioFile())
    {
        v.setProperty (ids::data, audio->toBase64String(), nullptr);
        v.setProperty (ids::rangeStart, audio->getCurrentRange().getStart(), nullptr);
        v.setProperty (ids::rangeEnd, audio->getCurrentRange().getEnd(), nullptr);
    }

    return v;
}

void ScriptAudioWaveform::restoreFromValueTree (const juce::ValueTree& v)
{
    namespace ids = audioWaveformComponentIds;

    auto* audio = getAudioFile();

    if (audio == nullptr)
        return;

    // A state that names no file (a control restored before it was ever saved) leaves the
    // file alone: the file may be a module's, which the interface must not unload.
    if (! v.hasProperty (ids::data) && ! v.hasProperty (ids::fileName))
        return;

    // States written before "data" existed name the file as "fileName".
    const auto reference = v.hasProperty (ids::data) ? v.getProperty (ids::data).toString()
                                                     : v.getProperty (ids::fileName).toString();

    audio->fromBase64String (reference);

    // Without a stored range the file keeps the whole of itself.
    if (reference.isEmpty() || ! (v.hasProperty (ids::rangeStart) || v.hasProperty (ids::rangeEnd)))
        return;

    const int start = juce::jmax (0, (int) v.getProperty (ids::rangeStart, 0));
    const int end = juce::jmax (start, (int) v.getProperty (ids::rangeEnd, 0));
    audio->setRange ({ start, end });
}

void ScriptAudioWaveform::resetValueToDefault()
{
    // Only the own file: a module's or a reference's file is not the interface's to unload
    // (the content resets its controls at every compile).
    if (auto* audio = getAudioFile(); audio != nullptr && audio == getOwnData())
        audio->fromBase64String ({});
}

} // namespace kobu::ScriptingApi
