// The widgets of a dynamic container on a shown script interface: the factory's types, the
// wrapper that rebuilds for every new model, radio buttons under one root, sliders and combo
// boxes that show and write their values (the combo boxes' items and the complex-data editors
// in DynamicComboBoxAndDataEditorTest.cpp), the drag container's stacking and a drag with the
// mouse, floating-tile layouts, panel texts and the empty drag container's placeholder under
// a CSS look-and-feel, text boxes styled by the sheet, and a styled container painted against
// a reference image.

#include "DynamicWidgetTestHelpers.h"

namespace kobu::test
{

// Eight nodes go in and four widgets come out. The type has to match in upper and lower case, and
// "ScriptSlider" is accepted for a slider although the list of registered names holds just
// "Slider".
TEST_F (DynamicWidgetTest, TheFactoryMakesWidgetsByTheExactTypeName)
{
    show (R"([{"type": "Viewport", "id": "V"}, {"type": "slider", "id": "Lower"}, {"type": "", "id": "Empty"},
              {"type": "Unknown", "id": "U"}, {"type": "ScriptSlider", "id": "S"}, {"type": "Table", "id": "T"},
              {"type": "DragContainer", "id": "D"}, {"type": "Filter", "id": "F"}])");

    // Only this lookup waits. The ones after it rely on the widgets of one description being made
    // together, even for "T" and "D", which follow "S" in the array.
    ASSERT_NE (waitForWidget<dyncomp::Slider> ("S"), nullptr);
    EXPECT_NE (widget<dyncomp::FlexBox> ("V"), nullptr);
    EXPECT_NE (widget<dyncomp::ComplexDataEditor<TableEditor>> ("T"), nullptr);
    EXPECT_NE (widget<dyncomp::DragContainer> ("D"), nullptr);

    // Looked up as the base type, so a widget of whatever kind under one of these ids would be
    // found and fail the check.
    for (auto* id : { "Lower", "Empty", "U", "F" })
        EXPECT_EQ (widget<dyncomp::Base> (id), nullptr) << id;

    // "V", "S", "T" and "D": a node whose type is unknown leaves no placeholder among the
    // children.
    EXPECT_EQ (root()->getChildWidgets().size(), 4);

    // The types in the order they are registered.
    const juce::StringArray registered { "Button", "Slider", "ComboBox", "Panel", "Label", "FloatingTile",
                                         "DragContainer", "Viewport", "TextBox", "Table", "SliderPack", "AudioFile" };
    EXPECT_EQ (dyncomp::Factory().getTypeNames(), registered);
}

// Follows one slider through its life: properties from the node, a value in both directions, then
// removal by a second model.
TEST_F (DynamicWidgetTest, ANewModelReplacesTheRootAndSlidersFollowTheirValues)
{
    // A single object is accepted in place of an array and becomes the first child of the data
    // tree.
    show (R"({"type": "ScriptSlider", "id": "A", "min": 10, "max": 20, "defaultValue": 12, "style": "Horizontal", "mode": "Frequency"})");

    auto* s = waitForWidget<dyncomp::Slider> ("A");
    ASSERT_NE (s, nullptr);
    ASSERT_NE (s->getInnerSlider(), nullptr);
    // The root takes the width that show gives the container, not a size from the description.
    EXPECT_EQ (root()->getWidth(), 300);

    // The range reaches the inner slider after the widget exists, so the upper limit serves as the
    // sign that the node's properties have been applied.
    ASSERT_TRUE (runMessageLoopUntil ("the range", [&] { return s->getInnerSlider()->getMaximum() == 20.0; }));
    EXPECT_EQ (s->getInnerSlider()->getSliderStyle(), juce::Slider::LinearBar);
    EXPECT_EQ (s->getInnerSlider()->getTextFromValue (15.0), ValueToTextConverter::createForMode ("Frequency") (15.0));
    // Guards the line above: if the converter returned the plain number, both sides would agree
    // even without the mode having any effect.
    EXPECT_NE (s->getInnerSlider()->getTextFromValue (15.0), juce::String (15.0));
    ASSERT_TRUE (runMessageLoopUntil ("the default value", [&] { return s->getInnerSlider()->getValue() == 12.0; }));

    // The user's change reaches the values tree; a value written there reaches the slider.
    s->getInnerSlider()->setValue (15.0, juce::sendNotificationSync);
    // No message loop is needed here, because the synchronous notification writes the value before
    // setValue returns.
    EXPECT_EQ ((double) values()["A"], 15.0);

    // The opposite direction is asynchronous: the tree changes at once and the slider shows 18
    // after the message loop has run.
    values().setProperty ("A", 18.0, nullptr);
    ASSERT_TRUE (runMessageLoopUntil ("the new value", [&] { return s->getInnerSlider()->getValue() == 18.0; }));

    // Kept for comparison with the new root and not dereferenced after the next setData.
    auto* firstRoot = root();
    ASSERT_TRUE (run ("dc.setData({'type': 'Button', 'id': 'B'});").wasOk());
    ASSERT_NE (waitForWidget<dyncomp::Button> ("B"), nullptr);
    EXPECT_NE (root(), firstRoot);
    // The lookup starts from the new root, so it proves that the slider was not carried over into
    // the second model.
    EXPECT_EQ (widget<dyncomp::Slider> ("A"), nullptr);
}

// The class of the inner slider tells the two states apart: a KoSlider is connected to a module's
// parameter, an UnconnectedSlider is the fallback.
TEST_F (DynamicWidgetTest, ASliderNamingAModuleParameterIsConnectedToIt)
{
    // "Missing" names a module that does not exist and gives no parameterId. It still gets a
    // working widget, which can be connected later.
    show (R"([{"type": "Slider", "id": "G", "processorId": "Sine", "parameterId": 0},
              {"type": "Slider", "id": "Missing", "processorId": "NoSuchModule"}])");

    auto* connected = waitForWidget<dyncomp::Slider> ("G");
    auto* unconnected = waitForWidget<dyncomp::Slider> ("Missing");
    ASSERT_NE (connected, nullptr);
    ASSERT_NE (unconnected, nullptr);

    EXPECT_NE (dynamic_cast<KoSlider*> (connected->getInnerSlider()), nullptr);
    EXPECT_NE (dynamic_cast<dyncomp::Slider::UnconnectedSlider*> (unconnected->getInnerSlider()), nullptr);

    // Naming a module later connects the slider.
    container->getData()->dataTree.getChild (1).setProperty ("processorId", "Sine", nullptr);
    // The outer widget found earlier stays valid, as only its inner slider is exchanged. Without a
    // parameterId the connection goes to parameter 0.
    ASSERT_TRUE (runMessageLoopUntil ("the connection", [&] { return dynamic_cast<KoSlider*> (unconnected->getInnerSlider()) != nullptr; }));
}

// The property belongs to the element that is clicked and is not inherited: a button inside an
// aligned panel keeps the default.
TEST_F (DynamicWidgetTest, AContextMenuIsAttachedWhereTheClickedElementSaysSo)
{
    show (R"([{"type": "Panel", "id": "Aligned", "popupMenuAlign": true, "width": 100, "height": 50,
               "childComponents": [{"type": "Button", "id": "Inner"}]},
              {"type": "Button", "id": "Plain", "y": 60}])");
    // Attaching the menu is what adds a mouse listener entry to the container; the callback below
    // is built from that entry.
    ASSERT_TRUE (run ("const var menu = Engine.createBroadcaster({\"id\": \"menu\", \"args\": [\"component\", \"index\"]});\n"
                      "menu.attachToContextMenu(\"dc\", function(p, i) { return true; }, [\"one\"], \"\", false);").wasOk());

    auto* aligned = waitForWidget<dyncomp::Base> ("Aligned");
    auto* inner = waitForWidget<dyncomp::Base> ("Inner");
    auto* plain = waitForWidget<dyncomp::Base> ("Plain");
    ASSERT_TRUE (aligned != nullptr && inner != nullptr && plain != nullptr);

    auto* w = wrapperOf<DynamicComponentWrapper> ("dc");
    ASSERT_NE (w, nullptr);
    // Calling back() on an empty list is undefined, so the test stops here if the script has
    // attached nothing.
    ASSERT_FALSE (container->getMouseListenerEntries().empty());
    // Made directly from the newest entry, so the alignment can be asked for each component
    // without a real click or an open menu.
    const ScriptCreatedComponentWrapper::AdditionalMouseCallback callback (container, w->getComponent(),
                                                                            container->getMouseListenerEntries().back());

    struct Case { juce::Component* clicked; bool attached; const char* what; };
    const Case cases[] = {
        { aligned, true, "an element that asks for it" },
        { inner, false, "an element inside it that keeps the default" },
        { plain, false, "an element without the property" },
        { w->getComponent(), false, "the container outside its elements" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (callback.isMenuAlignedTo (c.clicked), c.attached) << c.what;
}

// A mouse handler of the container hears the handle of the element that encloses the clicked
// component: the element of an inner widget, the element around a panel that takes the click
// itself, and the container for a click outside every element.
TEST_F (DynamicWidgetTest, AMouseHandlerHearsTheHandleOfTheElementAroundTheClickedComponent)
{
    // "Sub" is a panel inside a panel and "Plain" a button at the top level, so that the clicks
    // below cover both depths and both kinds of element.
    show (R"([{"type": "Panel", "id": "Box", "width": 100, "height": 50,
               "childComponents": [{"type": "Button", "id": "Inner"},
                                   {"type": "Panel", "id": "Sub", "x": 50, "width": 40, "height": 40}]},
              {"type": "Button", "id": "Plain", "y": 60}])");
    // The broadcaster is forced to run synchronously, so the listener has filled "got" by the time
    // mouseDown returns. The listener turns the handle it hears into a name: "dc" for the
    // container, "top" for the handle setData returned, otherwise the element's id.
    ASSERT_TRUE (run ("var got = [];\n"
                      "const var bc = Engine.createBroadcaster({\"id\": \"mouse\", \"args\": [\"component\", \"event\"]});\n"
                      "bc.setForceSynchronousExecution(true);\n"
                      "bc.addListener(0, \"rec\", function(c, e) { got.push(c == dc ? \"dc\" : (c == top ? \"top\" : c.get(\"id\"))); });\n"
                      "bc.attachToComponentMouseEvents(\"dc\", \"Clicks Only\", \"\");").wasOk());

    auto* box = waitForWidget<dyncomp::Base> ("Box");
    auto* sub = waitForWidget<dyncomp::Base> ("Sub");
    auto* inner = waitForWidget<dyncomp::Button> ("Inner");
    auto* plain = waitForWidget<dyncomp::Button> ("Plain");
    ASSERT_TRUE (box != nullptr && sub != nullptr && inner != nullptr && plain != nullptr);
    ASSERT_NE (root(), nullptr);

    auto* w = wrapperOf<DynamicComponentWrapper> ("dc");
    ASSERT_NE (w, nullptr);
    ASSERT_FALSE (container->getMouseListenerEntries().empty());
    ScriptCreatedComponentWrapper::AdditionalMouseCallback callback (container, w->getComponent(),
                                                                      container->getMouseListenerEntries().back());

    struct Case { juce::Component* clicked; const char* expected; const char* what; };
    // The search begins above the clicked component. A button's inner component therefore reports
    // the button itself, "Sub" reports "Box" around it, "Box" reports the top-level handle, and
    // the root has only the container left above it.
    const Case cases[] = {
        { &inner->getInnerComponent(), "Inner", "the inner widget of an element inside a panel" },
        { &plain->getInnerComponent(), "Plain", "the inner widget of a top-level element" },
        { sub, "Box", "a panel inside a panel" },
        { box, "top", "a top-level panel" },
        { root(), "dc", "the root" },
        { w->getComponent(), "dc", "the container outside its elements" },
    };

    for (const auto& c : cases)
    {
        // Emptied before each click, so the joined text is exactly one name; a handler called
        // twice would give "Inner,Inner" and fail.
        ASSERT_TRUE (run ("got = [];").wasOk());
        callback.mouseDown (mouseEventOn (*c.clicked, { 2.0f, 2.0f }));
        EXPECT_EQ (get ("got.join(',')").toString(), juce::String (c.expected)) << c.what;
    }

    EXPECT_TRUE ((bool) get ("top.getComponent(\"Inner\").isValid()")) << "the handle is the script's own";
}

// The height travels in two steps: the text box measures its text and writes the node's height,
// then the widget's bounds follow the node.
TEST_F (DynamicWidgetTest, TextBoxesTakeTheHeightOfTheirText)
{
    // Both boxes start at a height of 10, less than one line needs, so a value above 10 shows that
    // the text has been measured. Inside the raw string each \n stays an escape that the script
    // turns into a line break.
    show (R"([{"type": "TextBox", "id": "Short", "width": 200, "height": 10, "text": "One line"},
              {"type": "TextBox", "id": "Long", "width": 200, "height": 10,
               "text": "# Title\n\nA first paragraph.\n\nA second paragraph.\n\nA third one."}])");

    auto* shortBox = waitForWidget<dyncomp::TextBox> ("Short");
    auto* longBox = waitForWidget<dyncomp::TextBox> ("Long");
    ASSERT_NE (shortBox, nullptr);
    ASSERT_NE (longBox, nullptr);

    // A handle to the shared tree, so it shows heights that are written after this line.
    const auto nodes = container->getData()->dataTree;
    ASSERT_TRUE (runMessageLoopUntil ("the heights", [&] { return (double) nodes.getChild (1)["height"] > 10.0; }));
    ASSERT_TRUE (runMessageLoopUntil ("the short height", [&] { return (double) nodes.getChild (0)["height"] > 10.0; }));

    EXPECT_GT ((double) nodes.getChild (1)["height"], (double) nodes.getChild (0)["height"]);
    // The node may hold a fraction while component bounds are whole pixels, hence the conversion
    // through double to int before comparing.
    ASSERT_TRUE (runMessageLoopUntil ("the widget height", [&] { return longBox->getHeight() == (int) (double) nodes.getChild (1)["height"]; }));
}

// The group spans nesting levels: "R2" sits inside a panel and still belongs with "R1" and "R3".
// "Other" has a different group id and must keep its value.
TEST_F (DynamicWidgetTest, RadioButtonsUnderOneRootWriteOneTrueValue)
{
    // "R2" and "R3" both start as true and "R1" has no default, so a click on "R1" has to clear
    // two values and create one.
    show (R"([{"type": "Button", "id": "R1", "radioGroupId": 1},
              {"type": "Panel", "id": "P", "childComponents": [{"type": "Button", "id": "R2", "radioGroupId": 1, "defaultValue": true}]},
              {"type": "Button", "id": "R3", "radioGroupId": 1, "defaultValue": true},
              {"type": "Button", "id": "Other", "radioGroupId": 2, "defaultValue": true}])");

    auto* r1 = waitForWidget<dyncomp::Button> ("R1");
    ASSERT_NE (r1, nullptr);
    ASSERT_NE (waitForWidget<dyncomp::Button> ("R2"), nullptr);
    // The group id is applied after the button is made; a click before that would not test the
    // group.
    ASSERT_TRUE (runMessageLoopUntil ("the radio group", [&] { return r1->getInnerComponent().getRadioGroupId() == 1; }));

    // triggerClick posts a message and returns at once, so the effect is seen only after the
    // message loop has run.
    r1->getInnerComponent().triggerClick();
    ASSERT_TRUE (runMessageLoopUntil ("the click", [&] { return values().hasProperty ("R1"); }));

    const std::pair<const char*, bool> expected[] = { { "R1", true }, { "R2", false }, { "R3", false }, { "Other", true } };

    // Read without further waiting: once "R1" is stored, the values of the rest of its group have
    // to be settled too.
    for (const auto& [id, value] : expected)
        EXPECT_EQ ((bool) values()[id], value) << id;

    // The values come first and the buttons follow them, so the toggle state of "R3" may lag
    // behind the tree.
    ASSERT_TRUE (runMessageLoopUntil ("the other buttons to show it", [&]
    {
        return ! widget<dyncomp::Button> ("R3")->getInnerComponent().getToggleState();
    }));
}

// The layout writes its result into the nodes as well as the widgets, replacing the y positions of
// the description.
TEST_F (DynamicWidgetTest, DragContainerItemsStackInsideTheMargin)
{
    show (R"({"type": "DragContainer", "id": "D", "dragMargin": 3, "animationSpeed": 0, "width": 300, "height": 200,
              "childComponents": [{"type": "Panel", "id": "I0", "height": 40, "index": 0},
                                  {"type": "Panel", "id": "I1", "height": 40, "index": 1, "y": 100},
                                  {"type": "Panel", "id": "I2", "height": 40, "index": 2, "y": 200}]})");

    auto* d = waitForWidget<dyncomp::DragContainer> ("D");
    ASSERT_NE (d, nullptr);
    ASSERT_TRUE (runMessageLoopUntil ("the three items", [&] { return d->getChildWidgets().size() == 3; }));

    const auto node = container->getData()->dataTree.getChild (0);

    // The margin applies once at the top and the items follow without gaps: 3, 3 + 40 = 43, 43 +
    // 40 = 83.
    const int expectedY[] = { 3, 43, 83 };

    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ ((int) node.getChild (i)["y"], expectedY[i]) << i;
        EXPECT_EQ ((int) node.getChild (i)["x"], 3) << i;
        // The width is the container's less the margin on both sides: 300 - 2 * 3 = 294. The items
        // give no width of their own.
        EXPECT_EQ ((int) node.getChild (i)["width"], 294) << i;
        EXPECT_EQ (d->getChildWidgets()[i]->getBounds(), juce::Rectangle<int> (3, expectedY[i], 294, 40)) << i;
    }

    // A value puts the items in its order.
    values().setProperty ("D", juce::Array<juce::var> { 2, 0, 1 }, nullptr);
    // The order 2, 0, 1 puts item 2 at 3, item 0 at 43 and item 1 at 83. The nodes keep their
    // places in the tree, so getChild still counts in the order of the description.
    ASSERT_TRUE (runMessageLoopUntil ("the new order", [&] { return (int) node.getChild (2)["y"] == 3; }));
    EXPECT_EQ ((int) node.getChild (0)["y"], 43);
    EXPECT_EQ ((int) node.getChild (1)["y"], 83);
}

// Covers two limits of the drag container: items taller than the space that is left, and values
// that do not fit the number of items.
TEST_F (DynamicWidgetTest, DragContainerItemsAreClippedToTheFreeSpaceAndValuesOfTheWrongLengthAreIgnored)
{
    // With "min" at 10 the value counts from 10, so the element 11 stands for item 1. The first
    // item asks for 250 pixels, more than the container has.
    show (R"({"type": "DragContainer", "id": "D", "dragMargin": 3, "animationSpeed": 0, "min": 10, "width": 300, "height": 200,
              "childComponents": [{"type": "Panel", "id": "Tall", "height": 250, "index": 0},
                                  {"type": "Panel", "id": "Next", "height": 40, "index": 1, "y": 100},
                                  {"type": "Panel", "id": "Last", "height": 40, "index": 2, "y": 200}]})");

    auto* d = waitForWidget<dyncomp::DragContainer> ("D");
    ASSERT_NE (d, nullptr);
    ASSERT_TRUE (runMessageLoopUntil ("the three items", [&] { return d->getChildWidgets().size() == 3; }));

    const auto node = container->getData()->dataTree.getChild (0);
    // Reads the layout from the nodes rather than the widgets, at the time of each call.
    const auto boundsOf = [&] (int i)
    {
        const auto n = node.getChild (i);
        return juce::Rectangle<int> ((int) n["x"], (int) n["y"], (int) n["width"], (int) n["height"]);
    };

    // The free height is 200 - 2 * 3 = 194, and the first item is cut from 250 to that.
    ASSERT_TRUE (runMessageLoopUntil ("the layout", [&] { return boundsOf (0).getHeight() == 194; })) << node.toXmlString();
    EXPECT_EQ (boundsOf (0), juce::Rectangle<int> (3, 3, 294, 194));
    // The next item starts where the first one ends, 3 + 194 = 197, and has a height of 0 in place
    // of its 40.
    EXPECT_EQ (boundsOf (1), juce::Rectangle<int> (3, 197, 294, 0)) << "no space is left";

    EXPECT_EQ (boundsOf (2), juce::Rectangle<int> (3, 197, 294, 0));

    // A value orders the items only when it has one element per item; an element that
    // matches no item keeps its place in the order and is skipped by the layout.
    const struct { const char* value; std::vector<int> order; } cases[] = {
        { "[10, 11]", { 0, 1, 2 } },
        { "[10, 11, 12, 13]", { 0, 1, 2 } },
        { "\"11, 10, 12\"", { 0, 1, 2 } },
        { "[11, 10, 12]", { 1, 0, 2 } },
        { "[99, 12, 10]", { -1, 2, 0 } },
    };

    // The cases run one after the other on the same container. The two arrays of the wrong length
    // and the quoted text leave 0, 1, 2; then [11, 10, 12] gives 1, 0, 2, and [99, 12, 10] gives
    // -1, 2, 0, where -1 marks the element without an item.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.value);
        values().setProperty ("D", juce::JSON::parse (c.value), nullptr);
        ASSERT_TRUE (runMessageLoopUntil ("the order", [&] { return d->getOrder() == c.order; }));
    }

    // The item clipped to nothing stays that long; the tall one gets the free space again.
    EXPECT_EQ (boundsOf (2), juce::Rectangle<int> (3, 3, 294, 0));
    // The last order is -1, 2, 0: the entry without an item takes no space, item 2 sits at 3 with
    // a height of 0, and so the tall item also starts at 3 and fills all 194 pixels.
    EXPECT_EQ (boundsOf (0), juce::Rectangle<int> (3, 3, 294, 194));
}

// Inside a flex row a child's width and height are hints for the layout, stored as properties of
// the component. For visibility the node is stronger than the sheet, in both directions.
TEST_F (DynamicWidgetTest, FlexChildrenTakeTheirSizeHintsAndTheirVisibilityOverridesTheSheet)
{
    // "Hidden" is visible by the sheet and "Shown" is hidden by it; the node later asks for the
    // opposite in each case.
    show (R"({"type": "Viewport", "id": "Row", "width": 300, "height": 100, "childComponents": [
                 {"type": "Panel", "id": "Sized", "width": 100, "height": 50},
                 {"type": "Panel", "id": "NoWidth", "width": 0, "height": 30},
                 {"type": "Panel", "id": "Hidden", "width": 40, "height": 40},
                 {"type": "Panel", "id": "Shown", "width": 40, "height": 40}]})",
          R"(#Row { display: flex; flex-direction: row; } #Shown { display: none; })");

    auto* row = waitForWidget<dyncomp::FlexBox> ("Row");
    ASSERT_NE (row, nullptr);
    ASSERT_TRUE (runMessageLoopUntil ("the four children", [&] { return row->getChildWidgets().size() == 4; }));

    auto* sized = widget<dyncomp::Panel> ("Sized");
    auto* noWidth = widget<dyncomp::Panel> ("NoWidth");
    ASSERT_TRUE (runMessageLoopUntil ("the size hints", [&] { return sized->getProperties().contains ("defaultWidth"); }));
    EXPECT_EQ ((int) sized->getProperties()["defaultWidth"], 100);
    EXPECT_EQ ((int) sized->getProperties()["defaultHeight"], 50);
    // A width of 0 counts as no hint, so the property is missing altogether and does not hold 0.
    // The height of the same panel is still passed on.
    EXPECT_FALSE (noWidth->getProperties().contains ("defaultWidth"));
    EXPECT_EQ ((int) noWidth->getProperties()["defaultHeight"], 30);

    // Both flags are set before the message loop runs again, so one wait covers hiding and
    // showing.
    auto nodes = container->getData()->dataTree.getChild (0);
    nodes.getChild (2).setProperty ("visible", false, nullptr);
    nodes.getChild (3).setProperty ("visible", true, nullptr);

    auto* hidden = widget<dyncomp::Panel> ("Hidden");
    auto* shownPanel = widget<dyncomp::Panel> ("Shown");
    ASSERT_TRUE (runMessageLoopUntil ("the visibilities", [&] { return ! hidden->isVisible() && shownPanel->isVisible(); }))
        << hidden->isVisible() << " " << shownPanel->isVisible();
}

// Two labels get the same keys. "Plain" lacks updateEachKey and serves as the control: nothing of
// it may be stored until its editor closes.
TEST_F (DynamicWidgetTest, ALabelWithUpdateEachKeyWritesOncePerPauseInTyping)
{
    show (R"([{"type": "Label", "id": "Typed", "editable": true, "updateEachKey": true, "width": 200, "height": 30},
              {"type": "Label", "id": "Plain", "editable": true, "width": 200, "height": 30, "y": 40}])");

    auto* typed = waitForWidget<dyncomp::Label> ("Typed");
    auto* plain = waitForWidget<dyncomp::Label> ("Plain");
    ASSERT_NE (typed, nullptr);
    ASSERT_NE (plain, nullptr);
    ASSERT_TRUE (runMessageLoopUntil ("the labels to be editable", [&]
    {
        return typed->getInnerComponent().isEditableOnSingleClick() && plain->getInnerComponent().isEditableOnSingleClick();
    }));

    juce::StringArray written;

    // Logs each change of the values tree as "id=text" in order of arrival, so that the test can
    // count the writes as well as see the last one. Setting an equal value sends no notification
    // and is not logged.
    struct Recorder : public juce::ValueTree::Listener
    {
        explicit Recorder (juce::StringArray& w) : writes (w) {}

        void valueTreePropertyChanged (juce::ValueTree& t, const juce::Identifier& id) override
        {
            writes.add (id.toString() + "=" + t[id].toString());
        }

        juce::StringArray& writes;
    } recorder (written);

    // The handle needs a name that lives until the end of the test: JUCE keeps listeners with the
    // ValueTree object they were added to, so one added to the temporary from values() would be
    // lost with it.
    auto valuesTree = values();
    valuesTree.addListener (&recorder);

    for (auto* label : { typed, plain })
    {
        auto& l = label->getInnerComponent();
        l.showEditor();
        auto* editor = l.getCurrentTextEditor();
        // showEditor creates the text editor, and the loop below needs it.
        ASSERT_NE (editor, nullptr);

        // Three keys with no message loop between them: one countdown, restarted by each.
        for (auto* text : { "a", "ab", "abc" })
        {
            // The text is set without a change message, so the label's listener method is called
            // by hand, once for each key.
            editor->setText (text, false);
            label->textEditorTextChanged (*editor);
        }
    }

    ASSERT_TRUE (runMessageLoopUntil ("the typed text", [&] { return values()["Typed"].toString() == "abc"; }));
    // Three keys give one entry. A write for each key would read "Typed=a Typed=ab Typed=abc", and
    // a write by the other label would appear here too.
    EXPECT_EQ (written.joinIntoString (" "), "Typed=abc") << "the plain label writes only when editing ends";

    // Ending the edits writes both texts at once.
    typed->getInnerComponent().hideEditor (false);
    // The argument false keeps the typed text; true would discard it.
    plain->getInnerComponent().hideEditor (false);
    EXPECT_EQ (values()["Plain"].toString(), "abc");

    // The recorder is a local object, so it is taken off the tree while both still exist.
    valuesTree.removeListener (&recorder);
}

// Mouse events go through a real window here, so the whole path from the peer to the dragged item
// is tested. Positions are given in the container's coordinates.
TEST_F (DynamicWidgetTest, DraggingAnItemWithTheMouseReordersTheItemsAndWritesTheValue)
{
    if (! dynamicWidgetHasDisplay())
        GTEST_SKIP() << "no display: run under Xvfb (xvfb-run) to send mouse events through a window";

    show (R"({"type": "DragContainer", "id": "D", "dragMargin": 3, "animationSpeed": 0, "min": 10, "width": 300, "height": 200,
              "childComponents": [{"type": "Panel", "id": "I0", "height": 40, "index": 0},
                                  {"type": "Panel", "id": "I1", "height": 40, "index": 1},
                                  {"type": "Panel", "id": "I2", "height": 40, "index": 2}]})");

    auto* d = waitForWidget<dyncomp::DragContainer> ("D");
    ASSERT_NE (d, nullptr);
    ASSERT_TRUE (runMessageLoopUntil ("the three items", [&] { return d->getChildWidgets().size() == 3; }));
    // The third item at 83 means that all three have been placed; the drag positions below are
    // worked out from that layout.
    ASSERT_TRUE (runMessageLoopUntil ("the layout", [&] { return d->getChildWidgets().getUnchecked (2)->getY() == 83; }));

    shown->addToDesktop (0);
    shown->setVisible (true);
    // A peer exists only once the component is on the desktop, and the events are sent through it.
    ASSERT_TRUE (runMessageLoopUntil ("the window", [&] { return shown->isShowing() && shown->getPeer() != nullptr; }));

    // Stored as text so that it can be compared during the drag, when the value must not have
    // changed yet.
    const auto valueBefore = juce::JSON::toString (values()["D"], true);
    auto* peer = shown->getPeer();
    auto* first = d->getChildWidgets().getUnchecked (0).get();
    ASSERT_NE (first, nullptr);
    auto time = juce::Time::currentTimeMillis();

    // Sends one mouse event at a point of the drag container. The point is converted to the
    // coordinates of the shown interface, which the peer works in, and the time moves on by 20 ms
    // per event so that the events stay in order.
    const auto send = [&] (juce::Point<int> inContainer, bool buttonDown)
    {
        const auto position = shown->getLocalPoint (d, inContainer).toFloat();
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, position,
                                buttonDown ? juce::ModifierKeys::leftButtonModifier : juce::ModifierKeys(),
                                juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, time += 20);
    };

    // Down in the first item, across and down past the second one, and beyond the bottom.
    send ({ 150, 23 }, false);
    // The press lands at y = 23, the middle of the first item (3 + 40 / 2). The move before it has
    // no button down and just brings the mouse there.
    send ({ 150, 23 }, true);
    send ({ 200, 48 }, true);
    send ({ 250, 73 }, true);

    // While it is dragged the item stays at the margin across the axis and follows the mouse
    // along it; the second item has moved up into the free slot.
    EXPECT_EQ (first->getX(), 3);
    // The item has moved as far as the mouse: 3 + (73 - 23) = 53. The 100 pixels across are
    // ignored, so x stays at the margin.
    EXPECT_EQ (first->getY(), 53);
    EXPECT_EQ (d->getChildWidgets().getUnchecked (1)->getY(), 3);
    EXPECT_EQ (juce::JSON::toString (values()["D"], true), valueBefore) << "the value is written at the drop";

    // Past the bottom the item stops at the container's edge and the third item moves up;
    // back between the other two (above the third one's new place) and dropped there.
    send ({ 250, 900 }, true);
    // The limit is the container's edge and not the margin: 200 - 40 = 160, where the margin would
    // have given 157.
    EXPECT_EQ (first->getY(), 160) << "the container's bottom edge holds the item";
    EXPECT_EQ (d->getChildWidgets().getUnchecked (2)->getY(), 43);
    send ({ 250, 48 }, true);
    // Measured from the press and not from the stop at the edge: 3 + (48 - 23) = 28. The overshoot
    // to 900 leaves no offset behind.
    EXPECT_EQ (first->getY(), 28);
    // The free slot is between the other two again: item 1 ends at 43, the slot takes 40, and the
    // third item returns to 83.
    EXPECT_EQ (d->getChildWidgets().getUnchecked (2)->getY(), 83);

    send ({ 250, 48 }, false);

    // The new order is item 1, item 0, item 2, and with "min" at 10 that is written as 11, 10, 12.
    ASSERT_TRUE (runMessageLoopUntil ("the value", [&] { return juce::JSON::toString (values()["D"], true) == "[11, 10, 12]"; }))
        << juce::JSON::toString (values()["D"], true);

    const auto node = container->getData()->dataTree.getChild (0);
    // Listed by item and not by position: item 0 has moved to the second place at 43 and item 1 to
    // the first at 3.
    const int expectedY[] = { 43, 3, 83 };

    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ ((int) node.getChild (i)["y"], expectedY[i]) << i;
        EXPECT_EQ (d->getChildWidgets().getUnchecked (i)->getBounds(), juce::Rectangle<int> (3, expectedY[i], 294, 40)) << i;
    }

    // Closes the window that this test opened on the fixture's interface.
    shown->removeFromDesktop();
}

// The value of a floating tile is its layout, an object, and the default value works the same way.
// "None" has neither and stays without a tile.
TEST_F (DynamicWidgetTest, AFloatingTileShowsTheLayoutOfItsValue)
{
    show (R"([{"type": "FloatingTile", "id": "T", "width": 200, "height": 120,
               "defaultValue": {"Type": "Note", "Text": "Verse one"}},
              {"type": "FloatingTile", "id": "None", "width": 200, "height": 120}])");

    auto* t = waitForWidget<dyncomp::FloatingTile> ("T");
    auto* none = waitForWidget<dyncomp::FloatingTile> ("None");
    ASSERT_NE (t, nullptr);
    ASSERT_NE (none, nullptr);

    ASSERT_TRUE (runMessageLoopUntil ("the tile", [&] { return t->getTile() != nullptr && t->getWidth() == 200; }));
    EXPECT_EQ (none->getTile(), nullptr);
    EXPECT_NE (dynamic_cast<Note*> (t->getTile()->getCurrentPanelComponent()), nullptr);
    ASSERT_TRUE (runMessageLoopUntil ("the tile to fill the widget", [&] { return t->getTile()->getBounds() == t->getLocalBounds(); }));
    // The id is stored with the hash sign, as a selector in a sheet would write it.
    EXPECT_EQ (t->getTile()->getProperties()["id"].toString(), "#T");

    // Values that are no object remove the tile; an object makes a new one.
    const struct { const char* json; bool hasTile; } cases[] = {
        { R"("text")", false },
        { R"({"Type": "Note", "Text": "Chorus"})", true },
        { "12", false },
        { "[1, 2]", false },
        { R"({"Type": "Empty"})", true },
    };

    // The cases run in sequence on one widget, so each starts from the tile, or the lack of one,
    // that the case before it left behind.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.json);
        auto* before = t->getTile();
        values().setProperty ("T", juce::JSON::parse (c.json), nullptr);
        // An object has to bring a tile that is not the earlier one, while text, a number or an
        // array has to leave none.
        ASSERT_TRUE (runMessageLoopUntil ("the value", [&] { return c.hasTile ? (t->getTile() != nullptr && t->getTile() != before)
                                                                              : t->getTile() == nullptr; }));

        if (c.hasTile)
        {
            // No waiting here: a tile made for a new value has to fill the widget from the start.
            EXPECT_EQ (t->getTile()->getBounds(), t->getLocalBounds());
        }
    }
}

TEST_F (DynamicWidgetTest, PanelTextsAndTheEmptyDragContainerArePaintedByTheCSSLookAndFeel)
{
    // The same interface under a look-and-feel with the sheet and under one without.
    for (const bool withSheet : { true, false })
    {
        SCOPED_TRACE (withSheet ? "with a sheet" : "without a sheet");

        // The script is built twice and replaces the interface each time, so the container and
        // widgets are looked up anew in each pass. The backgrounds are #101010, a brightness of
        // about 0.06, and the texts are white, so pixels above one half can be counted as text.
        build (juce::String ("const var laf = Content.createLocalLookAndFeel();\n")
               + (withSheet ? "laf.setInlineStyleSheet(\"#P { background-color: #101010; color: #ffffff; font-size: 30px; } "
                              "#D { background-color: #101010; } #D:empty { content: 'Drop here'; color: #ffffff; font-size: 30px; } "
                              "#Item { background-color: #101010; }\");\n"
                            : "")
               + "const var dc = Content.addDynamicContainer(\"dc\", 0, 0);\n"
                 "dc.set(\"width\", 300); dc.set(\"height\", 200);\n"
                 "dc.setLocalLookAndFeel(laf);\n"
                 "const var top = dc.setData([{'type': 'Panel', 'id': 'P', 'x': 0, 'y': 0, 'width': 300, 'height': 100, 'text': 'Hello'},\n"
                 "    {'type': 'DragContainer', 'id': 'D', 'x': 0, 'y': 100, 'width': 300, 'height': 100, 'animationSpeed': 0}]);\n"
                 "const var d = top.getComponent('D');\n");
        deliverPropertyChanges();
        // This test does not go through show, because the look-and-feel has to be set before the
        // data; the container is therefore stored here.
        container = dynamic_cast<ScriptingApi::Content::ScriptDynamicContainer*> (component ("dc"));
        ASSERT_NE (container, nullptr);

        auto* panel = waitForWidget<dyncomp::Panel> ("P");
        auto* drag = waitForWidget<dyncomp::DragContainer> ("D");
        ASSERT_NE (panel, nullptr);
        ASSERT_NE (drag, nullptr);
        ASSERT_TRUE (runMessageLoopUntil ("the layout", [&] { return panel->getWidth() == 300 && drag->getHeight() == 100; }));
        // The widget gets the style-sheet look-and-feel just in the pass with a sheet, although a
        // local look-and-feel is set in both.
        EXPECT_EQ (dynamic_cast<simple_css::StyleSheetLookAndFeel*> (&panel->getLookAndFeel()) != nullptr, withSheet);

        auto* wrapperComponent = wrapperOf<DynamicComponentWrapper> ("dc")->getWrapperComponent();

        // Painted afresh at each call, and at scale 1, so that a pixel of the image has the same
        // coordinates as a point of the component.
        const auto paintedBrightPixels = [&] (juce::Rectangle<int> area)
        {
            return dynamicWidgetBrightPixels (paintAtScale (*wrapperComponent, 1.0f), area);
        };

        // The first area lies within the panel, which covers y from 0 to 100. The second covers
        // 150 to 190, inside the drag container that begins at 100.
        const juce::Rectangle<int> panelText (0, 20, 300, 60), placeholder (0, 150, 300, 40);

        // The panel's text over its box, the placeholder while the container is empty; only
        // a sheet draws them.
        if (withSheet)
        {
            EXPECT_GT (paintedBrightPixels (panelText), 50);
            EXPECT_GT (paintedBrightPixels (placeholder), 50);
        }
        else
        {
            // Shows that the bright pixels of the other pass come from the sheet and not from a
            // default way of drawing.
            EXPECT_EQ (paintedBrightPixels (panelText), 0);
            EXPECT_EQ (paintedBrightPixels (placeholder), 0);
        }

        // An empty text draws nothing; an item takes the container out of its empty state.
        ASSERT_TRUE (run ("top.getComponent('P').set('text', '');\n"
                          "d.addChildComponent({'type': 'Panel', 'id': 'Item', 'height': 20});").wasOk());
        ASSERT_TRUE (runMessageLoopUntil ("the item", [&] { return drag->getChildWidgets().size() == 1; }));
        // Lets the messages that are still queued, such as the change of the text, take effect
        // before painting.
        dispatchPendingMessages();

        // Both passes expect the same now: with a sheet the texts have gone, and without one they
        // were never there.
        EXPECT_EQ (paintedBrightPixels (panelText), 0);
        EXPECT_EQ (paintedBrightPixels (placeholder), 0);
    }
}

// A text box without a height holds its text back. The test follows it from waiting, through a
// height that lets the text in, to a second box that never had to wait.
TEST_F (DynamicWidgetTest, ATextBoxWhoseTextWaitedForASizeTakesTheSheetsStyleAndSpacing)
{
    // The height of 0 is what makes the text wait. Margin and padding together take 10 + 5 = 15
    // pixels on each side.
    build ("const var laf = Content.createLocalLookAndFeel();\n"
           "laf.setInlineStyleSheet(\"#Styled { margin: 10px; padding: 5px; color: #ff0000; font-size: 20px; }\");\n"
           "const var dc = Content.addDynamicContainer(\"dc\", 0, 0);\n"
           "dc.set(\"width\", 300); dc.set(\"height\", 200);\n"
           "dc.setLocalLookAndFeel(laf);\n"
           "const var top = dc.setData([{'type': 'TextBox', 'id': 'Styled', 'width': 200, 'height': 0, 'text': 'One line'}]);\n");
    deliverPropertyChanges();
    container = dynamic_cast<ScriptingApi::Content::ScriptDynamicContainer*> (component ("dc"));
    ASSERT_NE (container, nullptr);

    auto* box = waitForWidget<dyncomp::TextBox> ("Styled");
    ASSERT_NE (box, nullptr);
    ASSERT_TRUE (runMessageLoopUntil ("the text to wait", [&] { return box->isWaitingForASize(); }));
    // The sheet is taken together with the text, so while the text waits there is none, even
    // though the rule for #Styled already exists.
    EXPECT_EQ (box->getDisplaySheet(), nullptr);

    // A height lets the text in: the display takes the sheet, sits inside the margin and
    // padding, and the node's height is the text's plus both of them above and below.
    auto node = container->getData()->dataTree.getChild (0);
    node.setProperty ("height", 40, nullptr);

    ASSERT_TRUE (runMessageLoopUntil ("the style", [&] { return box->getDisplaySheet() != nullptr && ! box->isWaitingForASize(); }));
    auto& display = box->getInnerComponent();
    // Waits for two things to agree: the widget has the node's height, and that height is the
    // display's plus 2 * 15 = 30. The 40 set above is only a start and gives way to the measured
    // height.
    ASSERT_TRUE (runMessageLoopUntil ("the settled height", [&]
    {
        return box->getHeight() == (int) node["height"] && (int) node["height"] == display.getHeight() + 30;
    })) << (int) node["height"] << " " << display.getHeight();

    // The display starts at 15, 15 and keeps 200 - 2 * 15 = 170 pixels of the width. Its height
    // depends on the font, so it is compared with itself.
    EXPECT_EQ (display.getBounds(), juce::Rectangle<int> (15, 15, 170, display.getHeight()));
    EXPECT_EQ (display.renderer.getStyleData().textColour, juce::Colour (0xffff0000));
    EXPECT_EQ (display.renderer.getStyleData().fontSize, 20.0f);

    // A text box whose text came with a size keeps the default style and fills itself.
    ASSERT_TRUE (run ("dc.setData([{'type': 'TextBox', 'id': 'Styled', 'width': 200, 'height': 40, 'text': 'Two'}]);").wasOk());
    // The new model replaces the widget, so the pointer is assigned again inside the condition;
    // the old one must not be used any more.
    ASSERT_TRUE (runMessageLoopUntil ("the new box", [&] { return (box = widget<dyncomp::TextBox> ("Styled")) != nullptr
                                                                    && box->getInnerComponent().getHeight() > 1; }));
    EXPECT_EQ (box->getDisplaySheet(), nullptr);
    EXPECT_EQ (box->getInnerComponent().getX(), 0);
    // Compared with a style that has just been made, so the check follows the defaults if they
    // change.
    EXPECT_EQ (box->getInnerComponent().renderer.getStyleData().textColour, MarkdownLayout::StyleData().textColour);
}

// Takes the style data from a text box and from a markdown element of a dialog, checks the first
// against the rules and then compares the two.
TEST_F (DynamicWidgetTest, ATextBoxAndADialogsMarkdownTextTakeTheSameLookFromTheSameRules)
{
    // One set of rules for both: the text box's display carries the ID, the dialog's markdown
    // element the class ".markdown" and its "Style" (which styles its display) the background.
    const juce::String css = "#Styled, .markdown { font-family: Lato; font-size: 20px; color: #ff0000; } "
                             "#Styled { background-color: #00ff00; } "
                             "h2 { font-size: 30px; color: #0000ff; margin-top: 7px; } h4 { margin-bottom: 3px; }";

    // The same text goes into a quoted script string here and into a JSON string further down, so
    // the rules must not contain double quotes or line breaks.
    build ("const var laf = Content.createLocalLookAndFeel();\n"
           "laf.setInlineStyleSheet(\"" + css + "\");\n"
           "const var dc = Content.addDynamicContainer(\"dc\", 0, 0);\n"
           "dc.set(\"width\", 300); dc.set(\"height\", 200);\n"
           "dc.setLocalLookAndFeel(laf);\n"
           "const var top = dc.setData([{'type': 'TextBox', 'id': 'Styled', 'width': 200, 'height': 0, 'text': '## Head'}]);\n");
    deliverPropertyChanges();
    container = dynamic_cast<ScriptingApi::Content::ScriptDynamicContainer*> (component ("dc"));
    ASSERT_NE (container, nullptr);

    auto* box = waitForWidget<dyncomp::TextBox> ("Styled");
    ASSERT_NE (box, nullptr);
    ASSERT_TRUE (runMessageLoopUntil ("the text to wait", [&] { return box->isWaitingForASize(); }));
    // The box was made with a height of 0, so its style can be read only after this height has let
    // the text in.
    container->getData()->dataTree.getChild (0).setProperty ("height", 40, nullptr);
    ASSERT_TRUE (runMessageLoopUntil ("the style", [&] { return box->getDisplaySheet() != nullptr && ! box->isWaitingForASize(); }));
    const auto fromTextBox = box->getInnerComponent().renderer.getStyleData();

    auto description = juce::JSON::parse (R"({"Children": [{"Type": "List", "Children": [
                                              {"Type": "MarkdownText", "ID": "md", "Text": "## Head", "Style": "background-color: #00ff00;"}]}]})");
    // The rules are added after parsing: the two raw strings put {"Style": " in front of them and
    // "} behind.
    description.getDynamicObject()->setProperty ("LayoutData", juce::JSON::parse (R"({"Style": ")" + css + R"("})"));
    multipage::State::Ptr state (new multipage::State (description));
    // Declared outside the block, because the dialog and its markdown element are gone when the
    // comparison is made.
    MarkdownLayout::StyleData fromDialog;

    {
        multipage::Dialog dialog (description, *state);
        // The rules are loaded before the page is refreshed, and the element is looked up on the
        // refreshed page.
        dialog.loadStyleFromLayoutData();
        dialog.refreshCurrentPage();

        auto* md = dynamic_cast<multipage::factory::MarkdownText*> (dialog.findPageBaseForID ("md"));
        ASSERT_NE (md, nullptr);
        fromDialog = md->display.renderer.getStyleData();
    }

    // Called after the dialog has been destroyed at the end of the block, as the dialog works with
    // this state.
    state->shutDown();

    // The values the rules give, then the two looks field by field.
    EXPECT_EQ (fromTextBox.fontSize, 20.0f);
    EXPECT_EQ (fromTextBox.textColour, juce::Colour (0xffff0000));
    EXPECT_EQ (fromTextBox.bgColour, juce::Colour (0xff00ff00));
    EXPECT_EQ (fromTextBox.headlineColour, juce::Colour (0xff0000ff)) << "the colour of the first headline rule";
    EXPECT_TRUE (fromTextBox.useSpecialBoldFont);
    // Headline sizes are factors of the text size and index 1 is h2: 30 / 20 = 1.5.
    EXPECT_FLOAT_EQ (fromTextBox.headlineFontSize[1], 1.5f);
    // The margins are filled in the order of the rules that set them and not by headline level, so
    // h4 comes second here and not fourth.
    EXPECT_EQ (fromTextBox.margins[0].elementType, (int) simple_css::ElementType::Headline2);
    EXPECT_FLOAT_EQ (fromTextBox.margins[0].top, 7.0f);
    EXPECT_EQ (fromTextBox.margins[1].elementType, (int) simple_css::ElementType::Headline4);
    EXPECT_FLOAT_EQ (fromTextBox.margins[1].bottom, 3.0f);

    EXPECT_EQ (fromTextBox.font, fromDialog.font);
    EXPECT_EQ (fromTextBox.boldFont, fromDialog.boldFont);
    EXPECT_EQ (fromTextBox.fontSize, fromDialog.fontSize);
    EXPECT_EQ (fromTextBox.useSpecialBoldFont, fromDialog.useSpecialBoldFont);
    EXPECT_EQ (fromTextBox.textColour, fromDialog.textColour);
    EXPECT_EQ (fromTextBox.headlineColour, fromDialog.headlineColour);
    EXPECT_EQ (fromTextBox.bgColour, fromDialog.bgColour);
    EXPECT_EQ (fromTextBox.codeColour, fromDialog.codeColour);

    for (int i = 0; i < 4; ++i)
        EXPECT_FLOAT_EQ (fromTextBox.headlineFontSize[i], fromDialog.headlineFontSize[i]) << "h" << (i + 1);

    // Compares all the slots, so an entry that one of the two looks has in excess fails as well.
    for (int i = 0; i < MarkdownLayout::StyleData::numMargins; ++i)
    {
        EXPECT_EQ (fromTextBox.margins[i].elementType, fromDialog.margins[i].elementType) << i;
        EXPECT_FLOAT_EQ (fromTextBox.margins[i].top, fromDialog.margins[i].top) << i;
        EXPECT_FLOAT_EQ (fromTextBox.margins[i].bottom, fromDialog.margins[i].bottom) << i;
    }
}

// Paints several kinds of widget together, with a flex row inside, so that layout, styling and
// drawing are checked in one image.
TEST_F (DynamicWidgetTest, AStyledContainerPaintsItsWidgets)
{
    // The raw string keeps the \n between the two items as an escape; in the script it becomes the
    // line break that separates them.
    show (R"([{"type": "Slider", "id": "Knob", "x": 10, "y": 10, "width": 80, "height": 80, "defaultValue": 0.7},
              {"type": "ComboBox", "id": "Mode", "x": 100, "y": 10, "width": 180, "height": 28, "items": "Warm\nBright", "defaultValue": 1},
              {"type": "Viewport", "id": "Row", "x": 100, "y": 50, "width": 180, "height": 40, "childComponents": [
                  {"type": "Button", "id": "On", "text": "On", "width": 80, "height": 30},
                  {"type": "Button", "id": "Off", "text": "Off", "width": 80, "height": 30}]},
              {"type": "Table", "id": "Curve", "x": 10, "y": 100, "width": 270, "height": 90}])",
          R"(
        body { background: #202428; }
        #Row { display: flex; flex-direction: row; gap: 10px; padding: 5px; background: #303840; border-radius: 4px; }
    )");

    ASSERT_NE (waitForWidget<dyncomp::Slider> ("Knob"), nullptr);
    ASSERT_NE (waitForWidget<dyncomp::Button> ("Off"), nullptr);
    auto* combo = waitForWidget<dyncomp::ComboBox> ("Mode");
    ASSERT_NE (combo, nullptr);
    // The combo box counts from one: the default value 1 shows the first item, "Warm".
    ASSERT_TRUE (runMessageLoopUntil ("the combo box text", [&] { return combo->getInnerComponent().getText() == "Warm"; }));
    // Gives the remaining updates time to finish before painting. The waits above cover the knob,
    // the last button and the combo box, but not the texts or the layout of the row.
    runMessageLoopFor (100);

    auto* wrapperComponent = wrapperOf<DynamicComponentWrapper> ("dc")->getWrapperComponent();
    // Checked before painting, since a container of another size could not match the reference
    // image.
    ASSERT_EQ (wrapperComponent->getWidth(), 300);

    const auto image = paintAtScale (*wrapperComponent, 1.0f);
    EXPECT_TRUE (matchesReferenceImage (image, "dynamic-container.png", { 24, 0.02 }));
}

// The class property is read as a list of selectors: a point marks a class, a hash sign the id,
// and other words are skipped.
TEST_F (DynamicWidgetTest, ClassesStayOnTheWidgetAndOnlyPointAndHashEntriesSelect)
{
    show (R"({"type": "Panel", "id": "P", "class": ".first"})");

    auto* panel = waitForWidget<dyncomp::Panel> ("P");
    ASSERT_NE (panel, nullptr);

    // Asks the styled component at each call and sorts the names, so the result does not depend on
    // the order in which the classes were added.
    const auto classesOf = [panel]
    {
        juce::StringArray names;

        for (const auto& c : simple_css::getClassSelectorsFromComponent (panel->getStyledComponent()))
            names.add (c.toString());

        names.sort (false);
        return names.joinIntoString (" ");
    };

    ASSERT_TRUE (runMessageLoopUntil ("the first class", [&] { return classesOf() == ".first"; }));

    // A word without a point is no class selector; a hash sign names the id; a class that
    // leaves the property stays on the component.
    ASSERT_TRUE (run ("top.getComponent('P').set('class', '.second   plain .second #Named');").wasOk());
    ASSERT_TRUE (runMessageLoopUntil ("the second class", [&] { return classesOf().contains (".second"); }));
    // ".second" is written twice in the property and appears once here. "plain" is missing, and
    // ".first" is still there although the new property no longer names it.
    EXPECT_EQ (classesOf(), ".first .second");
    // The id is stored without its hash sign.
    EXPECT_EQ (panel->getStyledComponent()->getProperties()[simple_css::ComponentPropertyIds::id].toString(), "Named");
}

// Keeps three things apart: the value stored in the tree, the default of the node, and what the
// slider shows at the moment.
TEST_F (DynamicWidgetTest, RefreshRequestsShowTheStoredOrTheDefaultValueAndLeaveTheValuesAlone)
{
    show (R"([{"type": "Slider", "id": "S", "defaultValue": 0.25}, {"type": "Slider", "id": "NoDefault"}])");

    auto* s = waitForWidget<dyncomp::Slider> ("S");
    ASSERT_NE (s, nullptr);
    ASSERT_TRUE (runMessageLoopUntil ("the default value", [&] { return s->getInnerSlider()->getValue() == 0.25; }));

    // A node with an id but no default writes nothing into the values.
    EXPECT_FALSE (values().hasProperty ("NoDefault"));

    // The script constant s is used again by the calls below, so it is declared once here.
    ASSERT_TRUE (run ("const var s = top.getComponent('S'); s.setValue(0.75);").wasOk());
    ASSERT_TRUE (runMessageLoopUntil ("the stored value", [&] { return s->getInnerSlider()->getValue() == 0.75; }));

    // The default is shown, the stored value stays; "changed" shows it again.
    ASSERT_TRUE (run ("top.resetValueToDefault(true);").wasOk());
    ASSERT_TRUE (runMessageLoopUntil ("the default shown", [&] { return s->getInnerSlider()->getValue() == 0.25; }));
    // Showing the default is a matter of the widget alone: the slider is at 0.25 while the tree
    // still holds 0.75.
    EXPECT_EQ ((double) values()["S"], 0.75);

    // Asks for a refresh without a new value, so the slider goes back from 0.25 to the stored
    // 0.75.
    ASSERT_TRUE (run ("s.changed();").wasOk());
    ASSERT_TRUE (runMessageLoopUntil ("the stored value again", [&] { return s->getInnerSlider()->getValue() == 0.75; }));

    // Losing the focus reaches no child, even when asked to: the value shown stays.
    s->getInnerSlider()->setValue (0.5, juce::dontSendNotification);
    // The slider stands at 0.5, which is neither the stored 0.75 nor the default 0.25, so a
    // refresh of either kind would be noticed.
    ASSERT_TRUE (run ("top.loseFocus(true); s.sendRepaintMessage(true);").wasOk());
    // Nothing is expected to happen, so there is no condition to wait for; the loop runs for a
    // fixed time to let an unwanted refresh show itself.
    runMessageLoopFor (50);
    EXPECT_EQ (s->getInnerSlider()->getValue(), 0.5);
    EXPECT_EQ ((double) values()["S"], 0.75);
}

// A colour takes two routes from the node: to the colour ids of the component, and as text into
// the variables of its sheet.
TEST_F (DynamicWidgetTest, ColourPropertiesSetTheColourIdsAndBecomeHashTextsOfTheSheet)
{
    // The number 4279246896 is 0xFF102030 in decimal. The other colour is given as text, so both
    // ways of storing one are covered.
    show (R"({"type": "Panel", "id": "P", "bgColour": 4279246896, "textColour": "0xFFAABBCC"})", "body { background: #202428; } div { color: #ffffff; }");

    auto* panel = waitForWidget<dyncomp::Panel> ("P");
    ASSERT_NE (panel, nullptr);

    struct Case { int colourId; juce::uint32 expected; };

    const Case cases[] = {
        { dyncomp::Base::bgColourId,    0xFF102030 },     // stored as a number
        { dyncomp::Base::textColourId,  0xFFAABBCC },     // stored as text
        { dyncomp::Base::itemColourId,  0x33FFFFFF },     // the defaults of missing properties
        { dyncomp::Base::itemColour2Id, 0x33FFFFFF },
    };

    // Waits for one colour that differs from its default; the table then checks it again with the
    // others.
    ASSERT_TRUE (runMessageLoopUntil ("the colour ids", [&] { return panel->getStyledComponent()->findColour (dyncomp::Base::bgColourId).getARGB() == 0xFF102030; }));

    for (const auto& c : cases)
        EXPECT_EQ (panel->getStyledComponent()->findColour (c.colourId).getARGB(), c.expected) << juce::String::toHexString (c.colourId);

    // The colours become variables of the widget's sheet, as a hash sign and eight upper-case
    // digits, whether stored as a number or as text; the root's come from the defaults.
    auto* cssRoot = simple_css::CSSRootComponent::find (panel);
    ASSERT_NE (cssRoot, nullptr);

    // Reads a variable from the sheet that belongs to the component at the time of the call. "no
    // sheet" matches none of the expected texts and makes a failure easy to read.
    const auto variable = [&] (juce::Component* c, const char* name)
    {
        auto sheet = cssRoot->css.getForComponent (c);
        return sheet != nullptr ? sheet->getPropertyVariable (name) : juce::String ("no sheet");
    };

    // Changes one colour as a number and one as text, so the format can be checked for both. The
    // lower-case digits of the number have to come out in upper case.
    ASSERT_TRUE (run ("top.set('bgColour', 0xff0a0b0c); top.set('itemColour', '0xFFABCDEF');").wasOk());
    ASSERT_TRUE (runMessageLoopUntil ("the variables", [&] { return variable (panel, "bgColour") == "#FF0A0B0C"; }));

    EXPECT_EQ (variable (panel, "itemColour"), "#FFABCDEF");
    // Not touched by the script above, so it still has the colour of the description.
    EXPECT_EQ (variable (panel, "textColour"), "#FFAABBCC");
    EXPECT_EQ (variable (panel, "itemColour2"), "#33FFFFFF");
    EXPECT_EQ (variable (panel, "id"), "P");
    // The description gives no width, so this is the default of a node, and it arrives in the
    // sheet as plain digits without a unit.
    EXPECT_EQ (variable (panel, "width"), "128");

    EXPECT_EQ (variable (root(), "bgColour"), "#80000000");
    EXPECT_EQ (variable (root(), "textColour"), "#CCFFFFFF");
    // The root's width is that of the container, which show sets to 300.
    EXPECT_EQ (variable (root(), "width"), "300");
}

} // namespace kobu::test
