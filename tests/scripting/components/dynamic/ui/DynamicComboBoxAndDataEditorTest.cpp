// The combo boxes and complex-data editors of a dynamic container on a shown script interface:
// the lines of "items" as entries (blank lines none, "A::B" paths sub-menus with the custom
// pop-up) and the written ids, and an editor that shows the data object of a module by its
// "processorId" and "index".

#include "DynamicWidgetTestHelpers.h"

#include <clocale>
#include <string>

namespace kobu::test
{

TEST_F (DynamicWidgetTest, ComboBoxesShowTheLinesOfTheirItemsAndWriteTheSelectedId)
{
    show (R"({"type": "ComboBox", "id": "C", "items": "One\nTwo\nThree", "defaultValue": 2})");

    auto* c = waitForWidget<dyncomp::ComboBox> ("C");
    ASSERT_NE (c, nullptr);
    ASSERT_TRUE (runMessageLoopUntil ("the items", [&] { return c->getInnerComponent().getNumItems() == 3; }));
    ASSERT_TRUE (runMessageLoopUntil ("the value", [&] { return c->getInnerComponent().getSelectedId() == 2; }));
    EXPECT_EQ (c->getInnerComponent().getText(), "Two");

    c->getInnerComponent().setSelectedId (3, juce::sendNotificationSync);
    EXPECT_EQ ((int) values()["C"], 3);
}

// Blank lines name no item, so the ids count the lines that do; with the custom pop-up a path
// of "::" makes sub-menus. A box made for the node has its items at once, before any message.
TEST_F (DynamicWidgetTest, ComboBoxItemsSkipBlankLinesAndPathsBecomeSubMenus)
{
    struct Case
    {
        const char* name;
        const char* node;
        juce::StringArray topLevel;     // the menu's entries, a sub-menu as "name: items"
        const char* chosen;             // the item that the user picks
        int writtenId;
    };

    const Case cases[] = {
        { "blank lines", R"({"type": "ComboBox", "id": "C", "items": "A\n\n  \n\t\nB"})",
          { "A", "B" }, "B", 2 },
        { "sub-menus", R"({"type": "ComboBox", "id": "C", "items": "Sub::One\nSub::Two\nPlain", "useCustomPopup": true})",
          { "Sub: One, Two", "Plain" }, "Two", 2 },
        { "nested, with blanks", R"({"type": "ComboBox", "id": "C", "items": "\nA::B::x\n \nA::y\nz", "useCustomPopup": true})",
          { "A: y, B: x", "z" }, "x", 2 },
        { "paths without the custom pop-up", R"({"type": "ComboBox", "id": "C", "items": "Sub::One\nSub::Two"})",
          { "Sub::One", "Sub::Two" }, "Sub::Two", 2 },
    };

    // "name" or "name: entries, ..." for each entry of a menu.
    std::function<juce::String (const juce::PopupMenu&)> describe = [&describe] (const juce::PopupMenu& menu)
    {
        juce::StringArray entries;

        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        {
            const auto& item = it.getItem();
            entries.add (item.subMenu != nullptr ? item.text + ": " + describe (*item.subMenu) : item.text);
        }

        return entries.joinIntoString (", ");
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        show (c.node);

        auto* box = waitForWidget<dyncomp::ComboBox> ("C");
        ASSERT_NE (box, nullptr);

        {
            dyncomp::ComboBox fresh (box->getData(), box->getNode());
            EXPECT_EQ (describe (*fresh.getInnerComponent().getRootMenu()), c.topLevel.joinIntoString (", "))
                << "the items before any message";
        }

        auto& inner = box->getInnerComponent();
        EXPECT_EQ (describe (*inner.getRootMenu()), c.topLevel.joinIntoString (", "));

        int chosenId = 0;

        for (juce::PopupMenu::MenuItemIterator it (*inner.getRootMenu(), true); it.next();)
            if (it.getItem().text == c.chosen)
                chosenId = it.getItem().itemID;

        ASSERT_NE (chosenId, 0) << c.chosen;
        inner.setSelectedId (chosenId, juce::sendNotificationSync);
        EXPECT_EQ (values()["C"], juce::var (c.writtenId));
        EXPECT_EQ (inner.getText(), c.chosen);
    }
}

// New items keep the selected id: an id that the new lines still have stays selected, one
// beyond them selects nothing, and the box writes nothing either way. A box that selects
// nothing shows the id that its value holds once the new lines have it. Only spaces, tabs and
// line breaks make a line blank: a line of an em space names an item, also where the host's
// locale counts that space as white space (as a UTF-8 locale does).
TEST_F (DynamicWidgetTest, ComboBoxesKeepTheSelectedIdWhenTheirItemsChange)
{
    struct ScopedLocale
    {
        explicit ScopedLocale (const char* name) : before (std::setlocale (LC_CTYPE, nullptr)) { std::setlocale (LC_CTYPE, name); }
        ~ScopedLocale()     { std::setlocale (LC_CTYPE, before.c_str()); }
        std::string before;
    };

    const ScopedLocale utf8 ("C.UTF-8");

    show (R"({"type": "ComboBox", "id": "C", "items": "A\nB\nC"})");
    ASSERT_TRUE (run ("const var box = top.getComponent(\"C\");").wasOk());

    auto* c = waitForWidget<dyncomp::ComboBox> ("C");
    ASSERT_NE (c, nullptr);
    auto& inner = c->getInnerComponent();

    const auto emSpace = juce::String::fromUTF8 ("\xe2\x80\x83");

    struct Case { const char* name; int chosen; juce::String items; juce::StringArray entries; int shown; };

    const Case cases[] = {
        { "the id is still there",          2, "A\n\n  \t\nB\nZ", { "A", "B", "Z" },      2 },
        { "the id is beyond the new lines", 3, "A\n\nX",             { "A", "X" },           0 },
        { "the value's id comes back",      0, "A\nB\nC\nD",         { "A", "B", "C", "D" }, 3 },
        { "an em space is an item",         1, emSpace + "\nX",       { emSpace, "X" },       1 },
    };

    const auto entries = [&inner]
    {
        juce::StringArray texts;

        for (int i = 0; i < inner.getNumItems(); ++i)
            texts.add (inner.getItemText (i));

        return texts;
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);

        if (c.chosen != 0)
        {
            inner.setSelectedId (c.chosen, juce::sendNotificationSync);
            ASSERT_EQ (values()["C"], juce::var (c.chosen));
        }

        const auto before = values()["C"];
        ASSERT_TRUE (run ("box.set(\"items\", " + juce::JSON::toString (c.items) + ");").wasOk());
        ASSERT_TRUE (runMessageLoopUntil ("the new items", [&] { return entries() == c.entries; }));

        EXPECT_EQ (inner.getSelectedId(), c.shown);
        EXPECT_EQ (inner.getText(), c.shown > 0 ? c.entries[c.shown - 1] : juce::String());
        EXPECT_EQ (values()["C"], before) << "the box writes nothing";
    }
}

// A complex-data editor shows the data object that its "processorId" and "index" name: here the
// slider packs that the interface's script registered at its own module. A new index switches
// the editor to that object; one that names none leaves the editor on the last one it found.
TEST_F (DynamicWidgetTest, ComplexDataEditorsShowTheModulesDataObjectOfTheirIndex)
{
    build ("const var A = Content.addSliderPack(\"A\", 0, 0); A.registerAtParent(0);\n"
           "const var B = Content.addSliderPack(\"B\", 0, 0); B.registerAtParent(1);\n"
           "const var dc = Content.addDynamicContainer(\"dc\", 0, 0);\n"
           "dc.set(\"width\", 300); dc.set(\"height\", 200);\n"
           "const var top = dc.setData([{\"type\": \"SliderPack\", \"id\": \"Pack\", \"processorId\": \"" + script->getId() + "\",\n"
           "                             \"index\": 1, \"x\": 10, \"y\": 10, \"width\": 200, \"height\": 80},\n"
           "                            {\"type\": \"Table\", \"id\": \"Curve\", \"processorId\": \"\", \"x\": 10, \"y\": 100, \"width\": 200, \"height\": 80}]);\n"
           "const var pack = top.getComponent(\"Pack\");\n");
    deliverPropertyChanges();
    container = dynamic_cast<ScriptingApi::Content::ScriptDynamicContainer*> (component ("dc"));
    ASSERT_NE (container, nullptr);

    auto* editor = waitForWidget<dyncomp::ComplexDataEditor<SliderPack>> ("Pack");
    ASSERT_NE (editor, nullptr);

    const auto shows = [&] (int index)
    {
        return editor->getEditor().getComplexData() == static_cast<ComplexDataUIBase*> (script->getSliderPack (index));
    };

    ASSERT_NE (script->getSliderPack (0), script->getSliderPack (1));
    ASSERT_TRUE (runMessageLoopUntil ("the second slider pack", [&] { return shows (1); }));

    // The pack draws with the widget's look-and-feel through its own setter, not owning it.
    editor->sendLookAndFeelChange();
    EXPECT_EQ (editor->getEditor().getEditorLookAndFeel(), &editor->getLookAndFeel());
    EXPECT_EQ (editor->getEditor().getOwnedLookAndFeel(), nullptr);

    ASSERT_TRUE (run ("pack.set(\"index\", 0);").wasOk());
    ASSERT_TRUE (runMessageLoopUntil ("the first slider pack", [&] { return shows (0); }));

    // An index beyond the module's packs, then a module that does not exist: nothing changes.
    for (const auto* change : { "pack.set(\"index\", 5);", "pack.set(\"processorId\", \"Nowhere\");" })
    {
        ASSERT_TRUE (run (change).wasOk());
        runMessageLoopFor (50);
        EXPECT_TRUE (shows (0)) << change;
    }

    // The editor fills the widget, also after the widget's size changes.
    ASSERT_TRUE (run ("pack.set(\"width\", 150); pack.set(\"height\", 60);").wasOk());
    ASSERT_TRUE (runMessageLoopUntil ("the new size", [&] { return editor->getWidth() == 150 && editor->getHeight() == 60; }));
    EXPECT_EQ (editor->getEditor().getBounds(), editor->getLocalBounds());

    // A table without a module keeps its own table, which the user can edit.
    auto* table = waitForWidget<dyncomp::ComplexDataEditor<TableEditor>> ("Curve");
    ASSERT_NE (table, nullptr);
    auto* own = table->getEditor().getEditedTable();
    ASSERT_NE (own, nullptr);
    const auto before = own->getGraphPoints().size();
    own->addTablePoint (0.5f, 0.25f);
    EXPECT_EQ (own->getGraphPoints().size(), before + 1);
    EXPECT_EQ (table->getEditor().getEditedTable(), own);
}

} // namespace kobu::test
