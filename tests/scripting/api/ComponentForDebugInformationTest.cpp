// Debug viewers find their object again after a recompile by the expression of its entry,
// and the provider's name lookup passes over objects excluded from it.

#include "scripting/api/ComponentForDebugInformation.h"
#include "tools/debug/DebugInformationBase.h"

#include <gtest/gtest.h>

#include <memory>

namespace kobu::test
{

namespace
{
    // Test double for an object a viewer can show. The tests set the inherited
    // `currentPopupExpression` themselves, as that text is what a viewer later searches for.
    struct WatchedObject : public DebugableObjectBase
    {
        // Without an instance name both names are the same, so a lookup by either one meets the
        // object.
        WatchedObject (const char* n, const char* instance = nullptr, bool excluded = false)
            : name (n), instanceName (instance != nullptr ? instance : n), excludedFromLookup (excluded) {}

        juce::Identifier getObjectName() const override             { return name; }
        juce::Identifier getInstanceName() const override           { return instanceName; }
        bool isExcludedFromLookup() const override                  { return excludedFromLookup; }

        juce::Identifier name, instanceName;
        bool excludedFromLookup;
    };

    // One node of the debug tree. Children are reference-counted and live as long as their parent
    // holds them, while the object shown belongs to the provider's `objects`.
    struct WatchedEntry : public DebugInformationBase
    {
        WatchedEntry (const juce::String& e, DebugableObjectBase* o) : expression (e), object (o) {}

        juce::String getExpression() const override                 { return expression; }
        DebugableObjectBase* getObject() override                   { return object.get(); }
        const DebugableObjectBase* getReadOnlyObject() const override { return object.get(); }
        int getNumChildElements() const override                    { return children.size(); }
        Ptr getChildElement (int index) override                    { return children[index]; }

        WatchedEntry* add (WatchedEntry* child)                     { children.add (child); return child; }

        juce::String expression;
        // Weak, so deleting the object turns `getObject()` into null instead of leaving a dangling
        // pointer in the entry.
        juce::WeakReference<DebugableObjectBase> object;
        juce::ReferenceCountedArray<WatchedEntry> children;
    };

    // Plays both roles, the provider and the holder that hands it out, so a viewer given this
    // object reaches the entries through `getProviderBase()`.
    struct WatchedProvider : public ApiProviderBase,
                             public ApiProviderBase::Holder
    {
        // Counts the top level alone; deeper entries are reached through `getChildElement()`.
        int getDebugEntryCount() const override                      { return entries.size(); }
        DebugInformationBase::Ptr getDebugEntry (int i) const override { return entries[i]; }
        void getTypeColourAndLetter (int, juce::Colour&, char&) const override {}
        ApiProviderBase* getProviderBase() override                  { return this; }

        juce::ReferenceCountedArray<WatchedEntry> entries;
        juce::OwnedArray<WatchedObject> objects;
    };

    // Counts refreshes, which tells a search that found a new object from one that had nothing to
    // do.
    struct CountingViewer : public ComponentForDebugInformation
    {
        using ComponentForDebugInformation::ComponentForDebugInformation;
        void refresh() override                                      { ++refreshes; }
        int refreshes = 0;
    };
}

TEST (ComponentForDebugInformationTest, AViewerFindsItsObjectAgainByTheEntryExpressionAtAnyDepth)
{
    WatchedProvider provider;
    auto* first = provider.objects.add (new WatchedObject ("Buffer"));
    // Set before the viewer is made. The expression has to outlast this object, since the search
    // further down runs after its deletion.
    first->currentPopupExpression = "Ns.data[2]";
    provider.entries.add (new WatchedEntry ("Ns.data[2]", first));

    CountingViewer viewer (first, &provider);
    EXPECT_EQ (viewer.getSearchExpression(), "Ns.data[2]");
    EXPECT_TRUE (viewer.search());
    EXPECT_EQ (viewer.refreshes, 0) << "the object still lives: nothing is searched";

    // The script is compiled anew: the old object goes, the new one sits two levels down.
    provider.entries.clear();
    // Deleting the object clears the viewer's reference, which the next line checks; from here on
    // the expression is the one link left.
    provider.objects.clear();
    EXPECT_EQ (viewer.getObject(), nullptr);

    // The decoy has the same name as the wanted object and comes first in the tree. Its expression
    // shares the first nine characters, "Ns.data[2", so a match by name or by a loose prefix would
    // pick the wrong one.
    auto* decoy = provider.objects.add (new WatchedObject ("Buffer"));
    auto* again = provider.objects.add (new WatchedObject ("Buffer"));
    auto* ns = provider.entries.add (new WatchedEntry ("Ns", nullptr));
    ns->add (new WatchedEntry ("Ns.data[20]", decoy));
    // `add` returns the child, so the target hangs below "Ns.data" and not beside it. Both parents
    // have no object, and the search must still descend through them.
    ns->add (new WatchedEntry ("Ns.data", nullptr))->add (new WatchedEntry ("Ns.data[2]", again));

    // While the owner compiles, a search stops at once.
    provider.suspended = true;
    // The matching entry is already in the tree, so the false answer comes from `suspended` alone.
    EXPECT_FALSE (viewer.search());
    EXPECT_EQ (viewer.refreshes, 0);

    provider.suspended = false;
    EXPECT_TRUE (viewer.search());
    EXPECT_EQ (viewer.getObject(), again);
    EXPECT_EQ (viewer.refreshes, 1);
}

TEST (ComponentForDebugInformationTest, WithoutAHolderNothingIsFoundAgain)
{
    auto object = std::make_unique<WatchedObject> ("Buffer");
    object->currentPopupExpression = "b";

    // On the heap, so that object and provider can go while both viewers still exist.
    auto provider = std::make_unique<WatchedProvider>();
    CountingViewer viewer (object.get(), provider.get());
    CountingViewer orphan (object.get(), nullptr);

    object.reset();
    provider.reset();

    EXPECT_FALSE (viewer.search());
    EXPECT_FALSE (orphan.search());
    EXPECT_EQ (viewer.refreshes + orphan.refreshes, 0);
}

TEST (ComponentForDebugInformationTest, TheNameLookupPassesOverExcludedObjects)
{
    WatchedProvider provider;
    // Same names as `shown` and listed ahead of it: a lookup that ignored the exclusion would
    // return this one.
    auto* hidden = provider.objects.add (new WatchedObject ("Synth", "Synth", true));
    auto* shown = provider.objects.add (new WatchedObject ("Synth"));
    auto* byInstance = provider.objects.add (new WatchedObject ("ScriptButton", "Button1"));
    // An entry with no object, placed first, which the lookup has to step over without reading a
    // name from it.
    provider.entries.add (new WatchedEntry ("none", nullptr));

    for (auto* o : { hidden, shown, byInstance })
        provider.entries.add (new WatchedEntry (o->name.toString(), o));

    struct Case { const char* token; DebugableObjectBase* expected; };
    // "Button1" matches an instance name and "ScriptButton" the object name of the same object.
    // The empty token finds nothing.
    const Case cases[] = { { "", nullptr }, { "Synth", shown }, { "Button1", byInstance }, { "ScriptButton", byInstance }, { "Other", nullptr } };

    for (const auto& c : cases)
        EXPECT_EQ (provider.findDebugObject (c.token), c.expected) << c.token;
}

} // namespace kobu::test
