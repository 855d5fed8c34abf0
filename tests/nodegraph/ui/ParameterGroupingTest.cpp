// The pages and sub-groups of a node's parameters.

#include "nodegraph/ui/ParameterGrouping.h"

#include <gtest/gtest.h>

namespace vantra
{

namespace
{
    /** A "Parameters" tree with one parameter per entry, "page/subgroup" ("/" alone: neither). */
    juce::ValueTree parameters (const juce::StringArray& groups)
    {
        juce::ValueTree tree ("Parameters");

        for (int i = 0; i < groups.size(); ++i)
        {
            juce::ValueTree p ("Parameter", { { "ID", "P" + juce::String (i) } });
            // A half left blank gives an empty string: "/X" is sub-group X with no page, "A/" is
            // page A with no sub-group.
            const auto page = groups[i].upToFirstOccurrenceOf ("/", false, false);
            const auto subGroup = groups[i].fromFirstOccurrenceOf ("/", false, false);

            // Blank halves leave the property off the tree altogether, so the grouping meets a
            // parameter that names nothing.
            if (page.isNotEmpty())     p.setProperty ("Page", page, nullptr);
            if (subGroup.isNotEmpty()) p.setProperty ("SubGroup", subGroup, nullptr);

            tree.appendChild (p, nullptr);
        }

        return tree;
    }

    /** "page:subgroup=indexes;..." of a grouping. */
    juce::String describe (const ParameterGrouping& g)
    {
        // Pages and sub-groups are written in stored order, so a comparison checks their order
        // too: "A/X", "B/", "/" reads "A:X=0;B:X=1,2".
        juce::StringArray pages;

        for (auto& p : g.pages)
            for (auto& s : p.subGroups)
            {
                juce::StringArray indexes;

                for (auto& r : s.parameters)
                    indexes.add (juce::String (r.index));

                pages.add (p.name + ":" + s.name + "=" + indexes.joinIntoString (","));
            }

        return pages.joinIntoString (";");
    }
} // namespace

TEST (ParameterGrouping, UngroupedListsKeepAllParametersInOrder)
{
    // An invalid tree, a valid tree without children, and three parameters that name neither a
    // page nor a sub-group.
    for (auto tree : { juce::ValueTree(), parameters ({}), parameters ({ "/", "/", "/" }) })
    {
        const auto g = ParameterGrouping::build (tree);
        EXPECT_FALSE (g->isGrouped);
        EXPECT_TRUE (g->pages.isEmpty());
        EXPECT_EQ (g->allParameters.size(), tree.getNumChildren());
        // Without groups the names asked for are ignored and the full list comes back.
        EXPECT_EQ (g->getParameters ("any", "name").size(), tree.getNumChildren());
    }
}

TEST (ParameterGrouping, ANamedPageOrSubGroupStaysInForce)
{
    struct Case { juce::StringArray groups; const char* expected; bool hasSubGroups; };

    // In the first case parameter 0 precedes any name and lands on an unnamed page, 2 names
    // nothing and stays on A, and 4 rejoins the existing A instead of opening a second one.
    const Case cases[] = {
        { { "/", "A/", "/", "B/", "A/" }, ":=0;A:=1,2,4;B:=3", false },        // before the first page; A again
        { { "/X", "/", "/Y" }, ":X=0,1;:Y=2", true },                         // sub-groups only
        { { "A/X", "B/", "/" }, "A:X=0;B:X=1,2", true },                      // the sub-group moves to page B
        { { "a/", "A/" }, "a:=0;A:=1", false },                               // names are case-sensitive
        { { "A/", "PageNameOf16Byte/" }, "A:=0,1", false },                   // too long: counts as empty
    };

    for (auto& c : cases)
    {
        const auto g = ParameterGrouping::build (parameters (c.groups));
        EXPECT_TRUE (g->isGrouped);
        EXPECT_EQ (describe (*g), juce::String (c.expected)) << c.groups.joinIntoString (" ");
        EXPECT_EQ (g->hasSubGroups, c.hasSubGroups) << c.expected;
    }

    // Once there are groups, names that match nothing give an empty list, not the full one.
    const auto g = ParameterGrouping::build (parameters ({ "A/X", "B/" }));
    EXPECT_EQ (g->getParameters ("B", "X").size(), 1);
    EXPECT_TRUE (g->getParameters ("B", "Y").isEmpty()) << "a page without that sub-group";
    EXPECT_TRUE (g->getParameters ("C", "X").isEmpty());
}

TEST (ParameterGrouping, EachParameterIsKeptAsItsDescriptor)
{
    auto tree = parameters ({ "A/X", "/", "B/" });
    // The child is a handle to shared data, so these edits reach the tree; they have to come
    // before the build that reads them.
    auto gain = tree.getChild (2);
    gain.setProperty ("ID", "Gain", nullptr);
    gain.setProperty ("MinValue", -100.0, nullptr);
    gain.setProperty ("MaxValue", 0.0, nullptr);
    gain.setProperty ("Value", -6.0, nullptr);
    gain.setProperty ("TextToValueConverter", "Decibel", nullptr);

    const auto g = ParameterGrouping::build (tree);
    const auto onB = g->getParameters ("B", "X");
    // Stops here on an empty list, since the reference below needs an element, and that element
    // lives in onB.
    ASSERT_EQ (onB.size(), 1);

    const auto& d = onB.getReference (0);
    // The index is the position in the whole tree, not the place within the sub-group, where this
    // parameter comes first.
    EXPECT_EQ (d.index, 2);
    EXPECT_EQ (d.getId(), "Gain");
    EXPECT_TRUE (d.idValid);
    EXPECT_EQ (d.getPage(), "B");
    EXPECT_EQ (d.getSubGroup(), "") << "the sub-group named before stays in force without being this parameter's own";
    EXPECT_FLOAT_EQ (d.min, -100.0f);
    EXPECT_FLOAT_EQ (d.max, 0.0f);
    EXPECT_FLOAT_EQ (d.defaultValue, -6.0f);
    EXPECT_EQ (d.textConverterMode, 6);
}

} // namespace vantra
