// The custom preset state ("CustomJSON"): which listener's data a preset stores, the name the
// listeners are asked with, and which stored data reaches them again.

#include "PresetTestHelpers.h"

namespace kobu::test
{

class CustomPresetState : public PresetTest
{
protected:
    using Handler = MainController::UserPresetHandler;

    /** Answers with a fixed value and records what it is asked and given. */
    struct DataListener : public Handler::Listener
    {
        explicit DataListener (juce::var answerToGive) : answer (std::move (answerToGive)) {}

        void userPresetLoaded (const juce::File&) override   {}
        void userPresetListChanged() override                {}

        juce::var createCustomData (const juce::String& name) override
        {
            askedNames.add (name);
            return answer;
        }

        void restoreCustomData (const juce::var& data) override  { restored.add (data); }

        juce::var answer;
        juce::StringArray askedNames;
        juce::Array<juce::var> restored;
    };

    void SetUp() override
    {
        PresetTest::SetUp();
        manager = std::make_unique<Handler::CustomStateManager> (presets());
    }

    void TearDown() override
    {
        for (auto* l : added)
            presets().removeListener (l);

        // The manager was built on presets(), so it goes before the base fixture is torn down.
        // Where a test has moved it into the handler, the pointer is null and this does nothing.
        manager.reset();
        PresetTest::TearDown();
    }

    // Listeners are asked for their data in the order in which they are added here.
    void add (DataListener& l)
    {
        presets().addListener (&l);
        added.push_back (&l);
    }

    static juce::var makeObject (const juce::String& key, const juce::var& value)
    {
        auto* o = new juce::DynamicObject();
        o->setProperty (key, value);
        return juce::var (o);
    }

    std::unique_ptr<Handler::CustomStateManager> manager;
    std::vector<DataListener*> added;
};

TEST_F (CustomPresetState, TheFirstListenerAnsweringAnObjectIsStored)
{
    // A number and a text are no objects, so the walk goes past both. The two objects hold
    // different levels: 0.25 in the tree means that the first one won.
    DataListener number (juce::var (3));
    DataListener text (juce::var ("Level"));
    DataListener object (makeObject ("Level", 0.25));
    DataListener later (makeObject ("Level", 0.75));

    add (number);
    add (text);
    add (object);
    add (later);

    // A loaded file is set so that a name taken from it would show up as Some Preset; the
    // listeners are asked with Unused all the same.
    presets().setCurrentlyLoadedFile (juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("Some Preset.preset"));
    const auto tree = manager->exportAsValueTree();

    EXPECT_EQ (tree.getType().toString(), "CustomJSON");
    EXPECT_DOUBLE_EQ ((double) tree.getProperty ("Level"), 0.25);

    // The walk ends at the first object, and every listener is asked with the same name.
    EXPECT_EQ (later.askedNames.size(), 0);
    EXPECT_EQ (number.askedNames, juce::StringArray ("Unused"));
    EXPECT_EQ (object.askedNames, juce::StringArray ("Unused"));

    presets().setCurrentlyLoadedFile ({});
}

TEST_F (CustomPresetState, AListIsAnObjectAndComesBackAsTheList)
{
    DataListener number (juce::var (3));
    // Each entry of the list becomes a child node, two here, where an object's plain values become
    // properties. The list ends the walk, so the object after it is not asked.
    DataListener array (juce::var (juce::Array<juce::var> { 1, 2 }));
    DataListener object (makeObject ("Level", 0.25));

    add (number);
    add (array);
    add (object);

    const auto tree = manager->exportAsValueTree();
    EXPECT_EQ (tree.getType().toString(), "CustomJSON");
    ASSERT_EQ (tree.getNumChildren(), 2) << tree.toXmlString();
    EXPECT_EQ (object.askedNames.size(), 0);

    manager->restoreFromValueTree (tree);

    // Restoring does not depend on who supplied the data: the listeners that answered with a
    // number or were not asked get the list too.
    for (auto* l : { &number, &array, &object })
    {
        ASSERT_EQ (l->restored.size(), 1);
        EXPECT_EQ (juce::JSON::toString (l->restored.getFirst(), true), "[1, 2]");
    }
}

TEST_F (CustomPresetState, WithoutAnAnswerThePresetHoldsAnEmptyState)
{
    DataListener silent ({});

    // The second round adds a listener that answers with an undefined var. Both rounds must give a
    // valid but empty tree, not an invalid one, which a restore would ignore.
    for (bool withListener : { false, true })
    {
        SCOPED_TRACE (withListener ? "listener without data" : "no listener");

        if (withListener)
            add (silent);

        const auto tree = manager->exportAsValueTree();
        ASSERT_TRUE (tree.isValid());
        EXPECT_EQ (tree.getType().toString(), "CustomJSON");
        EXPECT_EQ (tree.getNumProperties(), 0);
        EXPECT_EQ (tree.getNumChildren(), 0);
    }
}

TEST_F (CustomPresetState, RestoreHandsTheStoredObjectToEveryListener)
{
    DataListener first ({});
    DataListener second ({});
    add (first);
    add (second);

    juce::ValueTree stored ("CustomJSON");
    stored.setProperty ("Level", 0.5, nullptr);
    // A child node comes back as a nested object under its type name, so Cutoff is read through
    // Filter.
    juce::ValueTree nested ("Filter");
    nested.setProperty ("Cutoff", 1200, nullptr);
    stored.addChild (nested, -1, nullptr);

    manager->restoreFromValueTree (stored);

    for (auto* l : { &first, &second })
    {
        ASSERT_EQ (l->restored.size(), 1);
        const auto data = l->restored.getFirst();
        EXPECT_DOUBLE_EQ ((double) data["Level"], 0.5);
        EXPECT_EQ ((int) data["Filter"]["Cutoff"], 1200);
    }
}

TEST_F (CustomPresetState, AMissingStateReachesNoListener)
{
    DataListener listener ({});
    add (listener);

    // An invalid tree stands for a state that was not stored, so the listener is not called at
    // all, not even with an empty value.
    manager->restoreFromValueTree ({});
    EXPECT_EQ (listener.restored.size(), 0);
}

TEST_F (CustomPresetState, SavedDataComesBackThroughAPresetTree)
{
    DataListener listener (makeObject ("Mode", "Wide"));
    add (listener);

    juce::ValueTree preset ("Preset");
    // The flag true stores into the tree; false, further down, restores from it. The manager
    // exists at this point but has not been given to the handler.
    presets().processStateManagers (true, preset, "CustomJSON");
    EXPECT_EQ (preset.getNumChildren(), 0); // not registered: nothing stored

    // The handler owns the manager from here on and finds it by the name CustomJSON.
    presets().setCustomDataModel (std::move (manager));
    presets().processStateManagers (true, preset, "CustomJSON");
    ASSERT_TRUE (preset.getChildWithName ("CustomJSON").isValid());

    presets().processStateManagers (false, preset, "CustomJSON");
    ASSERT_EQ (listener.restored.size(), 1);
    EXPECT_EQ (listener.restored.getFirst()["Mode"].toString(), "Wide");

    // Clears the model again, as the fixture can no longer do so through its own pointer.
    presets().setCustomDataModel (nullptr);
}

} // namespace kobu::test
