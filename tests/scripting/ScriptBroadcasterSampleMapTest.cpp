// Broadcasters that follow the sample maps of samplers: the map loaded and the number of
// samples at attach and after each change, a sample property's changes, the event lists that
// name nothing, and the modules that are no samplers.

#include "processors/ScriptProcessorTestHelpers.h"

#include "modules/sampler/ModulatorSampler.h"
#include "modules/sampler/SampleMap.h"
#include "scripting/api/ScriptBroadcaster.h"
#include "scripting/api/broadcaster/SamplemapListener.h"
#include "support/TemporaryFolder.h"

#include <stdexcept>

namespace kobu::test
{

using ScriptBroadcaster = ScriptingObjects::ScriptBroadcaster;

// Loads and changes the sample maps of two samplers and checks which messages a script broadcaster
// attached to them delivers. SetUp puts the samplers into the tree, writeMap supplies map files on
// disk, and attach compiles a script whose listener stores each message as text in got and its raw
// third argument in data. The tests then change a sampler from C++, run the message loop until the
// script arrays show the change, and compare them. attach has to run before got, numGot or
// broadcaster, because these read variables of the compiled script, and each attach starts with
// empty arrays.
class ScriptBroadcasterSampleMapTest : public ScriptProcessorTest
{
protected:
    void SetUp() override
    {
        ScriptProcessorTest::SetUp();
        // The samplers are handed to the handler of root and the test keeps bare pointers to them,
        // so a test that removes one has to clear its pointer as well.
        first = new ModulatorSampler (&mc, "First", 8);
        root->getHandler()->add (first, nullptr);
        second = new ModulatorSampler (&mc, "Second", 8);
        root->getHandler()->add (second, nullptr);
    }

    /** A map file of one sample per name, in the test's folder. */
    juce::File writeMap (const juce::String& id, const juce::StringArray& sampleNames)
    {
        juce::ValueTree map ("samplemap");
        map.setProperty ("ID", id, nullptr);
        map.setProperty ("SaveMode", 0, nullptr);

        for (auto& name : sampleNames)
        {
            const auto sample = folder.getChildFile (name + ".wav");
            juce::WavAudioFormat wav;
            std::unique_ptr<juce::AudioFormatWriter> w (wav.createWriterFor (new juce::FileOutputStream (sample), 44100.0, 1, 16, {}, 0));
            juce::AudioBuffer<float> b (1, 1024);
            b.clear();
            w->writeFromAudioSampleBuffer (b, 0, 1024);
            // Destroying the writer completes the wav header and closes the file, so the sample is
            // whole on disk before a map that names it is loaded.
            w.reset();

            // The samples share the key range 0 to 127 and the root 60, so that a later Root of 64
            // or HiKey of 100 is a real change and not a repeat of the loaded value.
            juce::ValueTree s ("sample");
            s.setProperty ("FileName", sample.getFullPathName(), nullptr);
            s.setProperty ("LoKey", 0, nullptr);
            s.setProperty ("HiKey", 127, nullptr);
            s.setProperty ("Root", 60, nullptr);
            map.appendChild (s, nullptr);
        }

        const auto file = folder.getChildFile (id + ".xml");
        EXPECT_TRUE (file.replaceWithText (map.toXmlString()));
        return file;
    }

    /** Compiles a script with a recorder and the attach call. */
    void attach (const juce::String& attachCall)
    {
        // The listener is added before the attach call, so it hears the initial messages too. A
        // property message carries an object with id, value and sound and is stored as 2=64, while
        // a count or a map reference has no value member and is stored as it is, as in
        // SamplesAddedOrRemoved:First:0.
        setCallback (Callback::onInit,
                     "var got = [];\n"
                     "var data = [];\n"
                     "var late;\n"
                     "const var bc = Engine.createBroadcaster({\"id\": \"maps\", \"args\": [\"eventType\", \"samplerId\", \"data\"]});\n"
                     "bc.addListener(0, \"rec\", function(e, id, d) { got.push(e + ':' + id + ':' + (isDefined(d.value) ? d.id + '=' + d.value : d)); data.push(d); });\n"
                     + attachCall + "\n");
        // A fatal assertion in a helper returns from the helper alone; the test that called it
        // goes on.
        ASSERT_TRUE (compile().r.wasOk()) << takeConsole();
    }

    // The reference is good while the script variable holds the object. Fetch it again after
    // another attach, which compiles the script anew and makes another broadcaster.
    ScriptBroadcaster& broadcaster()
    {
        if (auto* b = dynamic_cast<ScriptBroadcaster*> (get ("bc").getObject()))
            return *b;

        throw std::runtime_error ("no broadcaster");
    }

    juce::String got()                                      { return get ("got.join(',')").toString(); }
    int numGot()                                            { return (int) get ("got.length"); }

    ModulatorSampler* first = nullptr;
    ModulatorSampler* second = nullptr;
    TemporaryFolder folder;
};

TEST_F (ScriptBroadcasterSampleMapTest, AMapSourceSendsTheReferenceAtAttachAndWhenAnotherMapLoads)
{
    const auto file = writeMap ("Loaded", { "a" });
    // Nothing is loaded yet, so the reference in the initial message is empty and its text ends
    // right after the second colon.
    attach ("bc.attachToSampleMap(\"First\", \"SampleMapChanged\", \"maps\");");

    EXPECT_EQ (got(), "SampleMapChanged:First:") << "one initial message, of the empty map";
    ASSERT_EQ (broadcaster().getNumSources(), 1);
    EXPECT_EQ (broadcaster().getSource (0)->getItemTypeId(), juce::Identifier ("SampleMap"));

    const PoolHelpers::Reference reference (&mc, file.getFullPathName(), FileHandlerBase::SampleMaps);
    first->loadSampleMap (reference);

    // The load's message arrives through the message loop. The initial message is already got[0],
    // hence the wait for two entries and the check at index 1.
    ASSERT_TRUE (runMessageLoopUntil ("the new map's message", [this] { return numGot() >= 2; }));
    EXPECT_EQ (get ("got[1]").toString(), "SampleMapChanged:First:" + reference.getReferenceString());
    EXPECT_EQ (get ("data[1]").toString(), first->getSampleMapReferenceText());

    // A target added later is handed the current reference.
    get ("bc.addListener(1, \"late\", function(e, id, d) { late = d; })");
    EXPECT_EQ (get ("late").toString(), reference.getReferenceString());
}

TEST_F (ScriptBroadcasterSampleMapTest, TheEventListDecidesTheInitialMessagesAndTheChildren)
{
    const struct
    {
        const char* name;
        const char* samplers;
        // Pasted into the script as source text: an event name needs its own escaped quotes, a
        // property number goes in bare.
        const char* events;
        // The expected messages joined by commas. Two samplers with both events give the messages
        // sampler by sampler, the count before the map even though the list names the map first. A
        // property number sends nothing at attach.
        const char* initial;
        const char* children;       // JSON of the source's children
        bool reportsError;
    } cases[] = {
        { "the number of samples",      "\"First\"",                   "\"SamplesAddedOrRemoved\"",
          "SamplesAddedOrRemoved:First:0",
          "[{\"processorId\": \"First\", \"events\": \"SamplesAddedOrRemoved\"}]", false },
        { "two samplers, both kinds",   "[\"First\", \"Second\"]",     "[\"SampleMapChanged\", \"SamplesAddedOrRemoved\"]",
          "SamplesAddedOrRemoved:First:0,SampleMapChanged:First:,SamplesAddedOrRemoved:Second:0,SampleMapChanged:Second:",
          "[{\"processorId\": \"First\", \"events\": [\"SampleMapChanged\", \"SamplesAddedOrRemoved\"]}, "
          "{\"processorId\": \"Second\", \"events\": [\"SampleMapChanged\", \"SamplesAddedOrRemoved\"]}]", false },
        { "a property number",          "\"First\"",                   "2",
          "", "[{\"processorId\": \"First\", \"events\": \"SampleChanged\"}]", false },
        { "an entry that names nothing", "\"First\"",                  "[\"SampleMapChanged\", \"Nothing\"]",
          "", "[{\"processorId\": \"First\", \"events\": []}]", true },
        { "a number past the properties", "\"First\"",                 "25",
          "", "[{\"processorId\": \"First\", \"events\": []}]", true },
        { "a module that is no sampler", "[\"Sine\", \"Second\"]",     "\"SamplesAddedOrRemoved\"",
          "SamplesAddedOrRemoved:Second:0",
          "[{\"processorId\": \"Second\", \"events\": \"SamplesAddedOrRemoved\"}]", true },
    };

    for (const auto& c : cases)
    {
        // Drops the texts of the case before, which would otherwise count as this case's errors.
        takeConsole();
        attach (juce::String ("bc.attachToSampleMap(") + c.samplers + ", " + c.events + ", \"maps\");");
        EXPECT_EQ (got(), juce::String (c.initial)) << c.name;

        // Taking the console empties it, so the text is kept in a variable for the two searches
        // and the failure output.
        const auto console = takeConsole();
        EXPECT_EQ (console.contains ("unknown eventTypes: ") || console.contains ("the modules must be samplers"), c.reportsError)
            << c.name << ": " << console;

        // A source is expected in the error cases too: an event list with an unknown entry gives a
        // child with an empty event array, and a module that is no sampler is left out of the
        // children.
        auto* source = broadcaster().getFirstSourceOfType<ScriptBroadcaster::SamplemapListener>();
        ASSERT_NE (source, nullptr) << c.name;
        // Both sides pass through the same JSON printer, so the spacing of the expected text does
        // not matter.
        EXPECT_EQ (juce::JSON::toString (juce::var (source->createChildArray()), true),
                   juce::JSON::toString (juce::JSON::parse (c.children), true)) << c.name;
    }

    takeConsole();
    attach ("const var wrong = Engine.createBroadcaster({\"id\": \"w\", \"args\": [\"a\"]});\n"
            "wrong.attachToSampleMap(\"First\", \"SampleMapChanged\", \"w\");");
    EXPECT_TRUE (takeConsole().contains ("it needs three parameters (samplerId, eventType, data)"));
}

TEST_F (ScriptBroadcasterSampleMapTest, ChangesOfTheSamplesAndOfAWatchedPropertyAreSent)
{
    const auto file = writeMap ("Two", { "a", "b" });

    attach ("bc.attachToSampleMap(\"First\", [\"SamplesAddedOrRemoved\", 2], \"maps\");");
    EXPECT_EQ (got(), "SamplesAddedOrRemoved:First:0");

    first->loadSampleMap ({ &mc, file.getFullPathName(), FileHandlerBase::SampleMaps });
    // Searches the whole list for the count 2, so the wait ends correctly whether or not loading
    // reports other counts on the way.
    ASSERT_TRUE (runMessageLoopUntil ("the new number of samples", [this] { return got().contains (":First:2"); }));

    get ("data = []; got = [];");
    ASSERT_EQ (first->getNumSamplerSounds(), 2);
    // The watched number 2 is the Root property here: setting it to 64 is recorded as
    // SampleChanged:First:2=64.
    first->setSoundProperty (first->getSamplerSoundAt (0).get(), "Root", 64, false);

    ASSERT_TRUE (runMessageLoopUntil ("the property's message", [this] { return got().contains ("SampleChanged"); }));
    EXPECT_EQ (get ("got[got.length - 1]").toString(), "SampleChanged:First:2=64") << "the property number and the new value";
    EXPECT_EQ (get ("data[data.length - 1].sound.get(2)").toString(), "64") << "the sample's own script object";

    // A property that is not watched sends nothing: the next message is the count.
    get ("got = [];");
    // The unwatched change comes before the removal on purpose: a message for HiKey would stand in
    // got beside the count. The removal takes one of two samples, which gives the count 1 and
    // something for the wait to end on.
    first->setSoundProperty (first->getSamplerSoundAt (0).get(), "HiKey", 100, false);
    first->getSampleMap()->removeSound (first->getSampleMap()->getValueTree().getChild (1));
    ASSERT_TRUE (runMessageLoopUntil ("the count after the removal", [this] { return numGot() > 0; }));
    EXPECT_EQ (got(), "SamplesAddedOrRemoved:First:1");
}

TEST_F (ScriptBroadcasterSampleMapTest, ASamplerThatGoesLeavesASilentSource)
{
    attach ("bc.attachToSampleMap(\"Second\", \"SampleMapChanged\", \"maps\");");
    EXPECT_EQ (numGot(), 1);

    root->getHandler()->remove (second, true);
    // Cleared because the sampler has left the tree; the broadcaster's source outlives it and must
    // cope with that from here on.
    second = nullptr;
    dispatchPendingMessages();

    get ("bc.addListener(1, \"late\", function(e, id, d) { late = d; })");
    EXPECT_EQ (numGot(), 1) << "no message from the sampler that went";
    EXPECT_FALSE ((bool) get ("isDefined(late)")) << "nothing handed to a late target";
    // The source can still be found by its id and removed after its sampler went.
    EXPECT_TRUE (broadcaster().removeSource ("maps"));
}

} // namespace kobu::test
