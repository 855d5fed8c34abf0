// The Sampler object driving a sampler module: sample maps by reference, tree, JSON, Base64 and
// SFZ; sample descriptions of audio files; selections and sound properties; groups and
// playback options; and the failure paths of an object without a sampler.

#include "../../modules/sampler/SamplerModuleTestHelpers.h"

#include "modules/sampler/ModulatorSamplerSound.h"
#include "scripting/api/ScriptingApiSampler.h"
#include "scripting/objects/ScriptingSamplerSound.h"
#include "scripting/processors/VariantBuffer.h"
#include "streaming/codec/MavoTestHelpers.h"

#include <gtest/gtest.h>

namespace kobu::test
{

using namespace sampler;

class SamplerApi : public SamplerModuleFixture
{
protected:
    // The base class creates the sampler that the script object is built around. The first
    // argument is null: the object works without a script processor.
    void SetUp() override
    {
        SamplerModuleFixture::SetUp();
        api = new ScriptingApi::Sampler (nullptr, sampler.get());
    }

    // The script object is let go before the base class takes down the sampler it refers to.
    void TearDown() override
    {
        api = nullptr;
        SamplerModuleFixture::TearDown();
    }

    /** Loads a map of three sounds a.wav (keys 60-61), b.wav (62) and c.wav (63). */
    void loadThreeSounds()
    {
        // The map loads before loadFromTree() returns, so the sounds can be counted straight away.
        // The assertion leaves only this helper when it fails; the calling test runs on.
        auto map = makeMap ("Three", { makeGroupSample ("a.wav", 1, 60, 61), makeGroupSample ("b.wav", 1, 62, 62),
                                       makeGroupSample ("c.wav", 1, 63, 63) });
        getMap().loadFromTree (map);
        ASSERT_EQ (sampler->getNumSamplerSounds(), 3);
    }

    /** Writes a 16-bit file of the format with the metadata into the temporary folder. */
    juce::File writeAudioFile (juce::AudioFormat& format, const juce::String& name, const juce::StringPairArray& meta,
                               int numChannels = 1, int length = 44100)
    {
        auto file = mapFolder.getChildFile (name);
        // A juce::FileOutputStream appends to a file that exists, so an older one of the same name
        // has to go first.
        file.deleteFile();
        // The writer owns the stream and completes the file when it is destroyed at the end of
        // this function, so the file is to be read only after the return.
        std::unique_ptr<juce::AudioFormatWriter> w (format.createWriterFor (new juce::FileOutputStream (file), 44100.0,
                                                                            (unsigned int) numChannels, 16, meta, 0));
        EXPECT_NE (w, nullptr);

        // The audio is silence: the tests that use these files look at the metadata and the
        // length, not at the signal.
        juce::AudioBuffer<float> b (numChannels, length);
        b.clear();
        w->writeFromAudioSampleBuffer (b, 0, length);
        return file;
    }

    static juce::StringPairArray metadata (std::initializer_list<std::pair<const char*, const char*>> pairs)
    {
        juce::StringPairArray m;

        for (const auto& [k, v] : pairs)
            m.set (k, v);

        return m;
    }

    // Gives a void value for a property that is not there, so a missing one fails a comparison
    // instead of going unnoticed.
    static juce::var property (const juce::var& o, const char* name) { return o.getProperty (name, juce::var()); }

    juce::ReferenceCountedObjectPtr<ScriptingApi::Sampler> api;
};

//==============================================================================
TEST_F (SamplerApi, TheObjectHasItsConstantsAndWholeMethodTable)
{
    juce::Array<juce::Identifier> names;
    api->addConstantNames (names);

    // The property list checked below has 25 entries and there are 24 constants, because "ID" is
    // not offered to scripts as one.
    EXPECT_EQ (names.size(), 24);
    EXPECT_FALSE (names.contains ("ID"));

    const auto& ids = ScriptingApi::Sampler::getPropertyIds();
    ASSERT_EQ (ids.size(), 25);
    EXPECT_EQ (ids[1], juce::Identifier ("FileName"));
    EXPECT_EQ (ids[24], juce::Identifier ("NumQuarters"));
    // A script's constants are indexes into this list and the module uses the same one, so both
    // have to agree in content and order, or Sampler.Root would reach another property.
    EXPECT_EQ (ids, ModulatorSamplerSound::getPropertyIdList());

    juce::Array<juce::Identifier> methods;
    api->addMethodNames (methods);
    EXPECT_EQ (methods.size(), 56);

    // A selection of the methods with the number of arguments that a script has to pass, from none
    // to three.
    const struct { const char* name; int numArguments; } table[] =
    {
        { "enableRoundRobin", 1 }, { "setMultiGroupIndexForEventId", 3 }, { "setSoundProperty", 3 },
        { "loadSampleMap", 1 }, { "getSampleMapList", 0 }, { "importSamples", 2 }, { "setGUISelection", 2 },
        { "getAudioWaveformContentAsBase64", 1 }, { "setReleaseStartOptions", 1 }, { "getComplexGroupManager", 0 },
    };

    for (const auto& m : table)
        EXPECT_EQ (api->findMethod (m.name).numArguments, m.numArguments) << m.name;
}

//==============================================================================
// Sample maps

TEST_F (SamplerApi, ALoadByReferenceReplacesTheMapAndAnEmptyOrMissingOneKeepsIt)
{
    const auto ref = writePoolMap ("First", makeMap ("First", { makeSample (addSampleFile ("a.wav")) }));

    api->loadSampleMap (ref.getReferenceString());
    // Loading by reference finishes later, on the message loop, so the id has to be waited for.
    ASSERT_TRUE (runMessageLoopUntil ("the map to load", [this] { return api->getCurrentSampleMapId() == "First"; }));
    EXPECT_EQ (sampler->getNumSamplerSounds(), 1);

    const struct { const char* reference; const char* diagnostic; } refused[] =
    {
        { "", "Samplemap  is not valid" },
        { "/no/such/folder/Map.xml", "Samplemap /no/such/folder/Map.xml is not valid" },
    };

    for (const auto& c : refused)
    {
        api->loadSampleMap (c.reference);
        // A load that was wrongly started would also finish later, so the message loop gets some
        // time before the old map is checked.
        runMessageLoopFor (20);
        EXPECT_EQ (api->getCurrentSampleMapId(), "First") << c.reference;
        EXPECT_EQ (api->getLastDiagnostic(), c.diagnostic);
        EXPECT_EQ (sampler->getNumSamplerSounds(), 1);
    }
}

TEST_F (SamplerApi, TheMapListIsSortedByCodePoint)
{
    auto* pool = &mc.getProjectPools().getSampleMapPool();
    const auto folder = mc.getProject().getSubDirectory (FileHandlerBase::SampleMaps).getChildFile ("Set");
    folder.createDirectory();

    // The folder exists already, but no map has been loaded: the list comes from the pool, not
    // from the files on disk.
    EXPECT_EQ (api->getSampleMapList(), juce::var (juce::Array<juce::var>()));

    // The maps are cached weakly, so the references are kept here to hold them in the pool until
    // the list is read. The decltype spares naming the pool's reference type.
    std::vector<decltype (pool->loadFromReference ({}, CacheWeak))> held;

    // Loaded in an order that is not the expected one. By code point "A" (65) comes before "a"
    // (97) and "b" (98), so "A,a,b" can come neither from the order of loading nor from one that
    // places capitals after small letters.
    for (auto name : { "b", "A", "a" })
    {
        const auto file = folder.getChildFile (juce::String (name) + ".xml");
        ASSERT_TRUE (file.replaceWithText (makeMap (name, {}).toXmlString()));
        PoolHelpers::Reference r (&mc, file.getFullPathName(), FileHandlerBase::SampleMaps);
        held.push_back (pool->loadFromReference (r, CacheWeak));
        ASSERT_NE (held.back().getData(), nullptr);
    }

    const auto list = api->getSampleMapList();
    ASSERT_EQ (list.size(), 3);

    juce::StringArray names;

    // Reduces each reference to its bare name. The file is made without checking the path because
    // a pool reference need not be an absolute path, on which JUCE's normal constructor insists.
    for (const auto& v : *list.getArray())
        names.add (juce::File::createFileWithoutCheckingPath (v.toString()).getFileNameWithoutExtension().fromLastOccurrenceOf ("/", false, false));

    EXPECT_EQ (names.joinIntoString (","), "A,a,b");
}

TEST_F (SamplerApi, Base64TextOfOneSamplerGivesAnotherTheSameSamplesAndId)
{
    loadThreeSounds();
    const auto text = api->getSampleMapAsBase64();
    ASSERT_TRUE (text.isNotEmpty());

    // Declared before the script object that points to it, so it is destroyed after that object.
    ModulatorSampler other (&mc, "Other", 8);
    juce::ReferenceCountedObjectPtr<ScriptingApi::Sampler> otherApi (new ScriptingApi::Sampler (nullptr, &other));

    // Unlike a load by reference, this one is complete when the call returns, so the sounds are
    // compared without waiting.
    otherApi->loadSampleMapFromBase64 (text);

    ASSERT_EQ (other.getNumSamplerSounds(), 3);
    EXPECT_EQ (otherApi->getCurrentSampleMapId(), "Three");

    for (int i = 0; i < 3; ++i)
        EXPECT_EQ (other.getSamplerSound (i)->getSampleProperty ("FileName"),
                   sampler->getSamplerSound (i)->getSampleProperty ("FileName"));

    // Damaged or foreign text loads nothing and keeps the map.
    const juce::String damaged[] = { "", "abc", "-1.abc", "3000000000.abcd", text.substring (0, text.length() / 2),
                                     text.replaceCharacter ('A', 'B'), juce::MemoryBlock ("xyz", 3).toBase64Encoding() };

    // The texts range from no text and no length prefix to a negative length, one beyond a 32-bit
    // int, a text cut in half, one with changed letters, and intact Base64 of bytes that are no
    // sample map. The sampler keeps its three sounds throughout, so harm done by one text would
    // show in the next round as well.
    for (const auto& d : damaged)
    {
        otherApi->loadSampleMapFromBase64 (d);
        EXPECT_EQ (other.getNumSamplerSounds(), 3) << d;
        EXPECT_EQ (otherApi->getCurrentSampleMapId(), "Three") << d;
    }
}

TEST_F (SamplerApi, JsonListsBecomeMapsWithTheDefaultRanges)
{
    // A number is no list: nothing loads.
    loadThreeSounds();
    api->loadSampleMapFromJSON (5);
    EXPECT_EQ (sampler->getNumSamplerSounds(), 3);

    // The list below holds a reference to this object, which is why the raw pointer can be used
    // again for the last load.
    auto* o = new juce::DynamicObject();
    o->setProperty ("FileName", addSampleFile ("j.wav"));
    o->setProperty ("Root", 60);
    // The second entry is no object. It still becomes a sample, one that consists of default
    // values alone.
    const juce::var list (juce::Array<juce::var> { juce::var (o), juce::var (7) });

    const auto tree = ScriptingApi::Sampler::createSampleMapTreeFromJSON (list);
    ASSERT_TRUE (tree.hasType ("samplemap"));
    EXPECT_EQ (tree["ID"].toString(), "CustomJSON");
    EXPECT_EQ (tree["MicPositions"].toString(), ";");
    ASSERT_EQ (tree.getNumChildren(), 2);

    const auto first = tree.getChild (0);
    juce::StringArray order;

    for (int i = 0; i < first.getNumProperties(); ++i)
        order.add (first.getPropertyName (i).toString());

    // The given properties come first in their own order and the missing defaults follow. Root was
    // given, so it is not added again and keeps 60.
    EXPECT_EQ (order.joinIntoString (","), "FileName,Root,LoVel,HiVel,LoKey,HiKey,RRGroup");
    EXPECT_EQ ((int) first["Root"], 60);
    // With nothing given, all six defaults are filled in: the five after Root in the list above
    // and Root itself, which is 64.
    EXPECT_EQ (tree.getChild (1).getNumProperties(), 6);
    EXPECT_EQ ((int) tree.getChild (1)["Root"], 64);

    EXPECT_FALSE (ScriptingApi::Sampler::createSampleMapTreeFromJSON (3).isValid());

    api->loadSampleMapFromJSON (juce::var (juce::Array<juce::var> { juce::var (o) }));
    EXPECT_EQ (api->getCurrentSampleMapId(), "CustomJSON");
    EXPECT_EQ (sampler->getNumSamplerSounds(), 1);

    // An empty list is a list, unlike the number at the start of the test: it loads a map without
    // samples, so the earlier sound goes.
    api->loadSampleMapFromJSON (juce::var (juce::Array<juce::var>()));
    EXPECT_EQ (api->getCurrentSampleMapId(), "CustomJSON");
    EXPECT_EQ (sampler->getNumSamplerSounds(), 0);
}

TEST_F (SamplerApi, SfzFilesLoadByAbsolutePathOnly)
{
    // The region names its sample relative to the SFZ file, so both are written into the same
    // folder.
    const auto sample = mapFolder.getChildFile ("s.wav");
    writeSampleFile (sample, 1000);
    const auto sfz = mapFolder.getChildFile ("set.sfz");
    ASSERT_TRUE (sfz.replaceWithText ("<region> sample=s.wav lokey=60 hikey=62 pitch_keycenter=61\n"));

    // The second line is no valid SFZ, so the parser has a line to report, in contrast to the
    // general error for a path that cannot be opened at all.
    const auto bad = mapFolder.getChildFile ("bad.sfz");
    ASSERT_TRUE (bad.replaceWithText ("<region> sample=s.wav\n<<<\n"));

    // A relative path, a file that does not exist and a folder get the same answer, and none of
    // them starts a load.
    EXPECT_EQ (api->loadSfzFile ("set.sfz").toString(), "Unknown error");
    EXPECT_EQ (api->loadSfzFile (mapFolder.getChildFile ("none.sfz").getFullPathName()).toString(), "Unknown error");
    EXPECT_EQ (api->loadSfzFile (mapFolder.getFolder().getFullPathName()).toString(), "Unknown error");
    EXPECT_TRUE (api->loadSfzFile (bad.getFullPathName()).toString().startsWith ("Line "));
    EXPECT_EQ (sampler->getNumSamplerSounds(), 0);

    // No value means that the file was parsed. The map itself arrives later, through the message
    // loop.
    EXPECT_TRUE (api->loadSfzFile (sfz.getFullPathName()).isVoid());
    ASSERT_TRUE (runMessageLoopUntil ("the SFZ map to load", [this] { return api->getCurrentSampleMapId() == "CustomSFZ"; }));
    EXPECT_EQ (sampler->getNumSamplerSounds(), 1);
}

TEST_F (SamplerApi, ClearAndTheMethodsThatDoNothingHere)
{
    loadThreeSounds();

    // Clearing takes effect at once: the sounds are gone and the id is empty without the message
    // loop having to run.
    EXPECT_TRUE (api->clearSampleMap());
    EXPECT_EQ (sampler->getNumSamplerSounds(), 0);
    EXPECT_EQ (api->getCurrentSampleMapId(), "");
    EXPECT_FALSE (api->saveCurrentSampleMap ("Name"));
}

//==============================================================================
// Sample descriptions of audio files

TEST_F (SamplerApi, SampleFilesGiveTheirLoopKeyAndRootMetadata)
{
    juce::WavAudioFormat wav;
    juce::AiffAudioFormat aiff;

    // This loop spans all 44100 samples, 0 to 44099. Its points are reported but LoopEnabled is
    // left out, whereas the shorter loop in the next file is switched on.
    const auto wavLoop = writeAudioFile (wav, "loop.wav", metadata ({ { "NumSampleLoops", "1" }, { "Loop0Start", "0" },
                                                                      { "Loop0End", "44099" }, { "Loop0Type", "0" } }));
    const auto wavLoop2 = writeAudioFile (wav, "loop2.wav", metadata ({ { "NumSampleLoops", "1" }, { "Loop0Start", "100" },
                                                                       { "Loop0End", "900" }, { "Loop0Type", "0" } }));
    const auto wavPlain = writeAudioFile (wav, "plain.wav", {});
    // An AIFF loop names cue points instead of positions: start identifier 1 leads to the cue at
    // 100 and end identifier 2 to the one at 900, which become LoopStart and LoopEnd. The loop
    // type 2 comes back as LoopEnabled 2, where the WAV file's type 0 gave 1.
    const auto aiffFile = writeAudioFile (aiff, "cues.aiff", metadata ({ { "MidiUnityNote", "61" }, { "LowNote", "59" },
                                                                         { "HighNote", "63" }, { "LowVelocity", "10" },
                                                                         { "HighVelocity", "100" }, { "Loop0Type", "2" },
                                                                         { "Loop0StartIdentifier", "1" }, { "Loop0EndIdentifier", "2" },
                                                                         { "NumCuePoints", "2" }, { "NumCueLabels", "2" },
                                                                         { "Cue0Identifier", "1" }, { "Cue0Offset", "100" },
                                                                         { "Cue1Identifier", "2" }, { "Cue1Offset", "900" },
                                                                         { "CueLabel0Identifier", "1" }, { "CueLabel0Text", "a" },
                                                                         { "CueLabel1Identifier", "2" }, { "CueLabel1Text", "b" } }));

    const struct
    {
        juce::File file;
        const char* json;
    } cases[] =
    {
        { wavLoop,  R"({"LoopStart": 0, "LoopEnd": 44099})" },
        { wavLoop2, R"({"LoopEnabled": 1, "LoopStart": 100, "LoopEnd": 900})" },
        { wavPlain, R"({})" },
        { aiffFile, R"({"LoVel": 10, "HiVel": 100, "LoKey": 59, "HiKey": 63, "Root": 61, "LoopEnabled": 2, "LoopStart": 100, "LoopEnd": 900})" },
    };

    for (const auto& c : cases)
    {
        auto description = api->parseSampleFile (c.file.getFullPathName());
        ASSERT_TRUE (description.isObject()) << c.file.getFileName();

        const PoolHelpers::Reference ref (&mc, c.file.getFullPathName(), FileHandlerBase::Samples);
        EXPECT_EQ (property (description, "FileName").toString(), ref.getReferenceString());

        // The name has been checked against the pool's reference and depends on the temporary
        // folder, so it is removed before the rest is compared. The expected text is parsed and
        // written out again to give both sides the same formatting, which leaves the order of the
        // properties to count.
        description.getDynamicObject()->removeProperty ("FileName");
        EXPECT_EQ (juce::JSON::toString (description, true), juce::JSON::toString (juce::JSON::parse (c.json), true))
            << c.file.getFileName();
    }

    // A relative path and a missing file give no description at all, not an empty one such as the
    // plain file gave.
    EXPECT_TRUE (api->parseSampleFile ("loop.wav").isVoid());
    EXPECT_TRUE (api->parseSampleFile (mapFolder.getChildFile ("none.wav").getFullPathName()).isVoid());

    // The waveform's content as a one-sample map with its range.
    auto* data = new juce::DynamicObject();
    // The juce::var made from this object takes over its ownership, so it is not deleted here.
    data->setProperty ("data", wavLoop.getFullPathName());
    data->setProperty ("rangeStart", 10);
    data->setProperty ("rangeEnd", 400);
    // Decoding the text again gives a tree whose range can be checked, without depending on the
    // encoded characters.
    const auto map = ScriptingApi::Sampler::decodeSampleMap (api->getAudioWaveformContentAsBase64 (juce::var (data)));
    ASSERT_EQ (map.getNumChildren(), 1);
    EXPECT_EQ ((int) map.getChild (0)["SampleStart"], 10);
    EXPECT_EQ ((int) map.getChild (0)["SampleEnd"], 400);

    // The file exists, but the path is relative. The result is still a map that can be decoded,
    // only without samples.
    auto* relative = new juce::DynamicObject();
    relative->setProperty ("data", "loop.wav");
    EXPECT_EQ (ScriptingApi::Sampler::decodeSampleMap (api->getAudioWaveformContentAsBase64 (juce::var (relative))).getNumChildren(), 0);
}

//==============================================================================
// Selections and properties

TEST_F (SamplerApi, SelectionsFollowThePatternModes)
{
    loadThreeSounds();

    // Each step starts from the selection the previous one left: a, then a and b, then b, then all
    // three, then b because it alone matches both parts, then none. Their order therefore matters.
    const struct { const char* pattern; int expected; } steps[] =
    {
        { "a\\.wav", 1 },        // replaces
        { "add:b", 2 },          // adds
        { "sub:a\\.wav", 1 },   // removes
        { "wav", 3 },            // a search, not a whole match
        { "[ab]\\.wav&b\\.wav", 1 }, // every part must match
        { "nothing", 0 },
    };

    for (const auto& s : steps)
    {
        api->selectSounds (s.pattern);
        EXPECT_EQ (api->getNumSelectedSounds(), s.expected) << s.pattern;
    }
}

TEST_F (SamplerApi, PropertiesAreReadAndWrittenByIndex)
{
    loadThreeSounds();

    // The getter takes the property first and the sound second; setSoundProperty() takes the sound
    // first. Mixing them up addresses another property without an error from the compiler.
    EXPECT_TRUE (api->getSoundProperty (2, 0).isVoid());   // empty selection
    EXPECT_EQ (api->getLastDiagnostic(), "no sound with index 0");

    // The sound index counts within the selection, not within the map: with only b.wav selected,
    // index 0 is the map's sound 1.
    api->selectSounds ("b\\.wav");
    EXPECT_EQ ((int) api->getSoundProperty (2, 0), 60);   // Sampler.Root

    api->setSoundProperty (0, 2, 62);
    EXPECT_EQ ((int) sampler->getSamplerSound (1)->getSampleProperty ("Root"), 62);

    // An index beyond the selection is passed over, and the value written before stays.
    api->setSoundProperty (5, 2, 10);                      // no such selected sound
    EXPECT_EQ ((int) sampler->getSamplerSound (1)->getSampleProperty ("Root"), 62);

    // Leaves out the middle sound, so writing to the selection can be told from writing to the
    // whole map.
    api->selectSounds ("[ac]\\.wav");
    api->setSoundPropertyForSelection (8, -6);             // Sampler.Volume
    EXPECT_EQ ((int) sampler->getSamplerSound (0)->getSampleProperty ("Volume"), -6);
    EXPECT_EQ ((int) sampler->getSamplerSound (1)->getSampleProperty ("Volume"), 0);
    EXPECT_EQ ((int) sampler->getSamplerSound (2)->getSampleProperty ("Volume"), -6);

    // The selection still holds a.wav and c.wav, but b.wav takes the value too: this method does
    // not look at the selection.
    api->setSoundPropertyForAllSamples (9, 20);            // Sampler.Pan
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ ((int) sampler->getSamplerSound (i)->getSampleProperty ("Pan"), 20);
}

// An edit of every sound made while another thread writes the sound list is not lost: it runs
// once the writer is done.
TEST_F (SamplerApi, AnEditOfAllSoundsWaitsForTheWriterOfTheSoundList)
{
    loadThreeSounds();

    auto& handler = mc.getKillStateHandler();
    std::atomic<bool> stop { false };

    // Plays the part of the audio callback. It registers its thread first and then keeps calling
    // the handler, so that the handler counts the audio as running, which is what the next
    // assertion waits for.
    std::thread audio ([&]
    {
        handler.initAudioThreadId();

        while (! stop.load())
        {
            handler.handleKillState();
            std::this_thread::sleep_for (std::chrono::milliseconds (2));
        }
    });

    ASSERT_TRUE (runMessageLoopUntil ("the audio callback to run", [&] { return handler.isAudioRunning(); }));

    // writing tells this thread that the lock is held, and release tells the writer to let go of
    // it. Both are atomic because two threads use them.
    std::atomic<bool> writing { false }, release { false };

    std::thread writer ([&]
    {
        // The lock lasts for the whole thread function, so it is free again once the writer has
        // been joined.
        ReadWriteSpinLock::ScopedWriteLock sl (sampler->getSoundLock());
        writing = true;

        while (! release.load())
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
    });

    ASSERT_TRUE (runMessageLoopUntil ("the writer to hold the list", [&] { return writing.load(); }));

    // Called while the writer holds the list. The call has to return without waiting for the lock,
    // since only the line after it lets the writer go; a blocking call would hang the test.
    api->setSoundPropertyForAllSamples (8, -6);
    release = true;
    writer.join();

    // The edit is carried out later, so the message loop runs until all three sounds show the new
    // volume.
    EXPECT_TRUE (runMessageLoopUntil ("every sound to take the edit", [this]
    {
        for (int i = 0; i < 3; ++i)
            if ((int) sampler->getSamplerSound (i)->getSampleProperty ("Volume") != -6)
                return false;

        return true;
    }));

    // The thread uses the handler and the local flag by reference, so it has to end before they
    // go. A std::thread that is destroyed while still joinable ends the program.
    stop = true;
    audio.join();
}

//==============================================================================
// "Sample" objects

namespace
{
    // Gives null when the value is no array or the entry is no sample object. The index has to lie
    // within the list. The list owns the object, so it has to outlive the pointer.
    ScriptingObjects::ScriptingSamplerSound* sampleAt (const juce::var& list, int index)
    {
        return list.isArray() ? dynamic_cast<ScriptingObjects::ScriptingSamplerSound*> (list[index].getObject()) : nullptr;
    }
}

TEST_F (SamplerApi, SelectionListsGiveSampleObjects)
{
    loadThreeSounds();

    EXPECT_EQ (api->createSelection ("[ab]\\.wav").size(), 2);
    // -1 stands for every sound of the map, a single number for one sound and an array for the
    // sounds it lists.
    EXPECT_EQ (api->createSelectionFromIndexes (-1).size(), 3);
    EXPECT_EQ (api->createSelectionFromIndexes (2.0).size(), 0);     // a floating-point number is no index
    EXPECT_EQ (api->createSelectionFromIndexes (juce::var (juce::Array<juce::var> { 2, 0 })).size(), 2);

    // An index beyond the last sound still gives an entry, one that refers to no sound: it reports
    // itself as deleted and reads void. A script can therefore rely on getting an object back.
    const auto beyond = api->createSelectionFromIndexes (7);
    ASSERT_NE (sampleAt (beyond, 0), nullptr);
    EXPECT_TRUE (sampleAt (beyond, 0)->objectDeleted());
    EXPECT_TRUE (sampleAt (beyond, 0)->get (2).isVoid());

    api->selectSounds ("wav");
    const auto fromSelection = api->createListFromScriptSelection();
    ASSERT_EQ (fromSelection.size(), 3);
    // The two objects were created by different calls, so the comparison is of the sound they
    // refer to, not of the objects. A value that is no sample object does not match.
    EXPECT_TRUE (sampleAt (fromSelection, 1)->refersToSameSample (api->createSelectionFromIndexes (1)[0]));
    EXPECT_FALSE (sampleAt (fromSelection, 1)->refersToSameSample (5));

    // Purging: exactly the listed sounds, and an empty list loads every sound again.
    api->purgeSampleSelection (juce::var (juce::Array<juce::var> { fromSelection[0], fromSelection[0] }));
    // The list names the first sound twice. It is purged all the same, the repetition is only
    // reported, and the second sound, which is not listed, stays loaded.
    EXPECT_TRUE (sampler->getSamplerSound (0)->isPurged());
    EXPECT_FALSE (sampler->getSamplerSound (1)->isPurged());
    EXPECT_EQ (api->getLastDiagnostic(), "the sound " + sampler->getSamplerSound (0)->getPropertyAsText ("FileName")
                                             + " exists more than once in the selection");

    api->purgeSampleSelection (juce::var (juce::Array<juce::var>()));
    EXPECT_FALSE (sampler->getSamplerSound (0)->isPurged());
}

TEST_F (SamplerApi, SampleObjectsReadWriteAndCopyTheirSound)
{
    loadThreeSounds();
    const auto list = api->createSelection ("b\\.wav");
    // list owns the sample object, so the pointer is good for as long as list is.
    auto* sample = sampleAt (list, 0);
    ASSERT_NE (sample, nullptr);

    EXPECT_TRUE (sample->get (1).isString());
    EXPECT_EQ ((int) sample->get (2), 60);

    sample->set (8, -3.7);
    // The fraction is cut off towards zero: -3.7 becomes -3, where rounding would have given -4.
    EXPECT_EQ (sample->get (8), juce::var (-3));

    // A name is turned into its place in the property list and an unknown one gives -1. A number
    // is taken to be an index already and comes back as it is.
    EXPECT_EQ (sample->getCachedIndex ("Volume"), 8);
    EXPECT_EQ (sample->getCachedIndex ("Nope"), -1);
    EXPECT_EQ (sample->getCachedIndex (4), 4);

    const auto range = sample->getRange (4);
    ASSERT_EQ (range.size(), 2);

    // Only the properties named in the object are written, so a script can change one without
    // knowing the others.
    auto* json = new juce::DynamicObject();
    json->setProperty ("Pan", 30);
    sample->setFromJSON (juce::var (json));
    EXPECT_EQ ((int) sampler->getSamplerSound (1)->getSampleProperty ("Pan"), 30);

    // Both calls give the same object, so what a script stores in it is still there the next time
    // it asks.
    EXPECT_EQ (sample->getCustomProperties().getObject(), sample->getCustomProperties().getObject());

    const auto copy = sample->duplicateSample();
    auto* copied = dynamic_cast<ScriptingObjects::ScriptingSamplerSound*> (copy.getObject());
    ASSERT_NE (copied, nullptr);
    ASSERT_EQ (sampler->getNumSamplerSounds(), 4);
    // The copy is entered in the map's tree as well as in the sampler, so it belongs to the map
    // and not just to the sounds in memory.
    EXPECT_EQ (getMap().getValueTree().getNumChildren(), 4);
    EXPECT_FALSE (copied->refersToSameSample (list[0]));

    // Compares the properties with the indexes 1 to 23, from FileName on. The first entry of the
    // list and NumQuarters at 24 are left out.
    for (int i = 1; i < 24; ++i)
        EXPECT_EQ (copied->get (i), sample->get (i)) << ScriptingObjects::ScriptingSamplerSound::getPropertyIds()[i].toString();
}

TEST_F (SamplerApi, AudioFilesAreReplacedOnlyWhenEveryBufferFits)
{
    loadThreeSounds();
    const auto list = api->createSelectionFromIndexes (0);
    auto* sample = sampleAt (list, 0);
    ASSERT_NE (sample, nullptr);

    const auto file = sampleFolder.getChildFile ("a.wav");
    // The content is kept before the first attempt, so each refusal below can be seen to have left
    // the file alone.
    const auto before = file.loadFileAsString();

    // There is one buffer per channel of each microphone file; this sound has a single mono file,
    // so the array has one entry.
    auto buffers = sample->loadIntoBufferArray();
    ASSERT_EQ (buffers.size(), 1);
    auto* b = juce::VariantBuffer::fromVar (buffers[0]);
    ASSERT_NE (b, nullptr);
    EXPECT_EQ (b->size(), 10000);

    // The call wants an array with exactly as many buffers as loadIntoBufferArray() gave, here
    // one. None and two are refused for their number, the 5 for not being a buffer, and the 3 for
    // not being an array.
    const struct { juce::var argument; const char* diagnostic; } refused[] =
    {
        { juce::var (juce::Array<juce::var>()), "Channel amount doesn't match." },
        { juce::var (juce::Array<juce::var> { 5 }), "Invalid channel data at index 0" },
        { juce::var (juce::Array<juce::var> { buffers[0], buffers[0] }), "Channel amount doesn't match." },
        { juce::var (3), "You need to pass in an array of buffers." },
    };

    for (const auto& r : refused)
    {
        EXPECT_FALSE (sample->replaceAudioFile (r.argument));

        if (r.diagnostic != nullptr)
        {
            EXPECT_EQ (sample->getLastDiagnostic(), r.diagnostic);
        }

        EXPECT_EQ (file.loadFileAsString(), before) << "nothing is written";
    }

    // b points into the buffer that buffers[0] holds, so filling it changes the very array that is
    // passed on.
    juce::FloatVectorOperations::fill (b->getWritePointer(), 0.25f, b->size());
    EXPECT_TRUE (sample->replaceAudioFile (buffers));

    // Reads the file anew, so the value found in the middle has made the way to the disk and back.
    const auto again = sample->loadIntoBufferArray();
    ASSERT_EQ (again.size(), 1);
    auto* rewritten = juce::VariantBuffer::fromVar (again[0]);
    ASSERT_NE (rewritten, nullptr);
    ASSERT_EQ (rewritten->size(), 10000);
    EXPECT_FLOAT_EQ (rewritten->getBuffer().getSample (0, 5000), 0.25f);
    // Temporary files beside the sample would stay behind after a rewrite that was not completed
    // properly.
    EXPECT_EQ (file.getParentDirectory().findChildFiles (juce::File::findFiles, false, "*.tmp").size(), 0);
}

// A sound of two microphones whose second file cannot be written: neither file changes.
TEST_F (SamplerApi, AFailedRewriteLeavesEveryMicrophoneFileAsItWas)
{
    // Each microphone needs its own channel in the sampler, so this comes before the map with two
    // files is loaded.
    sampler->setNumChannels (2);
    const auto first = addSampleFile ("close.wav");
    const auto second = addSampleFile ("room.WAV");   // the formats list ".wav" only in lower case
    getMap().loadFromTree (makeMap ("Mics", { makeMultiMicSample ({ first, second }) }));
    ASSERT_EQ (sampler->getNumSamplerSounds(), 1);

    const auto list = api->createSelectionFromIndexes (0);
    auto* sample = sampleAt (list, 0);
    ASSERT_NE (sample, nullptr);

    auto buffers = sample->loadIntoBufferArray();
    // Two mono files give two buffers, so the call further down passes the check of the channel
    // number and gets as far as writing.
    ASSERT_EQ (buffers.size(), 2);

    const auto closeFile = sampleFolder.getChildFile ("close.wav");
    const auto before = closeFile.loadFileAsString();

    // The new content differs from the old, so a first file that had been written before the
    // second one failed would no longer equal the text kept above.
    for (const auto& b : *buffers.getArray())
        if (auto* vb = juce::VariantBuffer::fromVar (b))
            juce::FloatVectorOperations::fill (vb->getWritePointer(), 0.5f, vb->size());

    EXPECT_FALSE (sample->replaceAudioFile (buffers));
    EXPECT_TRUE (sample->getLastDiagnostic().startsWith ("Error writing sample ")) << sample->getLastDiagnostic();
    // The message ends with the second file, which shows that the first was not what stopped the
    // rewrite. Both still have to stay unchanged.
    EXPECT_TRUE (sample->getLastDiagnostic().endsWith ("room.WAV"));
    EXPECT_EQ (closeFile.loadFileAsString(), before) << "the first microphone's file stays as it was";
    EXPECT_EQ (sampleFolder.findChildFiles (juce::File::findFiles, false, "*.tmp").size(), 0);
}

//==============================================================================
// Groups and playback options

TEST_F (SamplerApi, ActiveGroupsNeedRoundRobinOffAndAValidGroup)
{
    // With four groups, 4 is the highest valid index and 5 the first one to be refused.
    sampler->setRRGroupAmount (4);

    api->setActiveGroup (2);
    // The refused call leaves the active group at 1 and says why, so a script that forgot to
    // switch round robin off can find out.
    EXPECT_EQ (api->getActiveRRGroup(), 1);
    EXPECT_TRUE (api->getLastDiagnostic().startsWith ("Round Robin is not disabled."));

    api->enableRoundRobin (false);

    // The steps follow on from each other. 5 lies beyond the four groups, so the 2 of the step
    // before remains; 0 is accepted, as is the last group.
    const struct { int group; int expected; } steps[] = { { 2, 2 }, { 5, 2 }, { 0, 0 }, { 4, 4 } };

    for (const auto& s : steps)
    {
        api->setActiveGroup (s.group);
        EXPECT_EQ (api->getActiveRRGroup(), s.expected) << s.group;
    }

    // Only a note callback on the audio thread may keep a group for an event.
    api->setActiveGroupForEventId (12, 3);
    // The group 3 was refused for this event, so the question is answered with the group active
    // for all events, which is 4 from the last step.
    EXPECT_EQ (api->getActiveRRGroupForEventId (12), 4);
    EXPECT_EQ (api->getLastDiagnostic(), "This method is only available in the onNoteOnCallback");
}

TEST_F (SamplerApi, MultiGroupsGainsAndTheGroupMap)
{
    loadThreeSounds();
    sampler->setRRGroupAmount (4);
    api->enableRoundRobin (false);

    // The event id -1 addresses the sampler's general selection. Each listed group sets the bit of
    // its own number, so groups 1 and 3 give 0b1010.
    api->setMultiGroupIndexForEventId (-1, juce::var (juce::Array<juce::var> { 1, 3 }), true);
    // A reference, so the checks further down read the state after each later call without
    // fetching it again.
    const auto& selection = sampler->getGroupSelection();
    EXPECT_EQ (selection.groupMask, (std::uint64_t) 0b1010);
    EXPECT_FALSE (selection.allGroups);
    EXPECT_EQ ((int) selection.groupCount, 2);

    // Switching group 3 off clears its bit and leaves the others: 0b1010 becomes 0b0010. The group
    // -1 in the next call stands for all groups and clears the whole mask.
    api->setMultiGroupIndexForEventId (-1, 3, false);
    EXPECT_EQ (selection.groupMask, (std::uint64_t) 0b10);
    EXPECT_EQ ((int) selection.groupCount, 1);

    api->setMultiGroupIndexForEventId (-1, -1, false);
    EXPECT_EQ (selection.groupMask, (std::uint64_t) 0);

    // Scripts count the groups for the volume from 1 and the module from 0, so group 2 is read at
    // index 1. -6 dB is a gain of 10^(-6/20) = 10^-0.3, about 0.501.
    api->setRRGroupVolume (2, -6);
    EXPECT_NEAR (sampler->getGroupGain (1), std::pow (10.0f, -0.3f), 1e-5f);
    // -100 dB is taken as silence, a gain of exactly 0 and not the tiny factor the formula would
    // give.
    api->setRRGroupVolume (2, -100);
    EXPECT_EQ (sampler->getGroupGain (1), 0.0f);

    // The questions below are answered from the map of keys and groups built here. A sound covers
    // key 60, so there is one group; none covers 70, so there are 0; 128 is no MIDI note and gives
    // -1.
    api->refreshRRMap();
    EXPECT_EQ (api->getRRGroupsForMessage (60, 64), 1);
    EXPECT_EQ (api->getRRGroupsForMessage (70, 64), 0);
    EXPECT_EQ (api->getRRGroupsForMessage (128, 64), -1);

    EXPECT_TRUE (api->isNoteNumberMapped (62));
    // The three sounds cover the keys 60 to 63, so 64 is the first key above them without one.
    EXPECT_FALSE (api->isNoteNumberMapped (64));
}

TEST_F (SamplerApi, TimeStretchAndReleaseStartOptions)
{
    // The ratio is limited to 0.0625..2: 0.01 is raised to the lower end, 4 is lowered to the
    // upper one, and 0.5 is stored as given.
    const struct { double ratio; double stored; } ratios[] = { { 0.01, 0.0625 }, { 4.0, 2.0 }, { 0.5, 0.5 } };

    for (const auto& r : ratios)
    {
        api->setTimestretchRatio (r.ratio);
        EXPECT_DOUBLE_EQ (sampler->getTimestretchRatio(), r.stored) << r.ratio;
    }

    // The tonality of 3 is out of range and reads back as 1, while the mode and the number of
    // quarters come back as they were set.
    api->setTimestretchOptions (juce::JSON::parse (R"({"Mode": "VoiceStart", "Tonality": 3.0, "NumQuarters": 4})"));
    const auto options = api->getTimestretchOptions();
    EXPECT_EQ (property (options, "Mode").toString(), "VoiceStart");
    EXPECT_EQ ((double) property (options, "Tonality"), 1.0);
    EXPECT_EQ ((double) property (options, "NumQuarters"), 4.0);

    // Sets three options and leaves out UseAscendingZeroCrossing and PeakSmoothing, which read
    // back with their default values below. The fade time of 100000 is limited to 44100.
    api->setReleaseStartOptions (juce::JSON::parse (R"({"ReleaseFadeTime": 100000, "FadeGamma": -1, "GainMatchingMode": "Volume"})"));
    const auto rs = api->getReleaseStartOptions();
    EXPECT_EQ ((int) property (rs, "ReleaseFadeTime"), 44100);
    EXPECT_EQ ((double) property (rs, "FadeGamma"), 0.125);   // stored 0, shown at its floor
    EXPECT_TRUE ((bool) property (rs, "UseAscendingZeroCrossing"));
    EXPECT_EQ (property (rs, "GainMatchingMode").toString(), "Volume");
    EXPECT_NEAR ((double) property (rs, "PeakSmoothing"), 0.96, 1e-6);

    // The mode is one of the four names, matched exactly; any other text keeps "None".
    const struct { const char* given; const char* reported; } modes[] = {
        { "Offset", "Offset" }, { "undefined", "undefined" }, { "volume", "None" }, { "Loud", "None" }
    };

    // The third name differs from a valid one only in its capital letter. It gives "None" and not
    // the "undefined" of the step before, so an unknown name does not keep the previous mode.
    for (const auto& m : modes)
    {
        api->setReleaseStartOptions (juce::JSON::parse (juce::String (R"({"GainMatchingMode": ")") + m.given + "\"}"));
        EXPECT_EQ (property (api->getReleaseStartOptions(), "GainMatchingMode").toString(), m.reported) << m.given;
    }

    // -1 addresses the sampler as a whole and is accepted. No note has been started in this test,
    // so there is no event 99 to change and the answer is false.
    EXPECT_TRUE (api->setAllowReleaseStart (-1, false));
    EXPECT_FALSE (api->setAllowReleaseStart (99, true));
}

//==============================================================================
// Without a sampler every method takes its failure path.

TEST_F (SamplerApi, WithoutASamplerEveryMethodFailsQuietly)
{
    juce::ReferenceCountedObjectPtr<ScriptingApi::Sampler> none (new ScriptingApi::Sampler (nullptr, nullptr));

    // An object made with a null sampler counts as deleted from the start. What a method returns
    // then depends on its type: -1 or 0 for a count, an empty text, false or a void value, so the
    // script itself can go on.
    EXPECT_TRUE (none->objectDeleted());
    EXPECT_EQ (none->getNumSelectedSounds(), -1);
    EXPECT_EQ (none->getCurrentSampleMapId(), "");
    EXPECT_FALSE (none->clearSampleMap());
    EXPECT_EQ (none->getLastDiagnostic(), "clear() only works with Samplers.");
    EXPECT_EQ (none->loadSfzFile ("/x.sfz").toString(), "Unknown error");
    EXPECT_EQ (none->getSampleMapAsBase64(), "");
    EXPECT_TRUE (none->parseSampleFile ("/x.wav").isVoid());
    EXPECT_EQ (none->getActiveRRGroup(), 0);
    EXPECT_EQ (none->getNumMicPositions(), 0);
    EXPECT_EQ (none->getNumAttributes(), 0);
    EXPECT_EQ (none->getAttributeIndex ("VoiceAmount"), -1);
    EXPECT_TRUE (none->getAttribute (0).isVoid());
    EXPECT_FALSE (none->isNoteNumberMapped (60));
    EXPECT_FALSE (none->setAllowReleaseStart (-1, true));
    EXPECT_TRUE (none->getTimestretchOptions().isVoid());

    // These return nothing that could be checked, so the calls only have to come through without a
    // sampler. The last one shows that the diagnostic names the method that was called.
    none->loadSampleMap ("/x.xml");
    none->loadSampleMapFromBase64 ("abc");
    none->selectSounds (".*");
    none->setSoundPropertyForAllSamples (8, 0);
    none->setActiveGroup (1);
    none->setTimestretchRatio (1.0);
    none->purgeMicPosition ("Close", true);
    none->refreshInterface();
    EXPECT_EQ (none->getLastDiagnostic(), "refreshInterface() only works with Samplers.");

    // Attributes of a live sampler go through the module.
    EXPECT_EQ (api->getNumAttributes(), sampler->getNumAttributes());
    // The script's attribute indexes are the module's own enum values, so names and numbers can be
    // used interchangeably with those of the module.
    EXPECT_EQ (api->getAttributeIndex ("VoiceAmount"), ModulatorSampler::VoiceAmount);
    EXPECT_EQ (api->getAttributeId (ModulatorSampler::RRGroupAmount), "RRGroupAmount");
    api->setAttribute (ModulatorSampler::RRGroupAmount, 3.0f);
    EXPECT_EQ ((int) (double) api->getAttribute (ModulatorSampler::RRGroupAmount), 3);
}

//==============================================================================
// A sound inside a monolith is matched by the name the monolith records for it: the name of
// the sample whose data it plays, also when a later map of the same monolith names its
// samples otherwise.
TEST_F (SamplerApi, ASoundInAMonolithIsSelectedByTheNameTheMonolithRecords)
{
    // The signal holds 8000 samples, exactly enough for the two parts of 4000 that the maps below
    // cut out of it.
    const auto bytes = mavo::test::encode (mavo::test::makeSignal ("noise", 1, 8000));
    // The file name is the map's ID with the ending of the first channel, so it has to change
    // together with the "Keys" in the maps.
    ASSERT_TRUE (sampleFolder.getChildFile ("Keys.ch1").replaceWithData (bytes.getData(), bytes.getSize()));

    // Builds a map over that one file. Sample i starts at i * 4000 and has the key 60 + i for
    // itself, so the first plays samples 0 to 3999 on key 60 and the second 4000 to 7999 on key
    // 61.
    const auto monolithMap = [] (juce::StringArray names)
    {
        juce::ValueTree map ("samplemap");
        map.setProperty ("ID", "Keys", nullptr);
        map.setProperty ("SaveMode", 2, nullptr);

        for (int i = 0; i < names.size(); ++i)
        {
            juce::ValueTree s ("sample");
            s.setProperty ("FileName", names[i], nullptr);
            s.setProperty ("MonolithOffset", i * 4000, nullptr);
            s.setProperty ("MonolithLength", 4000, nullptr);
            s.setProperty ("LoKey", 60 + i, nullptr);
            s.setProperty ("HiKey", 60 + i, nullptr);
            s.setProperty ("Root", 60 + i, nullptr);
            map.appendChild (s, nullptr);
        }

        return map;
    };

    // The root keys of the selected sounds, in selection order.
    const auto selectedRoots = [this] (const char* pattern)
    {
        // The sounds are identified by their root keys because their names are what is being
        // tested.
        juce::StringArray roots;
        // Kept in a variable of its own because the loop walks through the array that this value
        // owns.
        const auto selection = api->createSelection (pattern);

        if (auto* list = selection.getArray())
            for (const auto& s : *list)
                if (auto* sound = dynamic_cast<ScriptingObjects::ScriptingSamplerSound*> (s.getObject()))
                    roots.add (sound->get (2).toString());       // Sampler.Root

        return roots.joinIntoString (",");
    };

    getMap().loadFromTree (monolithMap ({ "{PROJECT_FOLDER}Soft_C3.wav", "{PROJECT_FOLDER}Loud_C3.wav" }));
    ASSERT_EQ (sampler->getNumSamplerSounds(), 2) << mc.getCurrentOverlayMessage();
    // Makes sure that the sounds really come from the monolith; the name checks below would mean
    // little for ordinary files.
    ASSERT_NE (getMap().getMonolith(), nullptr);

    // "Soft" is in the first name only, "C3" in both, and with "&" a name has to contain both
    // parts, which leaves the second sound.
    EXPECT_EQ (selectedRoots ("Soft"), "60");
    EXPECT_EQ (selectedRoots ("C3"), "60,61");
    EXPECT_EQ (selectedRoots ("Loud&C3"), "61");

    // A second map of the same monolith reuses its records: its sounds play the recorded
    // samples and go by their recorded names.
    getMap().loadFromTree (monolithMap ({ "{PROJECT_FOLDER}Renamed_1.wav", "{PROJECT_FOLDER}Renamed_2.wav" }));
    ASSERT_EQ (sampler->getNumSamplerSounds(), 2);
    EXPECT_EQ (selectedRoots ("Soft"), "60");
    // The names given by the second map are not searched, so the new name finds nothing although
    // the map has loaded its two sounds.
    EXPECT_EQ (selectedRoots ("Renamed"), "");
}

//==============================================================================
// A sample's "FileName" is "{PROJECT_FOLDER}" and a path in the sample folder, or an absolute
// path. A plain name ("a.wav") names no file: each such sample keeps a missing sound of its
// own under the name it was given, and the console says which name failed, rather than every
// such sample of the map playing one shared sound. In a monolith map a plain name is only the
// name of a record, and each sample plays its own part of the monolith.
TEST_F (SamplerApi, SamplesNamedByAPlainFileNameKeepSoundsOfTheirOwn)
{
    // The file exists in the sample folder, so the plain "a.wav" below fails because of how it is
    // written and not because the file is absent.
    addSampleFile ("a.wav");
    // Takes out whatever the console has collected so far, so the messages read further down
    // belong to this load alone.
    mc.getConsoleHandler().takeMessages ([] (const CodeHandler::ConsoleMessage&) {});

    const auto description = [] (const char* fileName, int key)
    {
        auto* o = new juce::DynamicObject();
        o->setProperty ("FileName", fileName);
        o->setProperty ("LoKey", key);
        o->setProperty ("HiKey", key);
        o->setProperty ("Root", key);
        return juce::var (o);
    };

    // The first entry names the file in full, the second names the same file without its folder,
    // and the third names a file that was not created.
    api->loadSampleMapFromJSON (juce::var (juce::Array<juce::var> { description ("{PROJECT_FOLDER}a.wav", 60),
                                                                    description ("a.wav", 61), description ("b.wav", 62) }));
    ASSERT_EQ (sampler->getNumSamplerSounds(), 3);

    // Asks the sampler each time it is called, so the same helper serves for the monolith map that
    // replaces these sounds later.
    const auto mic = [this] (int i) { return sampler->getSamplerSound (i)->getReferenceToSound (0); };
    ASSERT_TRUE (mic (0) != nullptr && mic (1) != nullptr && mic (2) != nullptr);
    EXPECT_FALSE (mic (0)->isMissing());

    for (int i : { 1, 2 })
    {
        SCOPED_TRACE (i);
        EXPECT_TRUE (mic (i)->isMissing());
        // The second entry has the same file name as the first, but it must neither share its
        // sound nor be marked as a duplicate of it.
        EXPECT_NE (mic (i), mic (0));
        EXPECT_FALSE ((bool) sampler->getSamplerSound (i)->getData()["Duplicate"]);
    }

    EXPECT_NE (mic (1), mic (2)) << "two names that resolve to nothing are not one sample";
    EXPECT_EQ (sampler->getSamplerSound (2)->getPropertyAsText ("FileName"), "b.wav");
    EXPECT_EQ (api->createSelection ("b\\.wav").getArray()->size(), 1);

    juce::StringArray errors;
    // The messages come in the order of the samples, one for each plain name. The error for
    // "a.wav" also mentions the folder prefix that was missing.
    mc.getConsoleHandler().takeMessages ([&errors] (const CodeHandler::ConsoleMessage& m)
    {
        if (m.level == CodeHandler::Error)
            errors.add (m.text);
    });

    ASSERT_EQ (errors.size(), 2) << errors.joinIntoString ("\n");
    EXPECT_TRUE (errors[0].contains ("\"a.wav\"") && errors[0].contains ("{PROJECT_FOLDER}")) << errors[0];
    EXPECT_TRUE (errors[1].contains ("\"b.wav\"")) << errors[1];

    // A preset that holds a monolith map whose samples go by plain names.
    const auto bytes = mavo::test::encode (mavo::test::makeSignal ("noise", 1, 8000));
    ASSERT_TRUE (sampleFolder.getChildFile ("Keys.ch1").replaceWithData (bytes.getData(), bytes.getSize()));

    juce::ValueTree monolith ("samplemap");
    monolith.setProperty ("ID", "Keys", nullptr);
    monolith.setProperty ("SaveMode", 2, nullptr);

    for (int i = 0; i < 2; ++i)
    {
        juce::ValueTree s ("sample");
        // These names have neither a folder nor an ending, which is enough here because the audio
        // is found through offset and length.
        s.setProperty ("FileName", i == 0 ? "Soft_C3" : "Loud_C3", nullptr);
        s.setProperty ("MonolithOffset", i * 4000, nullptr);
        // 4000 samples for the first and 3000 for the second. The different lengths show below
        // that each sound has its own part of the file.
        s.setProperty ("MonolithLength", 4000 - i * 1000, nullptr);
        s.setProperty ("LoKey", 60 + i, nullptr);
        s.setProperty ("HiKey", 60 + i, nullptr);
        s.setProperty ("Root", 60 + i, nullptr);
        monolith.appendChild (s, nullptr);
    }

    auto state = sampler->storeAsValueTree();
    // The stored state already holds the map with the three sounds. It is removed before the
    // monolith map is added, or the state would have two children of that name.
    state.removeChild (state.getChildWithName ("samplemap"), nullptr);
    state.appendChild (monolith, nullptr);
    sampler->restoreFromValueTree (state);

    // Restoring the state returns before the map is there, so the test waits for its id before it
    // counts the sounds.
    ASSERT_TRUE (runMessageLoopUntil ("the monolith map to load", [this] { return sampler->getCurrentSampleMapId() == "Keys"; }));
    ASSERT_EQ (sampler->getNumSamplerSounds(), 2) << mc.getCurrentOverlayMessage();
    ASSERT_NE (mic (0), mic (1));
    EXPECT_EQ (mic (0)->getSampleLength(), 4000);
    EXPECT_EQ (mic (1)->getSampleLength(), 3000);
    EXPECT_EQ (api->createSelection ("Loud").getArray()->size(), 1);

    int monolithErrors = 0;
    // Each comparison adds 1 for an error and 0 for any other message. The errors of the first map
    // were taken out earlier, so they are not counted again.
    mc.getConsoleHandler().takeMessages ([&monolithErrors] (const CodeHandler::ConsoleMessage& m) { monolithErrors += m.level == CodeHandler::Error; });
    EXPECT_EQ (monolithErrors, 0) << "a plain name is a monolith's record";
}

} // namespace kobu::test
