#include "scripting/api/ScriptingApiSampler.h"

#include "complexdata/ComplexDataBase64.h"
#include "core/modules/Processor.h"
#include "frontend/controller/MainController.h"
#include "frontend/controller/SampleManager.h"
#include "resources/expansions/ExpansionHandler.h"
#include "resources/expansions/FullInstrumentExpansion.h"
#include "resources/handlers/FrontendHandler.h"
#include "resources/handlers/FileHandlerBase.h"
#include "resources/pools/PoolCollection.h"
#include "resources/pools/PoolReference.h"
#include "resources/zstd/ZCompressor.h"
#include "scripting/objects/ScriptFile.h"
#include "scripting/objects/ScriptingComplexGroupManager.h"
#include "scripting/objects/ScriptingSamplerSound.h"
#include "scripting/engine/KobuJavascriptEngine.h"
#include "scripting/processors/JavascriptProcessor.h"
#include "scripting/processors/ProcessorWithScriptingContent.h"

namespace kobu::ScriptingApi
{

namespace
{
    using V = const juce::var&;

    Sampler& samplerOf (ApiClass* o) noexcept { return static_cast<Sampler&> (*o); }
    juce::var noResult()                    { return juce::var::undefined(); }

    /** The file of a script file object or of an absolute path ('/' or '~'); none otherwise. */
    juce::File fileFromArgument (const juce::var& file)
    {
        if (auto* f = dynamic_cast<ScriptingObjects::ScriptFile*> (file.getObject()))
            return f->getFile();

        if (file.isString())
        {
            const auto path = file.toString();

            if (path.startsWithChar ('/') || path.startsWithChar ('~'))
                return juce::File (path);
        }

        return {};
    }

    /** The leading integer of a metadata text, as the sample-map format keeps it. */
    int leadingInt (const juce::String& text)
    {
        return text.getIntValue();
    }

    /** Sample maps are written as one zstd frame of the binary value tree, without dictionary.
        A sample map of hundreds of thousands of samples stays far below this limit.
    */
    constexpr size_t maxDecodedMapSize = 64u * 1024u * 1024u;
}

//==============================================================================
Sampler::Sampler (ProcessorWithScriptingContent* processor, Processor* soundGenerator)
    : PlaceholderApiObject (processor, 25),
      sampler (isSampler (soundGenerator) ? soundGenerator : nullptr)
{
    // The methods are the same for every object of the class: registered once per process.
    static ClassMethods classMethods;

    useClassMethods (classMethods, [this]
    {
        registerMethod1 ("enableRoundRobin", [] (ApiClass* o, V a) { samplerOf (o).enableRoundRobin ((bool) a); return noResult(); });
        registerMethod1 ("setActiveGroup", [] (ApiClass* o, V a) { samplerOf (o).setActiveGroup ((int) a); return noResult(); });
        registerMethod0 ("getActiveRRGroup", [] (ApiClass* o) { return juce::var (samplerOf (o).getActiveRRGroup()); });
        registerMethod2 ("setActiveGroupForEventId", [] (ApiClass* o, V e, V g) { samplerOf (o).setActiveGroupForEventId ((int) e, (int) g); return noResult(); });
        registerMethod1 ("getActiveRRGroupForEventId", [] (ApiClass* o, V e) { return juce::var (samplerOf (o).getActiveRRGroupForEventId ((int) e)); });
        registerMethod3 ("setMultiGroupIndexForEventId", [] (ApiClass* o, V e, V g, V en) { samplerOf (o).setMultiGroupIndexForEventId ((int) e, g, (bool) en); return noResult(); });
        registerMethod2 ("setRRGroupVolume", [] (ApiClass* o, V g, V db) { samplerOf (o).setRRGroupVolume ((int) g, (int) db); return noResult(); });
        registerMethod2 ("setMultiGroupIndex", [] (ApiClass* o, V g, V en) { samplerOf (o).setMultiGroupIndexForEventId (-1, g, (bool) en); return noResult(); });
        registerMethod2 ("getRRGroupsForMessage", [] (ApiClass* o, V n, V v) { return juce::var (samplerOf (o).getRRGroupsForMessage ((int) n, (int) v)); });
        registerMethod0 ("refreshRRMap", [] (ApiClass* o) { samplerOf (o).refreshRRMap(); return noResult(); });

        registerMethod1 ("selectSounds", [] (ApiClass* o, V p) { samplerOf (o).selectSounds (p.toString()); return noResult(); });
        registerMethod0 ("getNumSelectedSounds", [] (ApiClass* o) { return juce::var (samplerOf (o).getNumSelectedSounds()); });
        registerMethod2 ("setSoundPropertyForSelection", [] (ApiClass* o, V i, V v) { samplerOf (o).setSoundPropertyForSelection ((int) i, v); return noResult(); });
        registerMethod2 ("setSoundPropertyForAllSamples", [] (ApiClass* o, V i, V v) { samplerOf (o).setSoundPropertyForAllSamples ((int) i, v); return noResult(); });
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

    for (int i = 1; i < ids.size(); ++i)
        addConstant (ids[i], i);
}

Sampler::~Sampler() = default;

juce::String Sampler::getLastDiagnostic() const
{
    if (diagnosticText == nullptr)
        return diagnosticDetail;

    const juce::String text (diagnosticText);

    if (diagnosticNumber == noNumber)
        return text;

    // "no sound with index " + n; n + " is not a valid group index."
    return text.endsWithChar (' ') ? text + juce::String (diagnosticNumber) : juce::String (diagnosticNumber) + text;
}

juce::Identifier Sampler::getObjectName() const
{
    static const juce::Identifier id ("Sampler");
    return id;
}

bool Sampler::objectDeleted() const    { return sampler.get() == nullptr; }
bool Sampler::objectExists() const     { return sampler.get() != nullptr; }

Processor* Sampler::getSampler() const noexcept
{
    return sampler.get();
}

bool Sampler::isSampler (const Processor* p)
{
    return dynamic_cast<const ScriptableSampler*> (p) != nullptr;
}

const juce::Array<juce::Identifier>& Sampler::getPropertyIds()
{
    static const juce::Array<juce::Identifier> ids
    {
        "ID", "FileName", "Root", "HiKey", "LoKey", "LoVel", "HiVel", "RRGroup", "Volume", "Pan",
        "Normalized", "Pitch", "SampleStart", "SampleEnd", "SampleStartMod", "LoopStart", "LoopEnd",
        "LoopXFade", "LoopEnabled", "ReleaseStart", "LowerVelocityXFade", "UpperVelocityXFade",
        "SampleState", "Reversed", "NumQuarters"
    };

    return ids;
}

ScriptableSampler* Sampler::getTarget() const noexcept
{
    return dynamic_cast<ScriptableSampler*> (sampler.get());
}

ScriptableSampler* Sampler::getTargetOrDiagnose (const char* text) const noexcept
{
    auto* s = getTarget();

    if (s == nullptr)
        diagnose (text);

    return s;
}

MainController* Sampler::getMainController() const noexcept
{
    if (auto* p = sampler.get())
        return p->getMainController();

    auto* sp = getScriptProcessor();
    return sp != nullptr ? sp->getMainControllerOfContent() : nullptr;
}

juce::Identifier Sampler::getPropertyId (int index) const
{
    const auto& ids = getPropertyIds();
    return juce::isPositiveAndBelow (index, ids.size()) ? ids[index] : juce::Identifier();
}

bool Sampler::isRoundRobinOff (const ScriptableSampler& s) const
{
    if (! s.isUsingRoundRobin())
        return true;

    diagnose ("Round Robin is not disabled. Call 'Synth.enableRoundRobin(false)' before calling this method.");
    return false;
}

//==============================================================================
// Sample maps

void Sampler::loadSampleMap (const juce::String& reference)
{
    if (reference.isEmpty())
        diagnose ("Trying to load a empty sample map...");

    auto* s = getTarget();

    if (s == nullptr)
        return;

    const PoolHelpers::Reference ref (getMainController(), reference, FileHandlerBase::SampleMaps);

    const bool usable = ref.getMode() != PoolHelpers::Reference::Invalid
                         && (ref.getMode() != PoolHelpers::Reference::AbsoluteFile || ref.getFile().existsAsFile());

    if (reference.isEmpty() || ! usable)
    {
        diagnose ("Samplemap " + reference + " is not valid");
        return;
    }

    s->loadSampleMapAsync (ref);
}

juce::String Sampler::getCurrentSampleMapId() const
{
    auto* s = getTarget();
    return s != nullptr ? s->getCurrentSampleMapId() : juce::String();
}

juce::var Sampler::getSampleMapList() const
{
    auto* mc = getMainController();
    juce::Array<juce::var> list;

    if (mc == nullptr)
        return list;

    PoolCollection* collection = nullptr;

    if (FullInstrumentExpansion::isFullExpansionType())
        if (auto* handler = mc->getExpansionHandler())
            if (auto* e = handler->getCurrentExpansion())
                collection = e->getPoolCollection();

    if (collection == nullptr)
        if (auto* project = mc->getSampleManager().getProjectHandler())
            collection = project->getPoolCollection();

    if (collection == nullptr)
        return list;

    auto references = collection->getSampleMapPool().collectAllReferences();

    juce::StringArray texts;

    for (const auto& r : references)
        texts.add (r.getReferenceString());

    // Code point order: upper case before lower case, a text before its longer forms.
    std::sort (texts.begin(), texts.end(), [] (const juce::String& a, const juce::String& b)
    {
        return a.compare (b) < 0;
    });

    for (const auto& t : texts)
        list.add (t);

    return list;
}

bool Sampler::clearSampleMap()
{
    auto* s = getTargetOrDiagnose ("clear() only works with Samplers.");

    if (s == nullptr)
        return false;

    s->clearSampleMapAsync();
    return true;
}

void Sampler::loadSampleMapFromJSON (const juce::var& list)
{
    auto* s = getTargetOrDiagnose ("Invalid sampler call");

    if (s == nullptr)
        return;

    const auto tree = createSampleMapTreeFromJSON (list);

    if (tree.isValid())
        s->loadSampleMapTreeAsync (tree, false);
}

void Sampler::loadSampleMapFromBase64 (const juce::String& text)
{
    auto* s = getTargetOrDiagnose ("Invalid sampler call");

    if (s == nullptr)
        return;

    // Decoded here: a text that is no sample map loads nothing, and the current map stays.
    const auto tree = decodeSampleMap (text);

    if (! tree.isValid())
    {
        diagnose ("The text is no sample map");
        return;
    }

    s->loadSampleMapTreeAsync (tree, false);
}

juce::String Sampler::getSampleMapAsBase64() const
{
    auto* s = getTargetOrDiagnose ("Invalid sampler call");

    if (s == nullptr)
        return {};

    return encodeSampleMap (s->getSampleMapTree());
}

juce::var Sampler::loadSfzFile (const juce::var& file)
{
    const juce::String unknown ("Unknown error");
    auto* s = getTarget();

    if (s == nullptr)
        return unknown;

    const auto f = fileFromArgument (file);

    if (f == juce::File() || ! f.existsAsFile())
        return unknown;

    juce::ValueTree tree;
    const auto r = s->importSfzFile (f, tree);

    if (r.failed())
        return r.getErrorMessage();

    if (! tree.isValid())
        return juce::String ("No sample content");

    tree.setProperty ("ID", "CustomSFZ", nullptr);
    s->loadSampleMapTreeAsync (tree, true);
    return {};
}

bool Sampler::saveCurrentSampleMap (const juce::String&)
{
    if (getTarget() == nullptr)
        diagnose ("setAttribute() only works with Samplers.");

    // Scripts name the target, but this system writes no map there.
    return false;
}

juce::var Sampler::parseSampleFile (const juce::var& file) const
{
    return parseSampleFile (getTarget(), getMainController(), file);
}

juce::var Sampler::parseSampleFile (ScriptableSampler* s, MainController* mc, const juce::var& file)
{
    if (s == nullptr || mc == nullptr)
        return {};

    const auto f = fileFromArgument (file);

    if (f == juce::File())
        return {};

    auto reader = s->createSampleReader (f);

    if (reader == nullptr)
        return {};

    const auto result = describeSampleMetadata (reader->metadataValues);
    reader.reset();

    const PoolHelpers::Reference ref (mc, f.getFullPathName(), FileHandlerBase::Samples);
    result.getDynamicObject()->setProperty ("FileName", ref.getReferenceString());
    return result;
}

juce::var Sampler::describeSampleMetadata (const juce::StringPairArray& meta)
{
    const auto source = meta.getValue ("MetaDataSource", {});

    juce::String loVel, hiVel, loKey, hiKey, root, loopEnabled, loopStart, loopEnd;

    if (source == "AIFF")
    {
        loVel = meta.getValue ("LowVelocity", {});
        hiVel = meta.getValue ("HighVelocity", {});
        loKey = meta.getValue ("LowNote", {});
        hiKey = meta.getValue ("HighNote", {});
        root = meta.getValue ("MidiUnityNote", {});
        loopEnabled = meta.getValue ("Loop0Type", {});

        const int startId = leadingInt (meta.getValue ("Loop0StartIdentifier", "-1"));
        const int endId = leadingInt (meta.getValue ("Loop0EndIdentifier", "-1"));
        // Every cue has keys of its own: a count beyond the table's size names cues that are
        // not there.
        const int numCues = juce::jlimit (0, meta.size(), leadingInt (meta.getValue ("NumCuePoints", "0")));

        for (int i = 0; i < numCues; ++i)
        {
            const int id = leadingInt (meta.getValue ("CueLabel" + juce::String (i) + "Identifier", "-2"));
            const auto offset = meta.getValue ("Cue" + juce::String (i) + "Offset", {});

            if (id == startId)
                loopStart = offset;
            else if (id == endId)
                loopEnd = offset;
        }

        if (loopEnabled.isNotEmpty())
            loopEnabled = juce::String (leadingInt (loopEnabled));
    }
    else if (source == "WAV")
    {
        loopStart = meta.getValue ("Loop0Start", {});
        loopEnd = meta.getValue ("Loop0End", {});

        if (loopStart.isNotEmpty() && loopEnd.isNotEmpty() && loopStart != "0" && loopEnd != "0")
            loopEnabled = "1";
    }

    auto* obj = new juce::DynamicObject();
    const juce::var result (obj);

    const std::pair<const char*, juce::String*> fields[] =
    {
        { "LoVel", &loVel }, { "HiVel", &hiVel }, { "LoKey", &loKey }, { "HiKey", &hiKey }, { "Root", &root },
        { "LoopEnabled", &loopEnabled }, { "LoopStart", &loopStart }, { "LoopEnd", &loopEnd }
    };

    for (const auto& [name, text] : fields)
        if (text->isNotEmpty())
            obj->setProperty (name, leadingInt (*text));

    return result;
}

juce::ValueTree Sampler::createSampleMapTreeFromJSON (const juce::var& list)
{
    if (! list.isArray())
        return {};

    juce::ValueTree map ("samplemap");
    map.setProperty ("ID", "CustomJSON", nullptr);
    map.setProperty ("SaveMode", 0, nullptr);
    map.setProperty ("RRGroupAmount", 1, nullptr);
    map.setProperty ("MicPositions", ";", nullptr);

    static const std::pair<const char*, int> defaults[] =
    {
        { "LoVel", 0 }, { "HiVel", 127 }, { "LoKey", 0 }, { "HiKey", 127 }, { "Root", 64 }, { "RRGroup", 1 }
    };

    for (const auto& element : *list.getArray())
    {
        juce::ValueTree sample ("sample");

        if (auto* o = element.getDynamicObject())
            for (const auto& p : o->getProperties())
                sample.setProperty (p.name, p.value, nullptr);

        for (const auto& [name, value] : defaults)
            if (! sample.hasProperty (name))
                sample.setProperty (name, value, nullptr);

        map.appendChild (sample, nullptr);
    }

    return map;
}

juce::String Sampler::encodeSampleMap (const juce::ValueTree& map)
{
    zstd::ZCompressor<zstd::NoDictionaryProvider<void>> compressor;
    juce::MemoryBlock block;

    if (compressor.compress (map, block).failed())
        return {};

    return block.toBase64Encoding();
}

juce::ValueTree Sampler::decodeSampleMap (const juce::String& text)
{
    juce::MemoryBlock block;

    if (! ComplexDataBase64::decode (text, block) || block.getSize() == 0)
        return {};

    try
    {
        if (zstd::Helpers::getDecompressedSize (block.getData(), block.getSize()) > maxDecodedMapSize)
            return {};
    }
    catch (const juce::String&)
    {
        return {};
    }

    zstd::ZCompressor<zstd::NoDictionaryProvider<void>> compressor;

    juce::ValueTree tree;

    if (compressor.expand (block, tree).failed() || ! tree.isValid() || ! tree.hasType ("samplemap"))
        return {};

    return tree;
}

juce::String Sampler::getAudioWaveformContentAsBase64 (const juce::var& data) const
{
    const auto text = data.getProperty ("data", juce::String()).toString();
    juce::Array<juce::var> list;

    if (text.startsWithChar ('/') || text.startsWithChar ('~'))
    {
        const int rangeStart = (int) data.getProperty ("rangeStart", 0);
        const int rangeEnd = (int) data.getProperty ("rangeEnd", 0);

        auto sample = parseSampleFile (text);

        if (auto* o = sample.getDynamicObject())
        {
            if (rangeStart != 0)
                o->setProperty ("SampleStart", rangeStart);

            if (rangeEnd != 0)
                o->setProperty ("SampleEnd", rangeEnd);
        }

        list.add (sample);
    }

    return encodeSampleMap (createSampleMapTreeFromJSON (juce::var (list)));
}

//==============================================================================
// Sounds

void Sampler::selectSounds (const juce::String& pattern)
{
    if (auto* s = getTarget())
        s->selectSoundsByPattern (pattern, soundSelection);
    else
        diagnose ("selectSounds() only works with Samplers.");
}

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

void Sampler::setSoundPropertyForAllSamples (int propertyIndex, const juce::var& value)
{
    if (auto* s = getTarget())
        s->setSoundPropertyForAllSounds (getPropertyId (propertyIndex), value);
    else
        diagnose ("setSoundsProperty() only works with Samplers.");
}

juce::var Sampler::getSoundProperty (int propertyIndex, int soundIndex) const
{
    auto* s = getTarget();

    if (s != nullptr && juce::isPositiveAndBelow (soundIndex, soundSelection.size()) && soundSelection[soundIndex] != nullptr)
        return s->getSoundProperty (soundSelection[soundIndex].get(), getPropertyId (propertyIndex));

    diagnose ("no sound with index ", soundIndex);
    return {};
}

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

juce::var Sampler::makeSample (ModulatorSynthSound::Ptr sound) const
{
    return juce::var (new ScriptingObjects::ScriptingSamplerSound (getScriptProcessor(), sampler.get(), sound));
}

void Sampler::purgeSampleSelection (const juce::var& sounds)
{
    auto* s = getTargetOrDiagnose ("purgeMicPosition() only works with Samplers.");

    if (s == nullptr)
        return;

    const auto all = s->getSamplerSounds();
    ScriptableSampler::SoundList toPurge;

    if (auto* a = sounds.getArray())
    {
        for (const auto& element : *a)
        {
            auto* sample = dynamic_cast<ScriptingObjects::ScriptingSamplerSound*> (element.getObject());

            if (sample == nullptr)
            {
                diagnose ("the array must contain only Sound objects");
                continue;
            }

            ModulatorSynthSound::Ptr sound (sample->getSound());
            const auto name = s->getSoundPropertyAsText (sound.get(), "FileName");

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

    if (! juce::isPositiveAndBelow (soundIndex, soundSelection.size()) || soundSelection[soundIndex] == nullptr)
        return {};

    const juce::ReferenceCountedObjectPtr<ScriptingObjects::ScriptingSamplerSound> temporary (
        new ScriptingObjects::ScriptingSamplerSound (getScriptProcessor(), sampler.get(), soundSelection[soundIndex]));

    return temporary->loadIntoBufferArray();
}

juce::var Sampler::createSelection (const juce::String& pattern) const
{
    auto* s = getTargetOrDiagnose ("createSelection() only works with Samplers.");

    if (s == nullptr)
        return {};

    ScriptableSampler::SoundList selection;
    s->selectSoundsByPattern (pattern, selection);

    juce::Array<juce::var> list;

    for (const auto& sound : selection)
        list.add (makeSample (sound));

    return list;
}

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
    const auto sounds = s->getSamplerSounds();
    auto* jp = dynamic_cast<JavascriptProcessor*> (getScriptProcessor());
    auto* engine = jp != nullptr ? jp->getScriptEngine() : nullptr;

    if (engine == nullptr || sounds.isEmpty())
        return list;

    for (const auto& sound : sounds)
    {
        const auto sample = makeSample (sound);
        const juce::var::NativeFunctionArgs args (sample, nullptr, 0);

        if ((int) engine->invokeFunctionObject (filter, args) != 0)
            list.add (sample);
    }

    return list;
}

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

//==============================================================================
// Groups

void Sampler::enableRoundRobin (bool shouldUse)
{
    if (auto* s = getTarget())
        s->setUseRoundRobin (shouldUse);
    else
        diagnose ("enableRoundRobin() only works with Samplers.");
}

void Sampler::setActiveGroupForEventId (int eventId, int group)
{
    auto* s = getTargetOrDiagnose ("setActiveGroup() only works with Samplers.");

    if (s == nullptr)
        return;

    if (! isRoundRobinOff (*s))
        return;

    if (eventId != -1)
    {
        auto* mc = getMainController();

        if (mc == nullptr || ! mc->getEngineLocks().isAudioThread (juce::Thread::getCurrentThreadId()))
        {
            diagnose ("This method is only available in the onNoteOnCallback");
            return;
        }
    }

    if (group > s->getNumRoundRobinGroups())
    {
        diagnose (" is not a valid group index.", group);
        return;
    }

    if (eventId == -1)
        s->setActiveGroupValue (group & 0xff);
    else
        s->setActiveGroupForEvent (eventId, group & 0xff);
}

int Sampler::getActiveRRGroupForEventId (int eventId) const
{
    if (auto* s = getTarget())
        return s->getActiveGroupForEventId (eventId);

    diagnose ("getActiveRRGroup() only works with Samplers.");
    return 0;
}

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

    if (auto* a = groups.getArray())
    {
        for (const auto& v : *a)
            applyOne ((int) v);
    }
    else if (! groups.isObject())
    {
        applyOne ((int) groups);
    }
}

void Sampler::setRRGroupVolume (int group, int gainDecibels)
{
    if (auto* s = getTarget())
        s->setGroupVolume (group, gainDecibels);
    else
        diagnose ("setRRGroupVolume() only works with Samplers.");
}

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
    if (name.isEmpty())
    {
        diagnose ("Mic position name must not be empty.");
        return;
    }

    auto* s = getTargetOrDiagnose ("purgeMicPosition() only works with Samplers.");

    if (s == nullptr)
        return;

    if (! s->isUsingStaticMatrix() && s->getNumMicrophones() == 1)
    {
        diagnose ("purgeMicPosition() only works with multi mic Samplers.");
        return;
    }

    for (int i = 0; i < s->getNumMicrophones(); ++i)
    {
        if (s->getMicrophoneName (i) == name)
        {
            s->purgeMicrophone (i, shouldBePurged);
            return;
        }
    }

    diagnose ("Channel not found. Use getMicPositionName()");
}

juce::String Sampler::getMicPositionName (int index) const
{
    auto* s = getTargetOrDiagnose ("getMicPositionName() only works with Samplers.");

    if (s == nullptr)
        return {};

    if (! s->isUsingStaticMatrix() && s->getNumMicrophones() == 1)
    {
        diagnose ("getMicPositionName() only works with multi mic Samplers.");
        return {};
    }

    return s->getMicrophoneName (index);
}

int Sampler::getNumMicPositions() const
{
    auto* s = getTarget();
    return s != nullptr ? s->getNumMicrophones() : 0;
}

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
    auto* p = sampler.get();
    return p != nullptr ? p->getNumAttributes() : 0;
}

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
    return p != nullptr && name.isNotEmpty() ? p->getAttributeIndex (juce::Identifier (name)) : -1;
}

void Sampler::setAttribute (int index, float value)
{
    if (auto* p = sampler.get())
        p->setAttribute (index, value, dispatch::dispatchAsync);
    else
        diagnose ("setAttribute() only works with Samplers.");
}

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
    if (auto* s = getTarget())
        return s->setAllowReleaseStart (eventId, allowed);

    diagnose ("setAllowReleaseStart() only works with Samplers.");
    return false;
}

void Sampler::setTimestretchRatio (double ratio)
{
    if (auto* s = getTarget())
        s->setTimestretchRatioValue (std::isfinite (ratio) ? juce::jlimit (0.0625, 2.0, ratio) : 1.0);
    else
        diagnose ("Invalid sampler call");
}

void Sampler::setTimestretchOptions (const juce::var& options)
{
    if (auto* s = getTarget())
        s->setTimestretchOptionsFromJSON (options);
    else
        diagnose ("Invalid sampler call");
}

juce::var Sampler::getTimestretchOptions() const
{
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
