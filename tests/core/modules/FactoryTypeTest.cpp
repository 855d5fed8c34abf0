// The factory base: allowed types, constrainers, and the menu's order and ids.

#include "ModuleTestHelpers.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace kobu::test
{

/** A factory of fixed entries that creates nothing. */
class ListFactory : public FactoryType
{
public:
    // Delegates to the vector constructor, so lists written in braces and lists built at run time
    // fill the types in one place.
    explicit ListFactory (std::initializer_list<ProcessorEntry> entries) : ListFactory (std::vector<ProcessorEntry> (entries)) {}

    // The base gets no owner, which is enough because createProcessor() does not use one.
    explicit ListFactory (const std::vector<ProcessorEntry>& entries) : FactoryType (nullptr)
    {
        for (auto& e : entries)
            types.add (e);
    }

    Processor* createProcessor (int, const juce::String&) override     { return nullptr; }
    const juce::Array<ProcessorEntry>& getTypeNames() const override    { return types; }

private:
    juce::Array<ProcessorEntry> types;
};

/** Refuses one type and counts its own destruction. */
class RefusingConstrainer : public FactoryType::Constrainer
{
public:
    RefusingConstrainer (juce::Identifier t, int* deletions = nullptr) : refused (t), counter (deletions) {}
    // Counting in the destructor lets a test see the moment at which a factory deletes its
    // constrainer.
    ~RefusingConstrainer() override                     { if (counter != nullptr) ++*counter; }

    bool allowType (const juce::Identifier& t) override { return t != refused; }
    juce::String getDescription() const override        { return "No " + refused.toString(); }

private:
    juce::Identifier refused;
    // Not owned. It may be null, which turns the counting off; otherwise the integer must outlive
    // this object.
    int* counter;
};

/** The (id, text) pairs of a menu's items, in menu order. */
static std::vector<std::pair<int, std::string>> itemsOf (const juce::PopupMenu& m)
{
    std::vector<std::pair<int, std::string>> items;

    // The iterator starts before the first item, so next() has to succeed before getItem() is
    // called.
    for (juce::PopupMenu::MenuItemIterator it (m); it.next();)
        items.emplace_back (it.getItem().itemID, it.getItem().text.toStdString());

    return items;
}

TEST (FactoryType, ConstrainerHidesATypeFromTheMenuAndTheCountButNotFromTheLookUp)
{
    ListFactory f ({ { "SimpleGain", "Simple Gain" }, { "Delay", "Delay" }, { "Chorus", "Chorus" } });
    f.setConstrainer (new RefusingConstrainer ("SimpleGain"));

    EXPECT_EQ (f.getNumProcessors(), 2);
    EXPECT_FALSE (f.allowType ("SimpleGain"));
    EXPECT_FALSE (f.allowType ("Unlisted"));
    // The look-up uses the full list, so its indices are not menu positions: "Delay" has index 1
    // there but position 0 among the allowed types.
    EXPECT_EQ (f.getProcessorTypeIndex ("SimpleGain"), 0);
    EXPECT_EQ (f.getProcessorTypeIndex ("Unlisted"), -1);

    juce::PopupMenu m;
    // The result is the next free id: 10 plus two allowed types gives 12.
    EXPECT_EQ (f.fillPopupMenu (m, 10), 12);
    // The ids are given before sorting. "Delay" at position 0 gets 10 and "Chorus" at position 1
    // gets 11, then the names put "Chorus" first.
    EXPECT_EQ (itemsOf (m), (std::vector<std::pair<int, std::string>> { { 11, "Chorus" }, { 10, "Delay" } }));

    // Item ids name positions in the allowed list.
    const auto allowed = f.getAllowedTypes();
    EXPECT_EQ (allowed[11 - 10].name, "Chorus");
}

TEST (FactoryType, MenuSortsNamesNaturallyAndKeepsIdsOfTheAllowedPositions)
{
    ListFactory f ({ { "o10", "Osc 10" }, { "o9", "Osc 9" }, { "b", "Bass" } });

    juce::PopupMenu m;
    EXPECT_EQ (f.fillPopupMenu (m, 1), 4);
    // A plain text comparison would put "Osc 10" before "Osc 9"; the natural order compares the
    // numbers 9 and 10.
    EXPECT_EQ (itemsOf (m), (std::vector<std::pair<int, std::string>> { { 3, "Bass" }, { 2, "Osc 9" }, { 1, "Osc 10" } }));
}

TEST (FactoryType, MenuCountsRunsOfBlanksAndControlCharactersAsOneBlank)
{
    struct Case { const char* what; std::vector<const char*> names; std::vector<int> expectedIds; };

    // Each expected id is a position in the names. The first case reads as "Osc B", "Osc A", "Osc
    // C", so sorting gives 1, 0, 2. The string literals are split after a hex escape because a
    // following "A" or "10" would otherwise be read as more hex digits.
    const Case cases[] = {
        { "a tab and a control character",     { "Osc\tB", "Osc\x01" "A", "Osc C" },          { 1, 0, 2 } },
        { "a run of control characters",       { "Osc\x1f\x02" "D", "Osc  C", "Osc\x7f" "B" }, { 2, 1, 0 } },
        { "numbers after a control character", { "Osc\x03" "10", "Osc 9", "Osc\x04" "1" },     { 2, 1, 0 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);

        std::vector<FactoryType::ProcessorEntry> entries;

        for (size_t i = 0; i < c.names.size(); ++i)
            entries.push_back ({ juce::Identifier ("t" + juce::String ((int) i)), c.names[i] });

        ListFactory f (entries);

        juce::PopupMenu m;
        // Starting at 0 makes each item id equal to the position of its name in the case.
        f.fillPopupMenu (m, 0);

        std::vector<int> ids;

        for (const auto& item : itemsOf (m))
            ids.push_back (item.first);

        EXPECT_EQ (ids, c.expectedIds);
    }
}

TEST (FactoryType, EmptyListAddsNothing)
{
    ListFactory f ({});
    juce::PopupMenu m;

    // No id is used up, so the first id comes back unchanged.
    EXPECT_EQ (f.fillPopupMenu (m, 7), 7);
    EXPECT_EQ (m.getNumItems(), 0);
    EXPECT_EQ (f.getNumProcessors(), 0);
}

TEST (FactoryType, ConstrainerOwnership)
{
    // Declared outside the inner block, so that it still exists when the factory's destructor
    // deletes the last constrainer.
    int deletions = 0;

    {
        ListFactory f ({ { "A", "A" } });
        auto* c = new RefusingConstrainer ("A", &deletions);

        f.setConstrainer (c, true);
        // Passing the owned constrainer again must neither delete it nor lift its refusal.
        f.setConstrainer (c, true);
        EXPECT_EQ (deletions, 0);
        EXPECT_FALSE (f.allowType ("A"));

        // Without ownership the owned one stays owned, but is no longer in force.
        RefusingConstrainer other ("B");
        f.setConstrainer (&other, false);
        // The constrainer now in force refuses only "B", so "A" is allowed although the owned
        // constrainer is still alive.
        EXPECT_TRUE (f.allowType ("A"));
        EXPECT_EQ (deletions, 0);

        // Taking ownership of a new constrainer deletes the one owned before, which raises the
        // count to 1.
        f.setConstrainer (new RefusingConstrainer ("A", &deletions), true);
        EXPECT_EQ (deletions, 1);
    }

    // The factory deleted its second owned constrainer on leaving the block. The borrowed one has
    // no counter and adds nothing.
    EXPECT_EQ (deletions, 2);
}

} // namespace kobu::test
