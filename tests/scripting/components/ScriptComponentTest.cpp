// The component base: its 29 base properties with their indexes and defaults, the default
// rule of the property tree and its messages, the properties that do more than store a
// value, parents and children, links, the saved state, and the script methods of geometry,
// z level, focus, keys, styling and fading.

#include "ComponentTestHelpers.h"

#include "scripting/graphics/PathObject.h"

namespace kobu::test
{

// Slider and button share one table, so its rows hold only what both kinds have in common. A
// property whose default differs by kind cannot get a row here.
TEST_F (ContentTest, TheBasePropertiesHaveTheirIndexesAndDefaults)
{
    auto* s = make<ScriptSlider> ("Knob");
    auto* b = make<ScriptButton> ("Button");

    struct Case { int index; const char* id; juce::var expected; };

    // processorId has one space as its default, not an empty text. Both colours are 64-bit
    // numbers: 4294967295 is 0xFFFFFFFF, which a 32-bit int would turn into -1.
    const Case cases[] = {
        { 0,  "text",               "<name>" },
        { 1,  "visible",            true },
        { 2,  "enabled",            true },
        { 8,  "min",                0.0 },
        { 9,  "max",                1.0 },
        { 12, "bgColour",           (juce::int64) 0x55FFFFFF },
        { 15, "textColour",         (juce::int64) 4294967295 },
        { 16, "macroControl",       -1 },
        { 17, "saveInPreset",       true },
        { 18, "isPluginParameter",  false },
        { 23, "linkedTo",           "" },
        { 26, "parentComponent",    "" },
        { 27, "processorId",        " " },
        { 28, "parameterId",        "" },
    };

    for (auto* c : { static_cast<ScriptComponent*> (s), static_cast<ScriptComponent*> (b) })
    {
        for (const auto& tc : cases)
        {
            EXPECT_EQ (c->getIdFor (tc.index), juce::Identifier (tc.id)) << tc.index;

            // The default of "text" is the component's own name, so the marker in the table is
            // replaced by "Knob" or "Button" before the comparison.
            const auto expected = tc.expected.toString() == "<name>" ? juce::var (c->getName().toString()) : tc.expected;
            const auto v = c->getPropertyValueByIndex (tc.index);
            // juce::var compares across types: a bool true on the left equals the int 5. The
            // texts, "1" and "5", must agree as well, so a default of the wrong type is less
            // likely to slip through.
            EXPECT_TRUE (v == expected && v.toString() == expected.toString()) << tc.id << ": " << v.toString();
        }
    }

    // The default is read, not stored; through the script's "get" the same.
    runInit ("var colour = Content.getComponent(\"Knob\").get(\"textColour\");\n"
             "var blank = Content.getComponent(\"Button\").get(\"processorId\");\n"
             "var unknown = typeof Content.getComponent(\"Button\").get(\"noSuchProperty\");");
    EXPECT_EQ ((juce::int64) get ("colour"), (juce::int64) 4294967295);
    EXPECT_EQ (get ("blank").toString(), " ");
    // A name without a property gives void, which a script can tell from the empty text or the
    // single space that some properties have as their default.
    EXPECT_EQ (get ("unknown").toString(), "void");
}

TEST_F (ContentTest, GetReadsWhatTheTreeStoresUnderANameThatIsNoPropertyId)
{
    // "type" and "id" live in every component's tree without being property ids: scripts
    // read them to tell components apart.
    runInit ("const var Knob = Content.addKnob(\"Knob\", 0, 0);\n"
             "const var Button = Content.addButton(\"Button\", 0, 0);\n"
             "var knobType = Knob.get(\"type\");\n"
             "var buttonType = Button.get(\"type\");\n"
             "var buttonId = Button.get(\"id\");\n"
             "var missing = typeof Knob.get(\"noSuchProperty\");");

    EXPECT_EQ (get ("knobType").toString(), "ScriptSlider");
    EXPECT_EQ (get ("buttonType").toString(), "ScriptButton");
    EXPECT_EQ (get ("buttonId").toString(), "Button");
    // Neither the property ids nor the tree know this name, so the reading from the tree ends in
    // void and not in an empty text.
    EXPECT_EQ (get ("missing").toString(), "void");
}

TEST_F (ContentTest, EachPropertyReadsItsOwnDefaultEveryTime)
{
    // A property at its default is read from where its default was found the first time: a
    // wrong place would give another property's default, a stale one an old value.
    auto* s = make<ScriptSlider> ("Knob", 3, 4);
    auto* b = make<ScriptButton> ("Button");
    auto* box = make<ScriptComboBox> ("Box");
    auto* l = make<ScriptLabel> ("Label");

    // A slider's defaults come from its kind's table: its own name and place are its own.
    auto* s2 = make<ScriptSlider> ("Second", 50, 60);
    // Both sliders are of the same kind. If the defaults of the kind held a name or a place, the
    // second slider would read "Knob" at 3, 4 or the first one "Second" at 50, 60. The reads go
    // back and forth between the two for that reason.
    EXPECT_EQ (s2->getPropertyValueByIndex (ScriptComponent::text).toString(), "Second");
    EXPECT_EQ (s->getDefaultValue ("text").toString(), "Knob");
    EXPECT_EQ ((int) s2->getDefaultValue ("x"), 50);
    EXPECT_EQ ((int) s2->getDefaultValue ("y"), 60);
    EXPECT_EQ ((int) s->getDefaultValue ("x"), 3);
    EXPECT_EQ ((int) s->getDefaultValue ("y"), 4);

    for (auto* c : { static_cast<ScriptComponent*> (s), static_cast<ScriptComponent*> (s2), static_cast<ScriptComponent*> (b),
                     static_cast<ScriptComponent*> (box), static_cast<ScriptComponent*> (l) })
    {
        auto tree = c->getPropertyValueTree();

        // The first round finds where each default lives, the second reads from the remembered
        // place. Both must give the same as getDefaultValue.
        for (int round = 0; round < 2; ++round)
        {
            for (int i = c->getNumIds(); --i >= 0;)
            {
                const auto id = c->getIdFor (i);

                // A stored property answers with its stored value, which says nothing about the
                // default, so only absent ones are compared.
                if (tree.hasProperty (id))
                    continue;

                const auto v = c->getPropertyValueByIndex (i);
                const auto expected = c->getDefaultValue (id);
                EXPECT_TRUE (v == expected && v.toString() == expected.toString())
                    << c->getName().toString() << "." << id.toString() << " round " << round << ": " << v.toString();
            }
        }

        // A value stored and removed again gives the default back.
        const auto id = c->getIdFor (ScriptComponent::tooltip);
        // The last argument asks for no notification. The property was absent and "tip" is not its
        // default, so it is stored all the same.
        c->setPropertyValueByIndex (ScriptComponent::tooltip, "tip", 0);
        EXPECT_EQ (c->getPropertyValueByIndex (ScriptComponent::tooltip).toString(), "tip");
        // A juce::ValueTree is a handle to a shared node, so this removes the value from the
        // component's own tree without calling the component. The next read has to notice that the
        // property is gone and fall back to the default.
        tree.removeProperty (id, nullptr);
        EXPECT_EQ (c->getPropertyValueByIndex (ScriptComponent::tooltip), c->getDefaultValue (id));
    }
}

// A value equal to its default is taken out of the tree instead of being stored, and the number of
// messages depends on the notification flag and on whether the property was there. The position is
// the exception: it stays stored even at its default.
TEST_F (ContentTest, TheDefaultRuleKeepsTheTreeToWhatDiffers)
{
    auto* s = make<ScriptSlider> ("Knob", 3, 4);
    auto tree = s->getPropertyValueTree();
    ASSERT_TRUE (tree.isValid());

    struct Case
    {
        const char* what;
        int index;
        juce::var value;
        int notify;
        bool presentBefore;
        bool storedAfter;
        int expectedMessages;
    };

    // The rows run in order on one slider. Index 12 is the background colour with the default
    // 0x55FFFFFF. In the first row the removal sends one message and the notification a second
    // one, which makes 2; in the second row there is nothing to remove, which leaves 1. Writing
    // the position 3 over a stored 3 changes nothing and therefore sends nothing.
    const Case cases[] = {
        { "a default value with notification, present: removed and told twice", 12, (juce::int64) 0x55FFFFFF, 1, true,  false, 2 },
        { "a default value with notification, absent: told once",               12, (juce::int64) 0x55FFFFFF, 1, false, false, 1 },
        { "a default value without notification, absent: nothing",              12, (juce::int64) 0x55FFFFFF, 0, false, false, 0 },
        { "a new value without notification, absent: added and told",           11, "tip", 0, false, true, 1 },
        { "a new value without notification, present: replaced silently",       11, "other tip", 0, true, true, 0 },
        { "a new value with notification: told",                                 11, "third", 1, true, true, 1 },
        { "the position stays stored at its default",                             4, 3, 1, true, true, 0 },
    };

    for (const auto& c : cases)
    {
        const auto id = s->getIdFor (c.index);

        // The property is put into the state the row asks for by writing to the tree directly,
        // past the rule under test. The value 0x11111111 is not the default, so a removal
        // afterwards can be seen.
        if (c.presentBefore && ! tree.hasProperty (id))
            tree.setProperty (id, c.index == 12 ? juce::var ((juce::int64) 0x11111111) : juce::var ("before"), nullptr);
        else if (! c.presentBefore && c.index != 4)
            tree.removeProperty (id, nullptr);

        // The counter is made after the preparation, so that the messages of the preparation are
        // not counted.
        PropertyChangeCounter counter (tree);
        s->setPropertyValueByIndex (c.index, c.value, c.notify);

        EXPECT_EQ (tree.hasProperty (id), c.storedAfter) << c.what;
        EXPECT_EQ (counter.get (id.toString().toRawUTF8()), c.expectedMessages) << c.what;
        // The read gives the value that was set in both cases: from the tree if it was stored,
        // from the default if it was left out.
        EXPECT_EQ (s->getPropertyValueByIndex (c.index), c.value) << c.what;
    }
}

TEST_F (ContentTest, SetDuringOnInitStoresWithoutTellingTheListeners)
{
    runInit ("const var Knob = Content.addKnob(\"Knob\", 0, 0);\nKnob.set(\"text\", \"first\");");

    // A listener at the root of the content also hears the changes in the nodes below it, so a
    // change of the knob's text is counted here. The first compile has already stored "first",
    // which makes the second one a replacement and not an addition.
    PropertyChangeCounter counter (content().getPropertyTree());
    setCallback (Callback::onInit, "const var Knob = Content.addKnob(\"Knob\", 0, 0);\nKnob.set(\"text\", \"during\");");
    ASSERT_TRUE (compile().r.wasOk());
    EXPECT_EQ (component ("Knob")->getPropertyValue ("text").toString(), "during");
    EXPECT_EQ (counter.get ("text"), 0) << "an existing property is replaced silently while onInit runs";

    // With onInit over, set() tells the listeners again: one message for "after". The unknown name
    // is no script error, the run succeeds, but nothing is written to the tree.
    ASSERT_TRUE (run ("Knob.set(\"text\", \"after\");\nKnob.set(\"noSuchProperty\", 1);").wasOk());
    EXPECT_EQ (counter.get ("text"), 1);
    EXPECT_FALSE (component ("Knob")->getPropertyValueTree().hasProperty ("noSuchProperty"));
}

TEST_F (ContentTest, TheMacroControlChoiceNamesTheSlot)
{
    auto* s = make<ScriptSlider> ("Knob");

    struct Case { juce::var choice; int expectedIndex; };

    // The slot is the number in the text minus one, so "Macro 8" gives 7. -1 means no macro, while
    // -2 marks a text that is none of the choices: a number past 8, or a name in another case.
    const Case cases[] = {
        { "Macro 1",          0 },
        { "Macro 8",          7 },
        { "No MacroControl", -1 },
        { "Macro 9",         -2 },
        { "macro 2",         -2 },
    };

    for (const auto& c : cases)
    {
        s->setScriptObjectPropertyWithChangeMessage ("macroControl", c.choice);
        EXPECT_EQ (s->getConnectedMacroIndex(), c.expectedIndex) << c.choice.toString();
    }

    runInit ("Content.getComponent(\"Knob\").addToMacroControl(5);");
    // addToMacroControl takes the slot itself and does not write the property, so the two may
    // differ: the slot is 5 while the property still holds the last text of the loop above.
    EXPECT_EQ (s->getConnectedMacroIndex(), 5);
    EXPECT_EQ (s->getPropertyValue ("macroControl").toString(), "macro 2") << "the property keeps its text";
}

TEST_F (ContentTest, TheColourAndPositionMethodsWriteTheTree)
{
    // The position is set once in onInit so that x, y, width and height already have these values.
    // The rows below can then expect no message from the same position and exactly one from a new
    // y.
    runInit ("const var Knob = Content.addKnob(\"Knob\", 10, 20);\nKnob.setPosition(10, 20, 128, 48);");
    auto tree = component ("Knob")->getPropertyValueTree();

    struct Case { const char* call; const char* property; juce::var expected; int expectedMessages; };

    // A colour is kept as a signed 32-bit number: 0xFF000000 is 4278190080, and minus 4294967296
    // that is -16777216. 0x11223344 is small enough to stay as it is. The colour slots run from 0
    // to 3; slot 4 does not exist, so the call succeeds, sends nothing, and itemColour2 still
    // reads its default.
    const Case cases[] = {
        { "Knob.setColour(0, 0xFF000000);",       "bgColour",    (juce::int64) -16777216, 1 },
        { "Knob.setColour(3, 0x11223344);",       "textColour",  (juce::int64) 0x11223344, 1 },
        { "Knob.setColour(4, 0x11223344);",       "itemColour2", (juce::int64) 0xFB111111, 0 },
        { "Knob.setPosition(10, 20, 128, 48);",   "width",       128, 0 },
        { "Knob.setPosition(10, 25, 128, 48);",   "y",           25, 1 },
        { "Knob.setTooltip(\"tip\");",            "tooltip",     "tip", 1 },
    };

    for (const auto& c : cases)
    {
        PropertyChangeCounter counter (tree);
        ASSERT_TRUE (run (c.call).wasOk()) << c.call;
        EXPECT_EQ (component ("Knob")->getPropertyValue (c.property), c.expected) << c.call;

        // The messages of all properties are added up, so a call that also touches a property
        // other than the one in its row fails too.
        int total = 0;

        for (auto& [id, n] : counter.counts)
            total += n;

        EXPECT_EQ (total, c.expectedMessages) << c.call;
    }
}

TEST_F (ContentTest, GeometryIsReadThroughTheParentChain)
{
    // Outer holds Middle and Middle holds Inner. The last change of parent asks Outer to go into
    // Inner, its own grandchild. That has to be refused, or a walk up the parents would go round
    // in a circle without an end.
    runInit ("const var Outer = Content.addKnob(\"Outer\", 5, 1);\n"
             "const var Middle = Content.addKnob(\"Middle\", 100, 2);\n"
             "const var Inner = Content.addButton(\"Inner\", 20, 3);\n"
             "Middle.set(\"parentComponent\", \"Outer\");\n"
             "Inner.set(\"parentComponent\", \"Middle\");\n"
             "Inner.setPosition(20, 3, 15, 100);\n"
             "Outer.set(\"parentComponent\", \"Inner\");\n"
             "var innerX = Inner.getGlobalPositionX();\nvar innerY = Inner.getGlobalPositionY();\n"
             "var outerX = Outer.getGlobalPositionX();\n"
             "var bounds = Inner.getLocalBounds(10);\nvar wide = Middle.getLocalBounds(4);\n"
             "var children = Outer.getChildComponents();\nvar none = Inner.getChildComponents();");

    // The positions add up along the chain: 5 + 100 + 20 = 125 across and 1 + 2 + 3 = 6 down.
    EXPECT_EQ ((int) get ("innerX"), 125);
    EXPECT_EQ ((int) get ("innerY"), 6);
    EXPECT_EQ ((int) get ("outerX"), 5);
    // The margin comes off both sides. Inner is 15 by 100: 15 - 20 is below zero and stops at 0,
    // and 100 - 20 leaves 80. Middle is 128 by 48 and has 120 by 40 left with a margin of 4.
    EXPECT_EQ (juce::JSON::toString (get ("bounds"), true), "[10.0, 10.0, 0.0, 80.0]");
    EXPECT_EQ (juce::JSON::toString (get ("wide"), true), "[4.0, 4.0, 120.0, 40.0]");
    // getChildComponents gives the components at every depth below, Middle as well as Inner inside
    // it. A component without children gives an empty array and not void.
    EXPECT_EQ ((int) get ("children.length"), 2);
    EXPECT_EQ (get ("children[0].getId()").toString(), "Middle");
    EXPECT_EQ ((int) get ("none.length"), 0);

    // A component never moves below its own child.
    EXPECT_EQ (component ("Outer")->getPropertyValue ("parentComponent").toString(), "");
    // Two ValueTrees are equal when they are the same node, so this checks the real place of Outer
    // in the tree and not only the property read above.
    EXPECT_EQ (component ("Outer")->getPropertyValueTree().getParent(), content().getPropertyTree());
    EXPECT_EQ (component ("Inner")->getParentComponentFromTree(), component ("Middle"));
}

TEST_F (ContentTest, SettingTheParentAComponentHasMovesItToTheEndOfThatParent)
{
    // The order changes step by step: with A and then B moved, P holds "A B". Setting A's parent
    // to P again, although it is P already, takes A out and appends it, which gives "B A". The
    // empty name does the same to P at the top level, where "P C" becomes "C P".
    runInit ("const var P = Content.addPanel(\"P\", 0, 0);\n"
             "const var A = Content.addKnob(\"A\", 0, 0);\n"
             "const var B = Content.addKnob(\"B\", 0, 0);\n"
             "const var C = Content.addKnob(\"C\", 0, 0);\n"
             "A.set(\"parentComponent\", \"P\");\n"
             "B.set(\"parentComponent\", \"P\");\n"
             "A.set(\"parentComponent\", \"P\");\n"
             "P.set(\"parentComponent\", \"\");\n");

    // Lists the direct children of a node only, in the order of the tree, so that P and the
    // content can be checked apart.
    const auto childIds = [] (const juce::ValueTree& tree)
    {
        juce::StringArray ids;

        for (const auto& child : tree)
            ids.add (child["id"].toString());

        return ids.joinIntoString (" ");
    };

    EXPECT_EQ (childIds (component ("P")->getPropertyValueTree()), "B A");
    EXPECT_EQ (childIds (content().getPropertyTree()), "C P") << "an empty name moves the component to the end of the content";

    // The interface made again from its description follows the moved order.
    content().rebuildComponentsFromPropertyTree();
    // The components are made depth first: P comes before its children, and these keep the order
    // they have inside P.
    EXPECT_EQ (componentNames(), "C P B A");
    ASSERT_TRUE (run ("var children = Content.getComponent(\"P\").getChildComponents();").wasOk());
    EXPECT_EQ (get ("children[0].getId()").toString() + " " + get ("children[1].getId()").toString(), "B A");
}

TEST_F (ContentTest, ALinkCopiesTheSourcesRangeAndValueAndHidesTheLinkProperties)
{
    auto* b = make<ScriptSlider> ("B");
    // The source gets a range other than the defaults 0 and 1, so that the numbers read from the
    // follower can only come from the link.
    b->setRange (2.0, 8.0, 1.0);
    b->setValue (5.0);

    auto* a = make<ScriptButton> ("A");
    // Taken before the link and compared again after it. A button hides "min" and "max" on its
    // own, so removing the link must bring back only what the link had hidden.
    const auto visibleBefore = a->getAllPropertyNames();

    a->setScriptObjectPropertyWithChangeMessage ("linkedTo", "B");

    EXPECT_EQ (a->getLinkedSource(), b);
    EXPECT_DOUBLE_EQ ((double) a->getPropertyValue ("min"), 2.0);
    EXPECT_DOUBLE_EQ ((double) a->getPropertyValue ("max"), 8.0);
    // saveInPreset is true by default, so it is the link that switches it off for the follower.
    EXPECT_FALSE ((bool) a->getPropertyValue ("saveInPreset"));
    EXPECT_DOUBLE_EQ ((double) a->getValue(), 5.0);

    for (auto* id : { "min", "max", "saveInPreset", "macroControl", "isPluginParameter", "pluginParameterName",
                      "isMetaParameter", "processorId", "parameterId" })
        EXPECT_FALSE (a->getAllPropertyNames().contains (id)) << id;

    b->setValue (6.0);
    EXPECT_DOUBLE_EQ ((double) a->getValue(), 6.0) << "the follower follows";

    // Unlinked, the properties show again, except those the kind hides itself.
    a->setScriptObjectPropertyWithChangeMessage ("linkedTo", "");
    EXPECT_EQ (a->getLinkedSource(), nullptr);
    EXPECT_EQ (a->getAllPropertyNames(), visibleBefore);

    // Without the link the source no longer passes its value on: the follower keeps 6.0, the last
    // value it got while it was linked.
    b->setValue (7.0);
    EXPECT_DOUBLE_EQ ((double) a->getValue(), 6.0);
}

TEST_F (ContentTest, ALinkThatWouldLeadBackIsRefused)
{
    auto* a = make<ScriptSlider> ("A");
    auto* b = make<ScriptSlider> ("B");

    struct Case { ScriptComponent* follower; const char* source; ScriptComponent* expected; };

    // The order of the rows matters: the second one links A to B, and only because of that the
    // third one, B to A, would close a circle. A name that no component has gives no source
    // either.
    const Case cases[] = {
        { a, "A", nullptr },         // itself
        { a, "B", b },
        { b, "A", nullptr },         // B's source would follow B
        { b, "Nobody", nullptr },
    };

    for (const auto& c : cases)
    {
        c.follower->setScriptObjectPropertyWithChangeMessage ("linkedTo", c.source);
        EXPECT_EQ (c.follower->getLinkedSource(), c.expected) << c.follower->getName().toString() << " -> " << c.source;
        EXPECT_EQ (c.follower->getPropertyValue ("linkedTo").toString(), c.source) << "the name is stored all the same";
    }

    // The link from A to B made in the second row is still there after the refused ones, so a
    // value set on B arrives at A.
    b->setValue (0.5);
    EXPECT_DOUBLE_EQ ((double) a->getValue(), 0.5);
}

TEST_F (ContentTest, StoredValuesComeBackThroughAFloat)
{
    struct Case { juce::var stored; bool keepStrings; juce::var expected; };

    // A text that starts with JSON is parsed, whatever keepStrings says, and gives void if the
    // rest is no valid JSON: "JSONJSON1" leaves "JSON1", which cannot be parsed. Numbers go
    // through a float, so 0.1 comes back as 0.10000000149011612, and 1e-40, below the smallest
    // normal float of about 1.18e-38, becomes 0. Another text turns into a number unless
    // keepStrings is set.
    const Case cases[] = {
        { "JSON[1, 2]",  false, juce::JSON::parse ("[1, 2]") },
        { "JSON{\"a\": 3}", false, juce::JSON::parse ("{\"a\": 3}") },
        { "JSON[1, 2",   false, juce::var() },
        { 0.1,           false, 0.10000000149011612 },
        { 1e-40,         false, 0.0 },
        { "12",          false, 12.0 },
        { "12",          true,  "12" },
        { "JSONJSON1",   true,  juce::var() },
    };

    for (const auto& c : cases)
    {
        const auto v = ScriptComponent::restoreValueFromState (c.stored, c.keepStrings);
        // The values are compared as JSON text, because two juce::var objects are equal only if
        // they are the same object, which a parsed one never is.
        EXPECT_EQ (juce::JSON::toString (v, true), juce::JSON::toString (c.expected, true)) << c.stored.toString();
        EXPECT_EQ (v.isString(), c.expected.isString()) << c.stored.toString();

        if (c.expected.isDouble())
        {
            // Compared exactly and as doubles, so that the rounding to a float is checked to the
            // last digit.
            EXPECT_EQ ((double) v, (double) c.expected) << c.stored.toString();
        }
    }
}

TEST_F (ContentTest, TheSavedStateIsAControlTree)
{
    auto* s = make<ScriptSlider> ("Knob");

    struct Case { juce::var value; juce::var stored; };

    // Numbers are stored as they are, arrays and objects as text behind the prefix JSON. 0.25 is
    // exact in a float and survives the way back unchanged; 0.1 would not.
    const Case cases[] = {
        { 0.25,                                   0.25 },
        { juce::JSON::parse ("[1, 2.5, \"x\"]"),  "JSON[1, 2.5, \"x\"]" },
        { juce::JSON::parse ("{\"a\": [1]}"),     "JSON{\"a\": [1]}" },
    };

    for (const auto& c : cases)
    {
        s->setValue (c.value);
        const auto tree = s->exportAsValueTree();

        EXPECT_TRUE (tree.hasType ("Control"));
        EXPECT_EQ (tree["type"].toString(), "ScriptSlider");
        EXPECT_EQ (tree["id"].toString(), "Knob");
        EXPECT_EQ (tree["value"].toString(), c.stored.toString());

        // The value is overwritten first, so that the comparison below can only succeed through
        // the restored state.
        s->setValue (0);
        s->restoreFromValueTree (tree);
        EXPECT_EQ (juce::JSON::toString (s->getValue(), true), juce::JSON::toString (c.value, true));
    }
}

TEST_F (ContentTest, ABufferInAValueIsStoredAsItsNumbersAndComesBack)
{
    runInit ("const var P = Content.addPanel(\"P\", 0, 0);\n"
             "const var Q = Content.addPanel(\"Q\", 0, 0);\n"
             "P.set(\"saveInPreset\", true);\n"
             "Q.set(\"saveInPreset\", true);\n");

    // One buffer sits inside an object and the other is the whole value, so both the nested and
    // the direct case are stored. The three samples are exact in a float, which keeps the texts
    // below free of rounding.
    ASSERT_TRUE (run ("const var b = Buffer.create(3);\n"
                      "b[0] = 0.5; b[1] = 0.25; b[2] = -1.0;\n"
                      "P.setValue({\"steps\": b, \"name\": \"x\"});\n"
                      "Q.setValue(b);\n").wasOk());

    const auto saved = content().exportAsValueTree();

    for (auto* name : { "P", "Q" })
        component (name)->setValue (0);

    // Both panels hold 0 at this point. What they have afterwards is read from the saved tree as a
    // list of numbers.
    content().restoreFromValueTree (saved);

    EXPECT_EQ (juce::JSON::toString (component ("P")->getValue(), true), juce::String ("{\"steps\": [0.5, 0.25, -1.0], \"name\": \"x\"}"))
        << saved.toXmlString();
    EXPECT_EQ (juce::JSON::toString (component ("Q")->getValue(), true), juce::String ("[0.5, 0.25, -1.0]")) << saved.toXmlString();
}

TEST_F (ContentTest, DeactivatedPropertiesAreHiddenFromNamesButNotFromGetAndSet)
{
    auto* b = make<ScriptButton> ("Button");
    auto* s = make<ScriptSlider> ("Knob");

    // The index lookup leaves out what the kind has deactivated and answers -1, although a button
    // does have "max" at index 9.
    EXPECT_EQ (b->getPropertyIndexForName ("max"), -1);
    EXPECT_EQ (b->getPropertyIndexForName ("min"), -1);
    // The base properties take the indexes 0 to 28 and those of the kind follow from 29 on, so
    // radioGroup is the fifth property of a button's own. Inserting one before it would move this
    // number.
    EXPECT_EQ (b->getPropertyIndexForName ("radioGroup"), 33);
    EXPECT_EQ (b->getPropertyIndexForName ("isPluginParameter"), 18) << "a button can be a host parameter";
    EXPECT_EQ (s->getPropertyIndexForName ("isPluginParameter"), 18) << "a slider can be a host parameter";
    EXPECT_FALSE (b->getAllPropertyNames().contains ("max"));

    // Hidden does not mean blocked: "max" is missing from the names but is still written and read
    // by set() and get(). The subscript reaches radioGroup, and the button itself sees the new
    // group.
    runInit ("const var Button = Content.addButton(\"Button\", 0, 0);\nButton.set(\"max\", 3);\n"
             "var reached = Button.get(\"max\");\nButton[\"radioGroup\"] = 4;\nvar group = Button[\"radioGroup\"];");
    EXPECT_EQ ((int) get ("reached"), 3);
    EXPECT_EQ ((int) get ("group"), 4);
    EXPECT_EQ (button ("Button")->getRadioGroup(), 4);
}

//==============================================================================
TEST_F (ContentTest, TheZLevelAndTheFocusReachTheListeners)
{
    // Keeps the levels in the order they arrive and counts the two focus requests, so that both
    // the number and the order of the calls can be checked.
    struct Listener : public ScriptComponent::ZLevelListener
    {
        void zLevelChanged (ZLevel l) override      { levels.add ((int) l); }
        void loseFocusRequested() override            { ++lost; }
        void wantsToGrabFocus() override            { ++grabbed; }

        juce::Array<int> levels;
        int lost = 0, grabbed = 0;
    };

    Listener first, second;
    auto* s = make<ScriptSlider> ("Knob");
    s->addZLevelListener (&first);
    s->addZLevelListener (&second);

    struct Step { const char* level; int expectedLevel; int expectedCalls; };

    // The expected calls add up over the steps. The second "Front" changes nothing and tells
    // nobody. A name in another case is no known level: it gives -1, and since that differs from 2
    // the listeners are told.
    const Step steps[] = {
        { "Front",       2,  1 },
        { "Front",       2,  1 },
        { "front",      -1,  2 },
        { "AlwaysOnTop", 3,  3 },
        { "Back",        0,  4 },
    };

    for (const auto& st : steps)
    {
        s->setZLevel (st.level);
        EXPECT_EQ (s->getZLevel(), st.expectedLevel) << st.level;
        EXPECT_EQ (first.levels.size(), st.expectedCalls) << st.level;
        EXPECT_EQ (second.levels, first.levels) << st.level;
    }

    EXPECT_EQ (first.levels, juce::Array<int> ({ 2, -1, 3, 0 }));

    // The two requests differ in whom they reach: grabbing goes to one listener, because only one
    // can have the focus, while losing it goes to both.
    s->grabFocus();
    s->loseFocus();
    EXPECT_EQ (first.grabbed + second.grabbed, 1);
    EXPECT_EQ (first.grabbed, 1) << "only the first listener takes the focus";
    EXPECT_EQ (first.lost + second.lost, 2);

    // The listeners live on this function's stack and are taken off before they go out of scope.
    s->removeZLevelListener (&first);
    s->removeZLevelListener (&second);
}

TEST_F (ContentTest, TheConsumedKeysSetTheirModeAndList)
{
    auto* s = make<ScriptSlider> ("Knob");

    struct Case { juce::var keys; int expectedMode; int expectedKeys; };

    // The mode is 1 for all keys, 2 for all keys without exclusive use and 0 for a list. The rows
    // build on each other: an invalid key empties the list but leaves the mode alone, so the same
    // description gives 0 after "escape" and 1 after "all". The empty text in the array is
    // skipped, which leaves two keys.
    const Case cases[] = {
        { "all",                                                        1, 0 },
        { "all_nonexclusive",                                           2, 0 },
        { juce::JSON::parse ("[\"F1\", \"ctrl + S\", \"\"]"),            0, 2 },
        { juce::JSON::parse ("[]"),                                     0, 0 },
        { "escape",                                                     0, 1 },
        { juce::JSON::parse ("{ \"keyCode\": 0 }"),                     0, 0 },
        { "all",                                                        1, 0 },
        { juce::JSON::parse ("{ \"keyCode\": 0 }"),                     1, 0 },
        { juce::JSON::parse ("{ \"keyCode\": 65, \"cmd\": true }"),    0, 1 },
    };

    EXPECT_EQ (s->getConsumedKeyMode(), 1) << "a new component consumes all keys";
    EXPECT_FALSE (s->areConsumedKeyPressesDefined());

    for (const auto& c : cases)
    {
        s->setConsumedKeyPresses (c.keys);
        EXPECT_EQ (s->getConsumedKeyMode(), c.expectedMode) << juce::JSON::toString (c.keys, true);
        EXPECT_EQ (s->getConsumedKeyPresses().size(), c.expectedKeys) << juce::JSON::toString (c.keys, true);
    }

    // The question was false before the first call. It tells a component that was given its keys
    // from one that merely starts out with mode 1.
    EXPECT_TRUE (s->areConsumedKeyPressesDefined());
    EXPECT_TRUE (s->getConsumedKeyPresses()[0].matches ({ 65, ScriptKeyPress::ctrlModifier, 0 }))
        << "cmd names the command key, which is the control key on this platform";
}

TEST_F (ContentTest, KeyDescriptionsReadAsTheToolkitReadsThem)
{
    struct Case { juce::var description; int keyCode; int modifiers; juce::juce_wchar character; const char* error; };

    // Letters become upper case, so "a" gives 'A'. F12 lies 11 codes after F1, and the digits
    // behind # are hexadecimal: #41 is 65. A description may fail and still fill in a part: the
    // one with the key code 0 reports its error but keeps the alt modifier. A plain number is no
    // description at all.
    const Case cases[] = {
        { "ctrl + S",           'S',                          ScriptKeyPress::ctrlModifier, 0, "" },
        { "shift + alt + a",    'A',                          ScriptKeyPress::shiftModifier | ScriptKeyPress::altModifier, 0, "" },
        { "cursor left",        ScriptKeyPress::leftKey,      0, 0, "" },
        { "page up",            ScriptKeyPress::pageUpKey,    0, 0, "" },
        { "F12",                ScriptKeyPress::F1Key + 11,   0, 0, "" },
        { "numpad 7",           ScriptKeyPress::numberPad0 + 7, 0, 0, "" },
        { "#41",                0x41,                         0, 0, "" },
        { "",                   0,                            0, 0, "not a valid key press" },
        { juce::JSON::parse ("{ \"keyCode\": 66, \"shift\": true, \"character\": \"b\" }"), 66, ScriptKeyPress::shiftModifier, 'b', "" },
        { juce::JSON::parse ("{ \"keyCode\": 0, \"alt\": true }"), 0, ScriptKeyPress::altModifier, 0, "not a valid key code" },
        { 42,                   0,                            0, 0, "invalid keypress information, use a JSON or a string" },
    };

    for (const auto& c : cases)
    {
        juce::String error;
        const auto k = ScriptKeyPress::fromVar (c.description, &error);
        EXPECT_EQ (k.keyCode, c.keyCode) << c.description.toString();
        EXPECT_EQ (k.modifiers, c.modifiers) << c.description.toString();
        EXPECT_EQ (k.textCharacter, c.character) << c.description.toString();
        EXPECT_EQ (error, juce::String (c.error)) << c.description.toString();
    }

    // Equal keys: the same modifiers, a character on one side only, a letter in either case.
    EXPECT_TRUE (ScriptKeyPress ('a', 2, 'a').matches ({ 'A', 2, 0 }));
    EXPECT_FALSE (ScriptKeyPress ('a', 2, 'a').matches ({ 'A', 1, 0 }));
    // Here both sides have a character and these differ, so the same key code and modifiers are
    // not enough. If one side has none, the character is left out of the comparison.
    EXPECT_FALSE (ScriptKeyPress ('a', 2, 'a').matches ({ 'a', 2, 'b' }));
    EXPECT_FALSE (ScriptKeyPress (ScriptKeyPress::leftKey, 0, 0).matches ({ ScriptKeyPress::rightKey, 0, 0 }));
}

TEST_F (ContentTest, AKeyPressCallbackIsHeldWeaklyWithTheComponentAsThis)
{
    runInit ("const var Knob = Content.addKnob(\"Knob\", 0, 0);\nKnob.setKeyPressCallback(function(event) { });");

    auto* knob = component ("Knob");
    ASSERT_NE (knob, nullptr);
    auto& holder = knob->getKeyboardCallback();
    EXPECT_TRUE (holder.isValid()) << "kept even before the consumed keys are set";
    EXPECT_EQ (holder.getNumExpectedArguments(), 1);
    // No script variable holds this function. With nothing but a weak reference it could be gone
    // before the first key is pressed.
    EXPECT_TRUE (holder.holdsStrongReference()) << "an anonymous function stays alive";
}

TEST_F (ContentTest, StyleSheetsTakeClassesVariablesAndPseudoStates)
{
    runInit ("const var Knob = Content.addKnob(\"Knob\", 0, 0);\n"
             "const var Panel = Content.addPanel(\"Panel\", 0, 0);\n"
             "Content.addKnob(\"Inner\", 0, 0).set(\"parentComponent\", \"Panel\");");
    auto* s = component ("Knob");

    struct Case { const char* call; const char* property; juce::var expected; };

    // The type class always comes first, and an empty class leaves it with its trailing space. A
    // colour is written as eight digits with alpha in front, so 255 becomes #000000FF, a blue
    // without any opacity. 0.5 is cut to the whole number 0. In these rows the "px" number and the
    // "path" text are stored as they were given.
    const Case cases[] = {
        { "Knob.setStyleSheetClass(\"big red\");",                      "class",  ".scriptslider big red" },
        { "Knob.setStyleSheetClass(\"\");",                             "class",  ".scriptslider " },
        { "Knob.setStyleSheetProperty(\"fill\", 0xFF00FF00, \"color\");", "fill",   "#FF00FF00" },
        { "Knob.setStyleSheetProperty(\"dark\", 255, \"color\");",      "dark",   "#000000FF" },
        { "Knob.setStyleSheetProperty(\"fraction\", 0.5, \"color\");",  "fraction", "#00000000" },
        { "Knob.setStyleSheetProperty(\"gap\", 12, \"px\");",           "gap",    12 },
        { "Knob.setStyleSheetProperty(\"shape\", \"text\", \"path\");", "shape",  "text" },
    };

    for (const auto& c : cases)
    {
        ASSERT_TRUE (run (c.call).wasOk()) << c.call;
        ASSERT_TRUE (s->getStyleSheetProperties().hasType ("ComponentStyleSheetProperties")) << c.call;
        EXPECT_EQ (s->getStyleSheetProperties()[c.property], c.expected) << c.call;
    }

    // A path object becomes the Base64 text of its stream, the form the style sheets read.
    ASSERT_TRUE (run ("const var shape = Content.createPath();\n"
                      "shape.startNewSubPath(0, 0);\n"
                      "shape.lineTo(10, 5);\n"
                      "Knob.setStyleSheetProperty(\"outline\", shape, \"path\");").wasOk());
    auto* shape = dynamic_cast<ScriptingObjects::PathObject*> (get ("shape").getObject());
    ASSERT_NE (shape, nullptr);
    EXPECT_EQ (s->getStyleSheetProperties()["outline"], juce::var (shape->toBase64()));

    // A look-and-feel with a style sheet gives the component its type class; one without
    // leaves the class alone. The components inside get the object too.
    ASSERT_TRUE (run ("const var plain = Content.createLocalLookAndFeel();\n"
                      "const var css = Content.createLocalLookAndFeel();\n"
                      "css.setInlineStyleSheet(\"button { color: red; }\");\n"
                      "Panel.setStyleSheetClass(\"own\");\n"
                      "Panel.setLocalLookAndFeel(plain);").wasOk());
    // "plain" has no style sheet, so the class that the script gave to the panel stays.
    EXPECT_EQ (component ("Panel")->getStyleSheetProperties()["class"], juce::var (".scriptpanel own"));
    ASSERT_TRUE (run ("Panel.setLocalLookAndFeel(css);").wasOk());
    // "css" has one, and setting it writes the type class anew, which drops "own". A script that
    // wants both has to set its class after the look-and-feel.
    EXPECT_EQ (component ("Panel")->getStyleSheetProperties()["class"], juce::var (".scriptpanel "));
    EXPECT_EQ (component ("Inner")->getLocalLookAndFeel(), get ("css"));

    struct State { const char* text; int expected; };

    // Each state is one bit and the bits add up: the hover state is 8, and with the focus state's
    // 32 that makes 40. The text is searched for the names, so ":hovering" counts as hover, and
    // spaces between the states make no difference. A call replaces the earlier states, which is
    // why the empty text gives 0.
    const State states[] = {
        { ":hover :focus", 40 },
        { "",              0 },
        { ":hovering",     8 },
        { ":checked:disabled:first-child", 256 + 64 + 1 },
    };

    for (const auto& st : states)
    {
        s->setStyleSheetPseudoState (st.text);
        EXPECT_EQ (s->getStyleSheetPseudoState(), st.expected) << st.text;
    }
}

TEST_F (ContentTest, AFadeIsSentOnlyWhenTheVisibilityChanges)
{
    runInit ("const var Knob = Content.addKnob(\"Knob\", 0, 0);");
    auto* s = component ("Knob");

    struct Owner
    {
        juce::StringArray fades;
        JUCE_DECLARE_WEAK_REFERENCEABLE (Owner)
    } owner;

    // The callback gets the owner as an argument and captures nothing, so it holds no pointer of
    // its own to the local object.
    s->getFadeBroadcaster().addListener (owner, [] (Owner& o, bool shouldBeVisible, int ms)
    {
        o.fades.add (juce::String (shouldBeVisible ? "in" : "out") + juce::String (ms));
    }, false);

    // The knob is visible at first, so the first call changes nothing and sends nothing. The
    // second hides it, the third finds it hidden already, and the fourth shows it again: two
    // messages, with the times 200 and 400.
    ASSERT_TRUE (run ("Knob.fadeComponent(true, 100);\nKnob.fadeComponent(false, 200);\nKnob.fadeComponent(false, 300);\n"
                      "Knob.fadeComponent(true, 400);").wasOk());

    // The fades arrive through the message loop and not within the script call, so the loop has to
    // run before they can be read.
    ASSERT_TRUE (runMessageLoopUntil ("the fades to arrive", [&owner] { return owner.fades.size() >= 2; }));
    EXPECT_EQ (owner.fades.joinIntoString (" "), "out200 in400") << "every change in order, nothing for the unchanged visibility";
    EXPECT_TRUE ((bool) s->getPropertyValue ("visible"));
}

} // namespace kobu::test
