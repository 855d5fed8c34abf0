// The widgets of a dynamic container on a shown script interface: the factory's types, the
// wrapper that rebuilds for every new model, radio buttons under one root, sliders and combo
// boxes that show and write their values, the drag container's stacking, and a styled
// container painted against a reference image.

#include "../../ui/WrapperTestHelpers.h"

#include "scripting/components/ScriptDynamicContainer.h"
#include "scripting/components/dynamic/ui/Button.h"
#include "scripting/components/dynamic/ui/ComboBox.h"
#include "scripting/components/dynamic/ui/ComplexDataEditor.h"
#include "scripting/components/dynamic/ui/DragContainer.h"
#include "scripting/components/dynamic/ui/DynamicComponentWrapper.h"
#include "scripting/components/dynamic/ui/Factory.h"
#include "scripting/components/dynamic/ui/FlexBox.h"
#include "scripting/components/dynamic/ui/Root.h"
#include "scripting/components/dynamic/ui/Slider.h"
#include "scripting/components/dynamic/ui/TextBox.h"
#include "complexdata/ValueToTextConverter.h"
#include "support/MessageLoop.h"
#include "ui/widgets/KoSlider.h"

namespace kobu::test
{

using ScriptCreatedComponentWrappers::DynamicComponentWrapper;

namespace
{
    /** The widget of the node with that id below the component, depth first. */
    template <typename T>
    T* findDynamicWidget (juce::Component* c, const juce::String& id)
    {
        if (auto* b = dynamic_cast<dyncomp::Base*> (c); b != nullptr && b->getNode()["id"].toString() == id)
            return dynamic_cast<T*> (b);

        for (auto* child : c->getChildren())
            if (auto* found = findDynamicWidget<T> (child, id))
                return found;

        return nullptr;
    }
} // namespace

class DynamicWidgetTest : public WrapperTest
{
protected:
    /** Shows a container of 300 x 200 with the description (a JSON text). */
    void show (const juce::String& description, const juce::String& styleSheet = {})
    {
        build ("const var dc = Content.addDynamicContainer(\"dc\", 0, 0);\n"
               "dc.set(\"width\", 300); dc.set(\"height\", 200);\n"
               "const var top = dc.setData(" + description + ");\n");

        if (styleSheet.isNotEmpty())
        {
            ASSERT_TRUE (shown->setStyleSheets (styleSheet).wasOk());
        }

        deliverPropertyChanges();
        container = dynamic_cast<ScriptingApi::Content::ScriptDynamicContainer*> (component ("dc"));
        ASSERT_NE (container, nullptr);
    }

    dyncomp::Root* root()
    {
        auto* w = wrapperOf<DynamicComponentWrapper> ("dc");
        return w != nullptr && w->getWrapperComponent() != nullptr ? w->getWrapperComponent()->getRoot() : nullptr;
    }

    template <typename T>
    T* widget (const char* id)
    {
        auto* r = root();
        return r != nullptr ? findDynamicWidget<T> (r, id) : nullptr;
    }

    /** Waits until the widget of the id exists. */
    template <typename T>
    T* waitForWidget (const char* id)
    {
        T* w = nullptr;
        EXPECT_TRUE (runMessageLoopUntil (std::string ("the widget ") + id, [&] { return (w = widget<T> (id)) != nullptr; }));
        return w;
    }

    juce::ValueTree values() { return container->getData()->valuesTree; }

    ScriptingApi::Content::ScriptDynamicContainer* container = nullptr;
};

TEST_F (DynamicWidgetTest, TheFactoryMakesWidgetsByTheExactTypeName)
{
    show (R"([{"type": "Viewport", "id": "V"}, {"type": "slider", "id": "Lower"}, {"type": "", "id": "Empty"},
              {"type": "Unknown", "id": "U"}, {"type": "ScriptSlider", "id": "S"}, {"type": "Table", "id": "T"},
              {"type": "DragContainer", "id": "D"}, {"type": "Filter", "id": "F"}])");

    ASSERT_NE (waitForWidget<dyncomp::Slider> ("S"), nullptr);
    EXPECT_NE (widget<dyncomp::FlexBox> ("V"), nullptr);
    EXPECT_NE (widget<dyncomp::ComplexDataEditor<TableEditor>> ("T"), nullptr);
    EXPECT_NE (widget<dyncomp::DragContainer> ("D"), nullptr);

    for (auto* id : { "Lower", "Empty", "U", "F" })
        EXPECT_EQ (widget<dyncomp::Base> (id), nullptr) << id;

    EXPECT_EQ (root()->getChildWidgets().size(), 4);
}

TEST_F (DynamicWidgetTest, ANewModelReplacesTheRootAndSlidersFollowTheirValues)
{
    show (R"({"type": "ScriptSlider", "id": "A", "min": 10, "max": 20, "defaultValue": 12, "style": "Horizontal", "mode": "Frequency"})");

    auto* s = waitForWidget<dyncomp::Slider> ("A");
    ASSERT_NE (s, nullptr);
    ASSERT_NE (s->getInnerSlider(), nullptr);
    EXPECT_EQ (root()->getWidth(), 300);

    ASSERT_TRUE (runMessageLoopUntil ("the range", [&] { return s->getInnerSlider()->getMaximum() == 20.0; }));
    EXPECT_EQ (s->getInnerSlider()->getSliderStyle(), juce::Slider::LinearBar);
    EXPECT_EQ (s->getInnerSlider()->getTextFromValue (15.0), ValueToTextConverter::createForMode ("Frequency") (15.0));
    EXPECT_NE (s->getInnerSlider()->getTextFromValue (15.0), juce::String (15.0));
    ASSERT_TRUE (runMessageLoopUntil ("the default value", [&] { return s->getInnerSlider()->getValue() == 12.0; }));

    // The user's change reaches the values tree; a value written there reaches the slider.
    s->getInnerSlider()->setValue (15.0, juce::sendNotificationSync);
    EXPECT_EQ ((double) values()["A"], 15.0);

    values().setProperty ("A", 18.0, nullptr);
    ASSERT_TRUE (runMessageLoopUntil ("the new value", [&] { return s->getInnerSlider()->getValue() == 18.0; }));

    auto* firstRoot = root();
    ASSERT_TRUE (run ("dc.setData({'type': 'Button', 'id': 'B'});").wasOk());
    ASSERT_NE (waitForWidget<dyncomp::Button> ("B"), nullptr);
    EXPECT_NE (root(), firstRoot);
    EXPECT_EQ (widget<dyncomp::Slider> ("A"), nullptr);
}

TEST_F (DynamicWidgetTest, ASliderNamingAModuleParameterIsConnectedToIt)
{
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
    ASSERT_TRUE (runMessageLoopUntil ("the connection", [&] { return dynamic_cast<KoSlider*> (unconnected->getInnerSlider()) != nullptr; }));
}

TEST_F (DynamicWidgetTest, TextBoxesTakeTheHeightOfTheirText)
{
    show (R"([{"type": "TextBox", "id": "Short", "width": 200, "height": 10, "text": "One line"},
              {"type": "TextBox", "id": "Long", "width": 200, "height": 10,
               "text": "# Title\n\nA first paragraph.\n\nA second paragraph.\n\nA third one."}])");

    auto* shortBox = waitForWidget<dyncomp::TextBox> ("Short");
    auto* longBox = waitForWidget<dyncomp::TextBox> ("Long");
    ASSERT_NE (shortBox, nullptr);
    ASSERT_NE (longBox, nullptr);

    const auto nodes = container->getData()->dataTree;
    ASSERT_TRUE (runMessageLoopUntil ("the heights", [&] { return (double) nodes.getChild (1)["height"] > 10.0; }));
    ASSERT_TRUE (runMessageLoopUntil ("the short height", [&] { return (double) nodes.getChild (0)["height"] > 10.0; }));

    EXPECT_GT ((double) nodes.getChild (1)["height"], (double) nodes.getChild (0)["height"]);
    ASSERT_TRUE (runMessageLoopUntil ("the widget height", [&] { return longBox->getHeight() == (int) (double) nodes.getChild (1)["height"]; }));
}

TEST_F (DynamicWidgetTest, RadioButtonsUnderOneRootWriteOneTrueValue)
{
    show (R"([{"type": "Button", "id": "R1", "radioGroupId": 1},
              {"type": "Panel", "id": "P", "childComponents": [{"type": "Button", "id": "R2", "radioGroupId": 1, "defaultValue": true}]},
              {"type": "Button", "id": "R3", "radioGroupId": 1, "defaultValue": true},
              {"type": "Button", "id": "Other", "radioGroupId": 2, "defaultValue": true}])");

    auto* r1 = waitForWidget<dyncomp::Button> ("R1");
    ASSERT_NE (r1, nullptr);
    ASSERT_NE (waitForWidget<dyncomp::Button> ("R2"), nullptr);
    ASSERT_TRUE (runMessageLoopUntil ("the radio group", [&] { return r1->getInnerComponent().getRadioGroupId() == 1; }));

    r1->getInnerComponent().triggerClick();
    ASSERT_TRUE (runMessageLoopUntil ("the click", [&] { return values().hasProperty ("R1"); }));

    const std::pair<const char*, bool> expected[] = { { "R1", true }, { "R2", false }, { "R3", false }, { "Other", true } };

    for (const auto& [id, value] : expected)
        EXPECT_EQ ((bool) values()[id], value) << id;

    ASSERT_TRUE (runMessageLoopUntil ("the other buttons to show it", [&]
    {
        return ! widget<dyncomp::Button> ("R3")->getInnerComponent().getToggleState();
    }));
}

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

    const int expectedY[] = { 3, 43, 83 };

    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ ((int) node.getChild (i)["y"], expectedY[i]) << i;
        EXPECT_EQ ((int) node.getChild (i)["x"], 3) << i;
        EXPECT_EQ ((int) node.getChild (i)["width"], 294) << i;
        EXPECT_EQ (d->getChildWidgets()[i]->getBounds(), juce::Rectangle<int> (3, expectedY[i], 294, 40)) << i;
    }

    // A value puts the items in its order.
    values().setProperty ("D", juce::Array<juce::var> { 2, 0, 1 }, nullptr);
    ASSERT_TRUE (runMessageLoopUntil ("the new order", [&] { return (int) node.getChild (2)["y"] == 3; }));
    EXPECT_EQ ((int) node.getChild (0)["y"], 43);
    EXPECT_EQ ((int) node.getChild (1)["y"], 83);
}

TEST_F (DynamicWidgetTest, AStyledContainerPaintsItsWidgets)
{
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
    ASSERT_TRUE (runMessageLoopUntil ("the combo box text", [&] { return combo->getInnerComponent().getText() == "Warm"; }));
    runMessageLoopFor (100);

    auto* wrapperComponent = wrapperOf<DynamicComponentWrapper> ("dc")->getWrapperComponent();
    ASSERT_EQ (wrapperComponent->getWidth(), 300);

    const auto image = paintAtScale (*wrapperComponent, 1.0f);
    EXPECT_TRUE (matchesReferenceImage (image, "dynamic-container.png", { 24, 0.02 }));
}

} // namespace kobu::test
