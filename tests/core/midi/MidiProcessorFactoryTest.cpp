// The MIDI processor factory: its type list, creation by index and its menu.

#include "core/midi/MidiProcessorFactoryType.h"
#include "core/modules/ModuleTestHelpers.h"
#include "ui/laf/ChainBarPathFactory.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace kobu::test
{

using MidiFactoryTest = ModuleTreeTest;

// The order is a contract, because createProcessor takes a position in this list and the menu ids
// count along it. A type inserted in the middle would shift all the types after it.
TEST (MidiProcessorFactory, ListsTwelveTypesInOrder)
{
    MidiProcessorFactoryType f (nullptr);

    const std::pair<const char*, const char*> expected[] =
    {
        { "ScriptProcessor", "Script Processor" },
        { "Transposer", "Transposer" },
        { "MidiPlayer", "MIDI Player" },
        { "ChokeGroupProcessor", "Choke Group Processor" },
        { "LegatoWithRetrigger", "Legato with Retrigger" },
        { "CCSwapper", "CC Swapper" },
        { "ReleaseTrigger", "Release Trigger" },
        { "CC2Note", "MIDI CC to Note Generator" },
        { "ChannelFilter", "MIDI Channel Filter" },
        { "ChannelSetter", "MIDI Channel Setter" },
        { "MidiMuter", "MidiMuter" },
        { "Arpeggiator", "Arpeggiator" }
    };

    const auto& types = f.getTypeNames();
    // Asserted rather than expected, because the loop reads entries 0 to 11 and must not run past
    // a shorter list.
    ASSERT_EQ (types.size(), 12);

    for (int i = 0; i < 12; ++i)
    {
        EXPECT_EQ (types[i].type.toString(), expected[i].first);
        EXPECT_EQ (types[i].name, expected[i].second);
        // The index stored in an entry stays at -1 and does not hold its position. The position
        // comes from getProcessorTypeIndex, which gives 3 for "ChokeGroupProcessor".
        EXPECT_EQ (types[i].index, -1);
        EXPECT_EQ (f.getProcessorTypeIndex (expected[i].first), i);
    }

    // This is the title of a sub-menu, not a type, so the lookup answers -1 as for an unknown
    // name.
    EXPECT_EQ (f.getProcessorTypeIndex ("Hardcoded Scripts"), -1);
    EXPECT_EQ (f.getNumProcessors(), 12);
}

TEST_F (MidiFactoryTest, EveryListedTypeIsCreatedAndOtherIndexesNothing)
{
    // Declared before the factory and the processors, so that it is destroyed after them; each
    // processor made below names it as its owner.
    TestSoundGenerator gen (&mc, "Synth");
    MidiProcessorFactoryType f (&gen);

    // These lie on both sides of the valid range 0 to 11. Since -1 is also what a failed type
    // lookup returns, passing that result straight on yields null.
    for (int index : { -1, 12, 100 })
        EXPECT_EQ (f.createProcessor (index, "P"), nullptr) << index;

    for (int index = 0; index < f.getNumProcessors(); ++index)
    {
        std::unique_ptr<Processor> p (f.createProcessor (index, "P"));
        ASSERT_NE (p, nullptr) << index;
        EXPECT_EQ (p->getType(), f.getTypeNames()[index].type) << index;
        EXPECT_EQ (dynamic_cast<MidiProcessor*> (p.get())->getOwnerSynth(), &gen) << index;
    }

    // This covers the refused indexes as well: returning null for -1, 12 and 100 must not write to
    // the console.
    EXPECT_TRUE (takeConsoleMessages (mc).empty());

    // Without an owner, nothing is created and nothing breaks.
    MidiProcessorFactoryType orphan (nullptr);
    // Indexes 0 and 4 are both valid with an owner, so the null result here comes from the missing
    // owner and not from the range.
    EXPECT_EQ (orphan.createProcessor (0, "P"), nullptr);
    EXPECT_EQ (orphan.createProcessor (4, "P"), nullptr);
}

TEST_F (MidiFactoryTest, EveryTypeButTheScriptProcessorShowsTheMidiSymbol)
{
    TestSoundGenerator gen (&mc, "Synth");
    MidiProcessorFactoryType f (&gen);

    const auto midi = ChainBarPathFactory().createPath ("midi").toString();
    // Without this check, two empty paths would compare equal as text and the test would pass with
    // no symbol at all.
    ASSERT_TRUE (midi.isNotEmpty());
    EXPECT_EQ (gen.getMidiChain().getIconPath().toString(), midi);

    for (int index = 0; index < f.getNumProcessors(); ++index)
    {
        std::unique_ptr<Processor> p (f.createProcessor (index, "P"));
        ASSERT_NE (p, nullptr) << index;

        // The script processor draws its own symbol, the braces of a script.
        if (p->getType() == juce::Identifier ("ScriptProcessor"))
            EXPECT_NE (p->getIconPath().toString(), midi);
        else
            EXPECT_EQ (p->getIconPath().toString(), midi) << p->getType().toString();

        auto* profiled = dynamic_cast<dummy::DummyProfiledProcessor*> (p.get());
        // Each type must also derive from the profiling base, and one that has just been created
        // reports a time of exactly zero.
        ASSERT_NE (profiled, nullptr) << index;
        EXPECT_EQ (profiled->getProfilingResult(), 0.0);
    }
}

TEST_F (MidiFactoryTest, RestoringUnknownTypesLeavesTheChainEmptyWithAMessage)
{
    TestSoundGenerator gen (&mc, "Synth");
    auto& chain = gen.getMidiChain();
    chain.setFactoryType (new MidiProcessorFactoryType (&gen));

    // The tree mirrors a stored chain: a processor node, its list of children, and in that list
    // one child whose type the factory does not know.
    juce::ValueTree node (ProcessorIds::Processor);
    juce::ValueTree children (ProcessorIds::ChildProcessors);
    juce::ValueTree script (ProcessorIds::Processor);
    script.setProperty (ProcessorIds::Type, "NoSuchProcessor", nullptr);
    script.setProperty (ProcessorIds::ID, "Interface", nullptr);
    children.addChild (script, -1, nullptr);
    node.addChild (children, -1, nullptr);

    chain.restoreFromValueTree (node);

    EXPECT_EQ (chain.getNumChildProcessors(), 0);
    const auto messages = takeConsoleMessages (mc);
    // Asserted, because back() on an empty list is undefined.
    ASSERT_FALSE (messages.empty());
    EXPECT_EQ (messages.back().second, "The Processor (NoSuchProcessor) Interfacecould not be generated. Skipping!");
}

/** Every item of a menu (sub-menus included) as (id, text). */
static void collectItems (const juce::PopupMenu& m, std::vector<std::pair<int, juce::String>>& items, juce::StringArray& subMenus)
{
    // The iterator does not enter sub-menus by default. Recursing by hand lets the title of each
    // sub-menu be recorded apart from the items inside it.
    for (juce::PopupMenu::MenuItemIterator it (m); it.next();)
    {
        auto& item = it.getItem();

        if (item.subMenu != nullptr)
        {
            subMenus.add (item.text);
            collectItems (*item.subMenu, items, subMenus);
        }
        else
        {
            items.emplace_back (item.itemID, item.text);
        }
    }
}

TEST (MidiProcessorFactory, MenuIdsCreateTheTypeTheirLabelNames)
{
    MidiProcessorFactoryType f (nullptr);
    juce::PopupMenu m;

    // Twelve types numbered from 1 take the ids 1 to 12, and the return value 13 is the next free
    // id.
    EXPECT_EQ (f.fillPopupMenu (m, 1), 13);

    std::vector<std::pair<int, juce::String>> items;
    juce::StringArray subMenus;
    collectItems (m, items, subMenus);

    EXPECT_EQ (subMenus, juce::StringArray ("Hardcoded Scripts"));
    ASSERT_EQ (items.size(), 12u);

    const std::pair<int, const char*> firstFour[] = { { 1, "Script Processor" }, { 2, "Transposer" }, { 3, "MIDI Player" }, { 4, "Choke Group Processor" } };

    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ (items[(size_t) i].first, firstFour[i].first);
        EXPECT_EQ (items[(size_t) i].second, firstFour[i].second);
    }

    // The menu was filled from 1 while the list counts from 0, so id 4 must carry the name of
    // entry 3.
    for (auto& [id, text] : items)
        EXPECT_EQ (f.getTypeNames()[id - 1].name, text) << id;
}

TEST (MidiProcessorFactory, MenuWithAConstrainerStillLabelsWhatItCreates)
{
    struct NoTransposer : public FactoryType::Constrainer
    {
        bool allowType (const juce::Identifier& t) override { return t != juce::Identifier ("Transposer") && t != juce::Identifier ("CCSwapper"); }
        juce::String getDescription() const override        { return "No transposer"; }
    };

    MidiProcessorFactoryType f (nullptr);
    f.setConstrainer (new NoTransposer());

    juce::PopupMenu m;
    const int next = f.fillPopupMenu (m, 100);
    // Two of the twelve types are refused, and the remaining ten take the ids 100 to 109 without
    // gaps.
    EXPECT_EQ (next, 110);

    std::vector<std::pair<int, juce::String>> items;
    juce::StringArray subMenus;
    collectItems (m, items, subMenus);

    ASSERT_EQ (items.size(), 10u);
    // With a constrainer, ids count along the allowed types and not the full list. Id 101 is the
    // MIDI Player, which is entry 1 here but entry 2 of getTypeNames().
    const auto allowed = f.getAllowedTypes();

    for (auto& [id, text] : items)
    {
        EXPECT_NE (text, "Transposer");
        EXPECT_NE (text, "CC Swapper");
        EXPECT_EQ (allowed[id - 100].name, text) << id;
    }
}

} // namespace kobu::test
