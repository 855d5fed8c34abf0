// The graph viewer of a debug entry: which values it plots, how it splits them into graphs
// and labels them, and how it finds its entry again after the provider was rebuilt.

#include "scripting/ScriptTestHelpers.h"
#include "scripting/processors/ScriptProcessorTestHelpers.h"
#include "ui/tiles/PanelWithProcessorConnection.h"
#include "scripting/api/DebugInformation.h"
#include "scripting/api/LambdaValueInformation.h"
#include "scripting/api/ui/BufferViewer.h"
#include "scripting/engine/KobuSpecialData.h"
#include "scripting/processors/VariantBuffer.h"

#include <gtest/gtest.h>

#include <memory>

namespace kobu::test
{

namespace
{
    juce::var bufferViewerJson (const char* text)      { return juce::JSON::parse (text); }

    // A provider of one entry per (name, value), rebuilt by replacing the entries.
    struct BufferViewerProvider : public ApiProviderBase,
                                  public ApiProviderBase::Holder
    {
        int getDebugEntryCount() const override                      { return entries.size(); }
        // An index out of range gives a null entry, because the JUCE array checks its bounds
        // before it hands out the pointer.
        DebugInformationBase::Ptr getDebugEntry (int i) const override { return entries[i]; }
        void getTypeColourAndLetter (int, juce::Colour&, char&) const override {}
        // The provider is its own holder, so a test can hand one object to the viewer and also
        // send the rebuild and clear notifications from it.
        ApiProviderBase* getProviderBase() override                  { return this; }

        // Replaces whatever was there with a single entry and tells nobody. A test with a live
        // viewer has to call notifyProviderRebuilt() afterwards.
        void set (const juce::Identifier& id, juce::var value)
        {
            entries.clear();
            // The entry's lambda shares ownership of this value, so the value lives as long as the
            // entry does, even after a later set() has dropped the entry from the array.
            auto shared = std::make_shared<juce::var> (value);
            // The name and the namespace together give the full name that the graphs show, so an
            // id of "v" appears as "Ns.v".
            entries.add (new LambdaValueInformation ([shared] { return *shared; }, id, "Ns", 1, {}));
        }

        juce::ReferenceCountedArray<DebugInformationBase> entries;
    };

    // Flattens the viewer's graphs into "index:name:samples" strings, so that one comparison
    // covers order, labels and lengths. Three samples in the third graph, labelled lists[2], read
    // "2:lists[2]:3".
    juce::StringArray graphNames (BufferViewer& v)
    {
        juce::StringArray names;
        auto& d = v.getDataViewer();

        for (int i = 0; i < d.getNumGraphs(); ++i)
            names.add (juce::String (d.getGraph (i)->index) + ":" + d.getGraph (i)->name + ":" + juce::String (d.getGraph (i)->numSamples));

        return names;
    }
}

TEST (BufferViewerTest, PlottableValuesAreSplitIntoLabelledGraphs)
{
    // The var takes a counted reference to the new buffer, so the buffer needs no delete and stays
    // alive while the case table holds a copy of the var.
    juce::var buffer (new juce::VariantBuffer (512));

    // An empty expected list means that the value gives no graph at all. That differs from
    // "0:empty:0", which is one graph without samples.
    struct Case { juce::var value; std::vector<std::string> expected; };
    // A container of several lists gives one graph per list, and the lengths may differ. A
    // container with a single list collapses into one graph under the entry's own name, so [[7, 8,
    // 9]] reads "0:Ns.v:3" and not "0:c0:3". Booleans count as samples, while a text element or a
    // mix of numbers and lists in an object rules out plotting.
    const Case cases[] = {
        { buffer, { "0:Ns.v:512" } },
        { bufferViewerJson ("[1, 2, 3]"), { "0:Ns.v:3" } },
        { bufferViewerJson ("[true, false]"), { "0:Ns.v:2" } },
        { bufferViewerJson ("[[1, 2], [3, 4], [4, 5, 6]]"), { "0:c0:2", "1:c1:2", "2:c2:3" } },
        { bufferViewerJson ("[[7, 8, 9]]"), { "0:Ns.v:3" } },
        { bufferViewerJson ("{\"a\": [1, 2, 3]}"), { "0:Ns.v:3" } },
        { bufferViewerJson ("{\"a\": [1, 2], \"b\": [3, 4]}"), { "0:c0:2", "1:c1:2" } },
        { bufferViewerJson ("[]"), { "0:empty:0" } },
        { juce::var (5), {} },
        { juce::var ("text"), {} },
        { bufferViewerJson ("[1, \"x\"]"), {} },
        { bufferViewerJson ("{\"a\": 1, \"b\": [1]}"), {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::JSON::toString (c.value, true));

        // Declared before the viewer and therefore destroyed after it, so the viewer can still
        // sign off from its provider.
        BufferViewerProvider provider;
        provider.set ("v", c.value);
        BufferViewer viewer (provider.getDebugEntry (0).get(), &provider);

        viewer.refresh();

        // "cN" stands for the name of the entry's child N.
        auto entry = provider.getDebugEntry (0);
        juce::StringArray expected;

        for (auto& e : c.expected)
        {
            juce::String text (e);

            // Three rounds are enough for the longest case, and the index check keeps entries with
            // fewer children from being asked for one they lack. The colons are part of the search
            // text, so only a whole name field is replaced: "1:c1:2" takes the name of child 1 and
            // keeps its index and its length.
            for (int i = 0; i < 3; ++i)
                if (auto child = i < entry->getNumChildElements() ? entry->getChildElement (i) : nullptr)
                    text = text.replace (":c" + juce::String (i) + ":", ":" + child->getTextForName() + ":");

            expected.add (text);
        }

        EXPECT_EQ (graphNames (viewer), expected) << graphNames (viewer).joinIntoString (", ") << " instead of " << expected.joinIntoString (", ");
    }

    // An empty array counts as plottable, in line with the "empty" graph in the table above. The
    // second argument decides about a lone number: 1.5 is refused with false and accepted with
    // true.
    EXPECT_TRUE (BufferViewer::isPlottable (bufferViewerJson ("[]"), false));
    EXPECT_FALSE (BufferViewer::isPlottable (juce::var (1.5), false));
    EXPECT_TRUE (BufferViewer::isPlottable (juce::var (1.5), true));
}

TEST (BufferViewerTest, TheViewerFindsItsEntryAgainAfterARebuild)
{
    BufferViewerProvider provider;
    provider.set ("v", bufferViewerJson ("[1, 2, 3]"));

    // Held by pointer so that the test can destroy the viewer while the provider is still alive
    // and then count the registrations.
    auto viewer = std::make_unique<BufferViewer> (provider.getDebugEntry (0).get(), &provider);
    EXPECT_EQ (viewer->getName(), "Graph Viewer: Ns.v");
    EXPECT_EQ (provider.getNumRegisteredComponents(), 1);
    viewer->refresh();
    // The extra parentheses keep the commas of the braced list from being read as separate macro
    // arguments.
    EXPECT_EQ (viewer->getSamples(), (juce::Array<float> { 1, 2, 3 }));

    // Plotted once: a change of the old value is not followed...
    viewer->refresh();
    EXPECT_EQ (viewer->getSamples(), (juce::Array<float> { 1, 2, 3 }));

    // ...but a recompile brings the new entry of the same name.
    provider.set ("v", bufferViewerJson ("[4, 5]"));
    // Sent once the new entry is in place, so a lookup by name from here on finds the new Ns.v.
    provider.notifyProviderRebuilt();
    viewer->refresh();
    EXPECT_EQ (viewer->getSamples(), (juce::Array<float> { 4, 5 }));

    // An entry of another name is not taken; cleared entries plot nothing more.
    provider.set ("other", bufferViewerJson ("[9]"));
    // The only entry is now Ns.other, which does not match Ns.v, so the viewer keeps the samples 4
    // and 5.
    provider.notifyProviderRebuilt();
    viewer->refresh();
    EXPECT_EQ (viewer->getSamples(), (juce::Array<float> { 4, 5 }));

    // Only the notification is sent here. The provider still holds its Ns.other entry, and the
    // last plot has to stay as it was.
    provider.notifyProviderCleared();
    viewer->refresh();
    EXPECT_EQ (viewer->getSamples(), (juce::Array<float> { 4, 5 }));

    // Destroying the viewer must take it off the provider's list, or a later notification would
    // reach a deleted component.
    viewer.reset();
    EXPECT_EQ (provider.getNumRegisteredComponents(), 0);
}

TEST (BufferViewerTest, TheCornerAndThePlotShareTheBounds)
{
    // A viewer without an entry or a holder must still be constructible and lay itself out at its
    // default size.
    BufferViewer viewer (nullptr, nullptr);
    EXPECT_EQ (viewer.getBounds(), juce::Rectangle<int> (0, 0, 700, 500));
    // The plot leaves a strip of 20 pixels free at the bottom: 500 - 480 = 20.
    EXPECT_EQ (viewer.getDataViewer().getBounds(), juce::Rectangle<int> (0, 0, 700, 480));

    // Smaller than the strip of 20 pixels, so the plot's height has to stop at 0 instead of
    // becoming 12 - 20 = -8.
    viewer.setSize (15, 12);
    EXPECT_EQ (viewer.getDataViewer().getHeight(), 0);
    // The corner is reached by its child index, so this check depends on the order in which the
    // viewer adds its children.
    EXPECT_EQ (viewer.getChildComponent (1)->getBounds(), juce::Rectangle<int> (0, 0, 15, 12));
}

// The graph of a script's variable, opened from its watch-table row as the editor opens it
// (from inside a module panel): plotting reads the script's value and never changes it.
class BufferViewerScriptTest : public ScriptTest
{
protected:
    /** A module panel with nothing connected, where the watch table sits. */
    struct WatchTablePanel : public PanelWithProcessorConnection
    {
        explicit WatchTablePanel (MainController* mc) : PanelWithProcessorConnection (mc, nullptr) {}

        juce::Identifier getTypeId() const override                 { return "WatchTablePanel"; }
        juce::Component* createContentComponent (int) override      { return nullptr; }
        void fillModuleList (juce::StringArray&) override           {}
    };

    void SetUp() override       { DebugInformation::installPopupCreators(); }
    // The popup creators are static state shared by all tests in the process, so they are emptied
    // again for the tests that follow.
    void TearDown() override    { DebugInformation::setPopupCreators ({}); }

    // The caller owns the viewer. The result is null if there is no such row, and also if the row
    // opens something other than a graph.
    std::unique_ptr<BufferViewer> openGraphOf (const juce::String& variable)
    {
        auto& data = root()->getSpecialData();
        // The rows have to be built from the script's current variables before they can be
        // searched.
        data.createDebugInformation (root());

        juce::Component requester;
        WatchTablePanel panel (&mc);
        // The requester's place inside a module panel matters, since a graph asked for elsewhere
        // may get no popup. The panel and the requester are locals, so the returned viewer
        // outlives both.
        panel.addAndMakeVisible (requester);
        const juce::MouseEvent click (juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                      &requester, &requester, juce::Time(), {}, juce::Time(), 1, false);

        for (auto* entry : data.debugInformation)
            if (entry->getTextForName() == variable)
                return std::unique_ptr<BufferViewer> (dynamic_cast<BufferViewer*> (entry->createViewerComponent (click, &requester)));

        // A fatal assertion cannot be used in a function that returns a value, so this records the
        // failure and the caller's null check ends the test.
        ADD_FAILURE() << "no watch-table row of " << variable;
        return {};
    }

    MainController mc;
};

TEST_F (BufferViewerScriptTest, PlottingLeavesTheScriptsValueAsItWas)
{
    struct Case { const char* script; const char* variable; const char* kept; std::vector<float> samples; };

    // The samples are those of the first graph. In d, [5] unwraps to 5, which leaves a list that
    // starts with a number: it is one graph, and the inner [1, 2] reads as 0. In e and o each
    // element unwraps to a list, so the first list alone gives 1, 2 and 7, 8.
    const Case cases[] = {
        // A one-element array inside is unwrapped for the plot only.
        { "var d = [[5], [1, 2]];", "d", "[[5], [1, 2]]", { 5.0f, 0.0f } },
        { "var e = [[[1, 2]], [[3, 4]]];", "e", "[[[1, 2]], [[3, 4]]]", { 1.0f, 2.0f } },
        { "var o = [{\"a\": [7, 8]}, [9, 10]];", "o", "[{\"a\": [7, 8]}, [9, 10]]", { 7.0f, 8.0f } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.script);
        run (c.script);

        auto viewer = openGraphOf (c.variable);
        ASSERT_NE (viewer, nullptr);

        // Repeated so that any unwrapping written back into the script's own arrays would show in
        // the JSON comparison below.
        for (int i = 0; i < 3; ++i)
            viewer->refresh();

        EXPECT_EQ (juce::JSON::toString (get (c.variable), true), juce::String (c.kept));
        EXPECT_EQ (viewer->getSamples(), juce::Array<float> (c.samples.data(), (int) c.samples.size()));
    }
}

// The graph of a script processor's variable, asked for from inside the panel that shows the
// processor: it follows the variable through a recompile of the script.
namespace
{
    struct WatchedProcessorPanel : public PanelWithProcessorConnection
    {
        WatchedProcessorPanel (MainController* mc, Processor* p)
            : PanelWithProcessorConnection (mc, nullptr)
        {
            // Unlike the empty watch-table panel above, this one has a processor connected, whose
            // script the graph has to follow through the next compile.
            setCurrentProcessor (p);
        }

        juce::Identifier getTypeId() const override                 { return "WatchedProcessorPanel"; }
        juce::Component* createContentComponent (int) override      { return nullptr; }
        void fillModuleList (juce::StringArray&) override           {}
    };
}

TEST_F (ScriptProcessorTest, TheGraphOfAVariableFollowsItThroughARecompile)
{
    DebugInformation::installPopupCreators();

    setCallback (Callback::onInit, "var d = [1, 2, 3];");
    ASSERT_TRUE (compile().r.wasOk());

    WatchedProcessorPanel panel (&mc, script);
    juce::Component requester;
    panel.addAndMakeVisible (requester);
    const juce::MouseEvent click (juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                  &requester, &requester, juce::Time(), {}, juce::Time(), 1, false);

    auto* engine = script->getScriptEngine();
    std::unique_ptr<BufferViewer> viewer;

    for (int i = 0; i < engine->getDebugEntryCount(); ++i)
        if (auto entry = engine->getDebugEntry (i); entry->getTextForName() == "d")
            viewer.reset (dynamic_cast<BufferViewer*> (entry->createViewerComponent (click, &requester)));

    ASSERT_NE (viewer, nullptr);
    viewer->refresh();
    EXPECT_EQ (viewer->getSamples(), (juce::Array<float> { 1.0f, 2.0f, 3.0f }));

    // A new compile makes new entries: the graph shows the new value of d.
    setCallback (Callback::onInit, "var d = [4, 5];");
    ASSERT_TRUE (compile().r.wasOk());
    // The viewer is the one opened before the compile. It is not opened again, so the new samples
    // can only come from its finding the new entry.
    viewer->refresh();
    EXPECT_EQ (viewer->getSamples(), (juce::Array<float> { 4.0f, 5.0f }));

    // ...and goes on following it.
    get ("d[0] = 9");
    viewer->refresh();
    EXPECT_EQ (viewer->getSamples(), (juce::Array<float> { 9.0f, 5.0f }));

    viewer.reset();
    DebugInformation::setPopupCreators ({});
}

TEST_F (ScriptProcessorTest, TheSplitGraphsOfAVariableAreNamedAfterItsMembers)
{
    DebugInformation::installPopupCreators();

    setCallback (Callback::onInit, "var lists = [[1, 2], [3, 4], [5, 6, 7]];\n"
                                   "var parts = { low: [1, 2], high: [3, 4] };\n"
                                   "var one = [[8, 9]];");
    ASSERT_TRUE (compile().r.wasOk());

    WatchedProcessorPanel panel (&mc, script);
    juce::Component requester;
    panel.addAndMakeVisible (requester);
    const juce::MouseEvent click (juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                  &requester, &requester, juce::Time(), {}, juce::Time(), 1, false);

    auto* engine = script->getScriptEngine();

    // Returns a readable text instead of failing by itself, so the comparison shows whether the
    // row or its viewer was missing.
    const auto graphsOf = [&] (const juce::String& variable)
    {
        for (int i = 0; i < engine->getDebugEntryCount(); ++i)
        {
            if (auto entry = engine->getDebugEntry (i); entry->getTextForName() == variable)
            {
                std::unique_ptr<BufferViewer> viewer (dynamic_cast<BufferViewer*> (entry->createViewerComponent (click, &requester)));

                if (viewer == nullptr)
                    return juce::StringArray ("no viewer");

                viewer->refresh();
                return graphNames (*viewer);
            }
        }

        return juce::StringArray ("no entry");
    };

    // List members are labelled by index and object members by a dot and their key. The single
    // list in "one" is unwrapped, so it keeps the variable's plain name.
    EXPECT_EQ (graphsOf ("lists"), juce::StringArray ({ "0:lists[0]:2", "1:lists[1]:2", "2:lists[2]:3" }));
    EXPECT_EQ (graphsOf ("parts"), juce::StringArray ({ "0:parts.low:2", "1:parts.high:2" }));
    EXPECT_EQ (graphsOf ("one"), juce::StringArray ({ "0:one:2" }));

    // The rows' children read the variable as it is now.
    for (int i = 0; i < engine->getDebugEntryCount(); ++i)
    {
        if (auto entry = engine->getDebugEntry (i); entry->getTextForName() == "lists")
        {
            // Fatal, because the code below asks for child 1 and needs it to exist.
            ASSERT_EQ (entry->getNumChildElements(), 3);
            // The row was fetched before this assignment, so the text "[42]" shows that its child
            // reads the script's present value and not the [3, 4] it was compiled with.
            get ("lists[1] = [42]");
            EXPECT_EQ (entry->getChildElement (1)->getTextForValue(), "[42]");
        }
    }

    DebugInformation::setPopupCreators ({});
}

} // namespace kobu::test
