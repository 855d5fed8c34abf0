// Products whose expansions are whole instruments: the module tree from before the first
// expansion became current comes back when the current expansion is cleared.

#include "../core/presets/PresetTestHelpers.h"

#include "core/modules/ProcessorHelpers.h"
#include "resources/expansions/Expansion.h"
#include "resources/expansions/ExpansionHandler.h"
#include "resources/expansions/FullInstrumentExpansion.h"

#include <functional>
#include <memory>

namespace kobu::test
{

namespace
{
    /** A copy of the tree with every "ID" that reads from renamed to to. */
    juce::ValueTree withRenamedModule (const juce::ValueTree& tree, const juce::String& from, const juce::String& to)
    {
        auto copy = tree.createCopy();

        std::function<void (juce::ValueTree)> rename = [&] (juce::ValueTree v)
        {
            if (v.getProperty ("ID").toString() == from)
                v.setProperty ("ID", to, nullptr);

            for (auto child : v)
                rename (child);
        };

        rename (copy);
        return copy;
    }
} // namespace

/** The expansions "Alpha" and "Beta" as file-based ones, in a product of the given type. */
class FullExpansionDefaultHandlerTest : public PresetTest
{
protected:
    void SetUp() override
    {
        PresetTest::SetUp();
        expansionFolder = expansions().getExpansionFolder();
        addExpansion ("A", "Alpha");
        addExpansion ("B", "Beta");
    }

    void TearDown() override
    {
        expansions().setCurrentExpansion (nullptr, juce::dontSendNotification);
        expansions().setExpansionType<ExpansionHandler::Disabled>();
        expansionFolder.deleteRecursively();
        type.reset();
        PresetTest::TearDown();
    }

    void useProductType (const juce::String& typeName)
    {
        type = std::make_unique<FullInstrumentExpansion::ScopedExpansionType> (typeName);
        expansions().setExpansionType<Expansion>();
        expansions().scanForNewExpansions();
        dispatchPendingMessages();
        ASSERT_GE (expansions().getNumExpansions(), 2);
    }

    void addExpansion (const juce::String& folderName, const juce::String& name)
    {
        auto folder = expansionFolder.getChildFile (folderName);
        ASSERT_TRUE (folder.createDirectory().wasOk());
        ASSERT_TRUE (folder.getChildFile (Expansion::infoFileName).replaceWithText ("<ExpansionInfo Name=\"" + name + "\"/>"));
    }

    void makeCurrent (const juce::String& name)
    {
        Expansion* e = nullptr;

        for (auto* candidate : expansions().getExpansionList())
            if (candidate->getName() == name)
                e = candidate;

        ASSERT_TRUE (name.isEmpty() || e != nullptr) << name;
        expansions().setCurrentExpansion (e, juce::sendNotificationSync);
        dispatchPendingMessages();
    }

    /** What an expansion's instrument does: another module tree (the sine is "Other"). */
    void loadTheExpansionsInstrument()
    {
        mc.loadPresetInternal (withRenamedModule (root->storeAsValueTree(), "Sine", "Other"));
        dispatchPendingMessages();
        ASSERT_NE (module ("Other"), nullptr);
    }

    Processor* module (const juce::String& id)  { return ProcessorHelpers::getFirstProcessorWithId (root.get(), id); }
    ExpansionHandler& expansions()              { return *mc.getExpansionHandler(); }

    juce::File expansionFolder;
    std::unique_ptr<FullInstrumentExpansion::ScopedExpansionType> type;
};

TEST_F (FullExpansionDefaultHandlerTest, ClearingTheExpansionLoadsTheTreeFromBeforeTheFirstOne)
{
    useProductType ("Full");
    EXPECT_TRUE (FullInstrumentExpansion::isFullExpansionType());

    makeCurrent ("Alpha");
    loadTheExpansionsInstrument();

    // Straight to another expansion: its instrument stays until the expansion is cleared.
    makeCurrent ("Beta");
    EXPECT_NE (module ("Other"), nullptr);

    makeCurrent ("");
    EXPECT_NE (module ("Sine"), nullptr);
    EXPECT_EQ (module ("Other"), nullptr);

    // Once restored, a change of the expansion list loads nothing again.
    loadTheExpansionsInstrument();
    addExpansion ("C", "Gamma");
    ASSERT_TRUE (expansions().scanForNewExpansions());
    dispatchPendingMessages();
    EXPECT_NE (module ("Other"), nullptr);
}

TEST_F (FullExpansionDefaultHandlerTest, TheInstrumentsLoadEndsThePostponedPreloadsUnlessTheSamplesAreNotFoundYet)
{
    // While preloading is postponed a sampler only marks a change of its preload settings; a
    // load that left it postponed would keep every later change from reaching the sounds.
    struct Case { const char* name; bool pendingBefore; };

    useProductType ("Full");
    makeCurrent ("Alpha");

    for (const auto& c : { Case { "preloading runs", false }, Case { "the samples are not found yet", true } })
    {
        SCOPED_TRACE (c.name);
        mc.getSampleManager().setPreloadPending (c.pendingBefore);
        loadTheExpansionsInstrument();
        EXPECT_EQ (mc.getSampleManager().isPreloadPending(), c.pendingBefore);
    }

    makeCurrent ("");
    EXPECT_NE (module ("Sine"), nullptr);
    EXPECT_TRUE (mc.getSampleManager().isPreloadPending()) << "still waiting for the samples";
}

TEST_F (FullExpansionDefaultHandlerTest, OtherProductTypesKeepWhateverIsLoaded)
{
    for (const char* typeName : { "FilesOnly", "full" })
    {
        SCOPED_TRACE (typeName);
        useProductType (typeName);
        EXPECT_FALSE (FullInstrumentExpansion::isFullExpansionType());

        makeCurrent ("Alpha");
        loadTheExpansionsInstrument();
        makeCurrent ("");
        EXPECT_NE (module ("Other"), nullptr);

        mc.loadPresetInternal (withRenamedModule (root->storeAsValueTree(), "Other", "Sine"));
        dispatchPendingMessages();
        type.reset();
    }
}

} // namespace kobu::test
