// Sample maps: loading one by reference, JSON, base64 or SFZ file, the list of sample maps,
// encoding and decoding a map, and reading a sample file's metadata.

#include "scripting/api/ScriptingApiSampler.h"

#include "complexdata/ComplexDataBase64.h"
#include "frontend/controller/MainController.h"
#include "frontend/controller/SampleManager.h"
#include "resources/expansions/ExpansionHandler.h"
#include "resources/expansions/FullInstrumentExpansion.h"
#include "resources/handlers/FileHandlerBase.h"
#include "resources/handlers/FrontendHandler.h"
#include "resources/pools/PoolCollection.h"
#include "resources/pools/PoolReference.h"
#include "resources/pools/ScriptObjectConversion.h"
#include "resources/zstd/ZCompressor.h"
#include "scripting/engine/KobuJavascriptEngine.h"
#include "scripting/engine/RootObject.h"
#include "scripting/objects/ScriptFile.h"
#include "scripting/processors/JavascriptProcessor.h"

namespace kobu::ScriptingApi
{

namespace
{
    /** The file of a script file object or of an absolute path ('/' or '~'); none otherwise. */
    juce::File fileFromArgument (const juce::var& file)
    {
        // getObject() is null for a var that holds no object, so text and numbers fall through to
        // the next test.
        if (auto* f = dynamic_cast<ScriptingObjects::ScriptFile*> (file.getObject()))
            return f->getFile();

        if (file.isString())
        {
            const auto path = file.toString();

            // A relative path is refused, because juce::File would resolve it against the working
            // directory of the process.
            if (path.startsWithChar ('/') || path.startsWithChar ('~'))
                return juce::File (path);
        }

        // The default File is the failure value; callers compare with juce::File() before they
        // touch the disk.
        return {};
    }

    /** The leading integer of a metadata text, as the sample-map format keeps it. */
    int leadingInt (const juce::String& text)
    {
        // Text that does not start with a number gives 0, and "60.5" gives 60. Since empty text
        // gives 0 as well, callers that must tell a missing value from a zero test for empty text
        // first.
        return text.getIntValue();
    }

    /** Sample maps are written as one zstd frame of the binary value tree, without dictionary.
        A sample map of hundreds of thousands of samples stays far below this limit.
    */
    constexpr size_t maxDecodedMapSize = 64u * 1024u * 1024u;
}

//==============================================================================
// Sample maps

void Sampler::loadSampleMap (const juce::String& reference)
{
    // Comes before the sampler check, so an empty reference leaves a diagnostic even when the
    // module is gone. With a sampler, the check further down replaces this text and returns.
    if (reference.isEmpty())
        diagnose ("Trying to load a empty sample map...");

    auto* s = getTarget();

    if (s == nullptr)
        return;

    const PoolHelpers::Reference ref (getMainController(), reference, FileHandlerBase::SampleMaps);

    // Only a reference to an absolute file is looked up on disk here. For the other modes it is
    // enough that the reference is not Invalid, since they need not name a plain file.
    const bool usable = ref.getMode() != PoolHelpers::Reference::Invalid
                         && (ref.getMode() != PoolHelpers::Reference::AbsoluteFile || ref.getFile().existsAsFile());

    if (reference.isEmpty() || ! usable)
    {
        diagnose ("Samplemap " + reference + " is not valid");
        return;
    }

    // Only starts the loading; a script that asks for the map id right after this call may still
    // get the previous one.
    s->loadSampleMapAsync (ref);
}

juce::String Sampler::getCurrentSampleMapId() const
{
    auto* s = getTarget();
    return s != nullptr ? s->getCurrentSampleMapId() : juce::String();
}

// Needs no sampler, only a controller. Every path returns an array, possibly an empty one, so a
// script can loop over the result without testing it.
juce::var Sampler::getSampleMapList() const
{
    auto* mc = getMainController();
    juce::Array<juce::var> list;

    if (mc == nullptr)
        return list;

    PoolCollection* collection = nullptr;

    // With full expansions the current expansion's pool comes first. If any link of this chain is
    // missing, the collection stays null and the project's pool is used below.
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

    // The clearing is only requested here, so true means that there was a sampler to ask and not
    // that the map is already empty.
    s->clearSampleMapAsync();
    return true;
}

void Sampler::loadSampleMapFromJSON (const juce::var& list)
{
    auto* s = getTargetOrDiagnose ("Invalid sampler call");

    if (s == nullptr)
        return;

    const auto tree = createSampleMapTreeFromJSON (list);

    // An argument that is no array yields an invalid tree; the call then ends without a diagnostic
    // and the current map stays.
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

    // An empty string can thus mean a missing sampler or a failed compression; only the first
    // leaves a diagnostic.
    return encodeSampleMap (s->getSampleMapTree());
}

// The result is void on success and an error text otherwise, so a script tests whether it got a
// string. "Unknown error" stands for a missing sampler, an unusable argument or a file that does
// not exist.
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
    // Read directly before the import and compared directly after it, ahead of the failure checks,
    // so that a failed import is credited to the script's time limit as well.
    const auto started = KobuJavascriptEngine::RootObject::getTimeLimitClock();
    const auto r = s->importSfzFile (f, tree);

    // The import's time is not the script's: a long file must not end the script by its
    // time limit.
    if (auto* jp = dynamic_cast<JavascriptProcessor*> (getScriptProcessor()))
        jp->extendTimeLimit (KobuJavascriptEngine::RootObject::getTimeLimitClock() - started);

    if (r.failed())
        return r.getErrorMessage();

    // An import can succeed and still find nothing to load, so the tree is tested apart from the
    // result.
    if (! tree.isValid())
        return juce::String ("No sample content");

    // Set before the tree is handed over, so that the map carries this id when it is loaded, as
    // "CustomJSON" does for maps built from arrays.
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

// Static and without diagnostics, so that callers without a Sampler object can use it; it needs
// only the sampler as the source of readers and the controller for the reference.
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
    // The metadata is already in the result, so the reader is released here and does not hold the
    // file until the end of the function.
    reader.reset();

    const PoolHelpers::Reference ref (mc, f.getFullPathName(), FileHandlerBase::Samples);
    // The object cannot be null: describeSampleMetadata() returns one for every source, if need be
    // without properties.
    result.getDynamicObject()->setProperty ("FileName", ref.getReferenceString());
    return result;
}

juce::var Sampler::describeSampleMetadata (const juce::StringPairArray& meta)
{
    const auto source = meta.getValue ("MetaDataSource", {});

    // Everything is collected as text first, because empty text can mean "not given" where a
    // number could not. Such fields stay out of the result.
    juce::String loVel, hiVel, loKey, hiKey, root, loopEnabled, loopStart, loopEnd;

    if (source == "AIFF")
    {
        loVel = meta.getValue ("LowVelocity", {});
        hiVel = meta.getValue ("HighVelocity", {});
        loKey = meta.getValue ("LowNote", {});
        hiKey = meta.getValue ("HighNote", {});
        root = meta.getValue ("MidiUnityNote", {});
        loopEnabled = meta.getValue ("Loop0Type", {});

        // AIFF loops name their points by cue identifiers and not by offsets. The defaults differ
        // on purpose, -1 here and -2 for a cue without identifier below: with equal ones a missing
        // loop point would match an unlabelled cue.
        const int startId = leadingInt (meta.getValue ("Loop0StartIdentifier", "-1"));
        const int endId = leadingInt (meta.getValue ("Loop0EndIdentifier", "-1"));
        // Every cue has keys of its own: a count beyond the table's size names cues that are
        // not there.
        const int numCues = juce::jlimit (0, meta.size(), leadingInt (meta.getValue ("NumCuePoints", "0")));

        for (int i = 0; i < numCues; ++i)
        {
            const int id = leadingInt (meta.getValue ("CueLabel" + juce::String (i) + "Identifier", "-2"));
            const auto offset = meta.getValue ("Cue" + juce::String (i) + "Offset", {});

            // With start identifier 1 and end identifier 2, a cue 1 at offset 1000 and a cue 2 at
            // offset 5000 give LoopStart 1000 and LoopEnd 5000. If an identifier occurs twice, the
            // later cue wins.
            if (id == startId)
                loopStart = offset;
            else if (id == endId)
                loopEnd = offset;
        }

        // The test keeps a missing loop type missing; without it the empty text would turn into
        // "0" and be written as LoopEnabled 0.
        if (loopEnabled.isNotEmpty())
            loopEnabled = juce::String (leadingInt (loopEnabled));
    }
    else if (source == "WAV")
    {
        // For WAV only the loop points are read; key, velocity and root stay empty and are
        // therefore not in the result.
        loopStart = meta.getValue ("Loop0Start", {});
        loopEnd = meta.getValue ("Loop0End", {});

        // A point at "0" counts as no loop: 0 and 0 give LoopStart 0 and LoopEnd 0 but no
        // LoopEnabled.
        if (loopStart.isNotEmpty() && loopEnd.isNotEmpty() && loopStart != "0" && loopEnd != "0")
            loopEnabled = "1";
    }

    // The var on the next line takes shared ownership; obj is only a shortcut for setting
    // properties while result is alive.
    auto* obj = new juce::DynamicObject();
    const juce::var result (obj);

    const std::pair<const char*, juce::String*> fields[] =
    {
        { "LoVel", &loVel }, { "HiVel", &hiVel }, { "LoKey", &loKey }, { "HiKey", &hiKey }, { "Root", &root },
        { "LoopEnabled", &loopEnabled }, { "LoopStart", &loopStart }, { "LoopEnd", &loopEnd }
    };

    // The test is for empty text and not for zero, so a given "0" is written as 0. The order of
    // the table is the order of the properties.
    for (const auto& [name, text] : fields)
        if (text->isNotEmpty())
            obj->setProperty (name, leadingInt (*text));

    return result;
}

juce::ValueTree Sampler::createSampleMapTreeFromJSON (const juce::var& list)
{
    if (! list.isArray())
        return {};

    auto map = ValueTreeHelpers::createFlatTreeFromArray (list, "samplemap", "sample");
    map.setProperty ("ID", "CustomJSON", nullptr);
    map.setProperty ("SaveMode", 0, nullptr);
    map.setProperty ("RRGroupAmount", 1, nullptr);
    map.setProperty ("MicPositions", ";", nullptr);

    static const std::pair<const char*, int> defaults[] =
    {
        { "LoVel", 0 }, { "HiVel", 127 }, { "LoKey", 0 }, { "HiKey", 127 }, { "Root", 64 }, { "RRGroup", 1 }
    };

    // The loop variable is a copy of a ValueTree handle that refers to the same node, so the
    // properties land in map. Only gaps are filled: a sample that gives just LoKey 60 keeps it and
    // gets HiKey 127, the full velocity range, Root 64 and RRGroup 1.
    for (auto sample : map)
        for (const auto& [name, value] : defaults)
            if (! sample.hasProperty (name))
                sample.setProperty (name, value, nullptr);

    return map;
}

juce::String Sampler::encodeSampleMap (const juce::ValueTree& map)
{
    zstd::ZCompressor<zstd::NoDictionaryProvider<void>> compressor;
    juce::MemoryBlock block;

    if (compressor.compress (map, block).failed())
        return {};

    // JUCE's own form, which puts the byte count and a dot in front of the characters and uses its
    // own alphabet; a standard Base64 decoder does not read it.
    return block.toBase64Encoding();
}

juce::ValueTree Sampler::decodeSampleMap (const juce::String& text)
{
    juce::MemoryBlock block;

    // Text that decodes to zero bytes is refused here, as there is no frame in it to ask for a
    // size.
    if (! ComplexDataBase64::decode (text, block) || block.getSize() == 0)
        return {};

    try
    {
        // The size is asked for before anything is expanded, so a short text that announces more
        // than 64 MiB is refused without allocating that much.
        if (zstd::Helpers::getDecompressedSize (block.getData(), block.getSize()) > maxDecodedMapSize)
            return {};
    }
    catch (const juce::String&)
    {
        // The size query reports an error by throwing a String; here that is just another text
        // that is no sample map.
        return {};
    }

    zstd::ZCompressor<zstd::NoDictionaryProvider<void>> compressor;

    juce::ValueTree tree;

    // The type is tested too, because any other value tree packed the same way would expand
    // without an error.
    if (compressor.expand (block, tree).failed() || ! tree.isValid() || ! tree.hasType ("samplemap"))
        return {};

    return tree;
}

// Builds a map of at most one sample from a file path and an optional range, and encodes it like
// getSampleMapAsBase64(). Text that is no absolute path gives an encoded map without samples.
juce::String Sampler::getAudioWaveformContentAsBase64 (const juce::var& data) const
{
    const auto text = data.getProperty ("data", juce::String()).toString();
    juce::Array<juce::var> list;

    if (text.startsWithChar ('/') || text.startsWithChar ('~'))
    {
        // 0 stands for "not given" in both values: a rangeStart of 0 with a rangeEnd of 48000 sets
        // only SampleEnd.
        const int rangeStart = (int) data.getProperty ("rangeStart", 0);
        const int rangeEnd = (int) data.getProperty ("rangeEnd", 0);

        auto sample = parseSampleFile (text);

        // Null when the file could not be read, since parseSampleFile() then returns a void var
        // that has no object to take the range.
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

} // namespace kobu::ScriptingApi
