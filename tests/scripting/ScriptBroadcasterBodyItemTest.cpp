// The body items of a broadcaster's map: which body each kind of source and target gets for
// its children, the live property rows and their display modes, the sizes that follow the
// rows, the module connection viewer, the array display of a script target, the callback
// owner's and the call sites' rows (with the run count and the active place), and the items
// of a few sources against a reference image.

#include "components/ComponentTestHelpers.h"
#include "../complexdata/ComplexDataTestHelpers.h"

#include "complexdata/ui/MultiChannelAudioBufferDisplay.h"
#include "complexdata/ui/TableEditor.h"
#include "complexdata/ui/XYZMultiChannelAudioBufferEditor.h"
#include "core/modules/ProcessorHelpers.h"
#include "core/synth/ModulatorSynth.h"
#include "modules/modulators/LfoModulator.h"
#include "scripting/api/ScriptBroadcaster.h"
#include "scripting/api/broadcaster/ModuleParameterListener.h"
#include "scripting/api/broadcaster/ScriptCallListener.h"
#include "scripting/api/broadcaster/ui/BroadcasterItemView.h"
#include "scripting/api/broadcaster/ui/CallItem.h"
#include "scripting/api/broadcaster/ui/ComplexDataEditorItem.h"
#include "scripting/api/broadcaster/ui/ComponentPropertyMapItem.h"
#include "scripting/api/broadcaster/ui/ComponentValueDisplay.h"
#include "scripting/api/broadcaster/ui/DebugableObjectItem.h"
#include "scripting/api/broadcaster/ui/LiveUpdateVarBody.h"
#include "scripting/api/broadcaster/ui/ModuleConnectionViewer.h"
#include "scripting/api/broadcaster/ui/PrimitiveArrayDisplay.h"
#include "scripting/api/broadcaster/ui/RadioButtonItem.h"
#include "scripting/api/broadcaster/ui/RefreshBlinkItem.h"
#include "scripting/api/broadcaster/ui/SimpleVarBody.h"
#include "scripting/api/broadcaster/ui/SpecViewer.h"
#include "support/ComponentImage.h"
#include "ui/tiles/FloatingTile.h"
#include "ui/tiles/FloatingTilePopup.h"
#include "ui/widgets/JSONEditor.h"
#include "support/ReferenceImage.h"

#include <cmath>
#include <functional>
#include <memory>
#include <stdexcept>
#include <typeinfo>

namespace kobu::test
{

using ScriptBroadcaster = ScriptingObjects::ScriptBroadcaster;
using ScriptingObjects::BroadcasterItemView;

namespace
{
    /** The dark background of the debugger behind the items. */
    struct BodyItemBackground : public juce::Component
    {
        // The fill is opaque, so nothing behind the items shows through in the images. Each
        // channel is 0x26, 38 of 255 or about 0.15, which leaves room below the brightness limits
        // of 0.2, 0.3 and 0.5 that the pixel checks use.
        void paint (juce::Graphics& g) override         { g.fillAll (juce::Colour (0xFF262626)); }
    };

    // Takes the font from the row class itself, so the expected widths are measured with the same
    // font as the row labels and follow any change to it.
    juce::Font menlo14()
    {
        return LiveUpdateVarBody::getLabelFont();
    }

    // Rounds up, so a text of 41.2 pixels counts as 42. The size checks add the fixed padding of
    // each body to this whole number, so rounding down or to nearest here would make them miss by
    // a pixel.
    int textWidth (const juce::String& text)
    {
        return (int) std::ceil (menlo14().getStringWidthFloat (text));
    }

    /** A component of the map that knows the main controller, as the factories ask for. */
    struct MapParent : public juce::Component,
                       public ControlledObject
    {
        // Serves as the parent for a factory that is called directly, without a
        // BroadcasterItemView around it. It must be a component and a ControlledObject at once,
        // because the factory gets only the one pointer and finds the main controller through it.
        explicit MapParent (MainController* m) : ControlledObject (m) {}
    };

    /** A press on the middle of the component. */
    juce::MouseEvent clickOn (juce::Component& c)
    {
        // The position is in the component's own coordinates, so a body of 128 x 32 is pressed at
        // (64, 16). The event is handed straight to mouseDown, with no hit test, and it carries no
        // modifiers, one click and no drag.
        const juce::Point<float> p ((float) c.getWidth() * 0.5f, (float) c.getHeight() * 0.5f);
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), p, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                 &c, &c, juce::Time(), p, juce::Time(), 1, false);
    }

    /** The colour at a point of a painted image. */
    juce::Colour pixelAt (const juce::Image& image, int x, int y)
    {
        return image.getPixelAt (x, y);
    }
}

// Each test starts from the same small interface and a broadcaster "bc" with three arguments, then
// runs more script on top of it. Variables stay alive between runs, which lets a test change a
// component or an array after its view was built and check what the next tick makes of it.
class ScriptBroadcasterBodyItemTest : public ContentTest
{
protected:
    void SetUp() override
    {
        ContentTest::SetUp();
        runInit ("const var A = Content.addButton(\"A\", 0, 0);\n"
                 "const var B = Content.addButton(\"B\", 0, 40);\n"
                 "const var K = Content.addKnob(\"K\", 0, 80);\n"
                 "const var L = Content.addLabel(\"L\", 0, 140);\n"
                 "const var P = Content.addPanel(\"P\", 200, 0);\n"
                 "var bc = Engine.createBroadcaster({\"id\": \"map\", \"args\": [\"component\", \"property\", \"value\"]});\n");
    }

    void runOk (const juce::String& code)
    {
        const auto r = run (code);
        // The assertion leaves only this helper. After a script error the failure is recorded, but
        // the calling test carries on with its next line, so later failures in the same test can
        // be mere consequences of this one.
        ASSERT_TRUE (r.wasOk()) << r.getErrorMessage();
    }

    ScriptBroadcaster& broadcaster (const juce::String& name)
    {
        // The cast gives null both for a variable that holds no object and for an object of
        // another class. Fatal assertions need a function that returns void, so this one throws,
        // and googletest reports the exception as a failure of the test.
        if (auto* b = dynamic_cast<ScriptBroadcaster*> (get (name).getObject()))
            return *b;

        throw std::runtime_error ("no broadcaster in " + name.toStdString());
    }

    /** The view of the item: its bodies are the view's children. */
    std::unique_ptr<BroadcasterItemView> viewOf (const ScriptBroadcaster::ItemBase* item)
    {
        if (item == nullptr)
            throw std::runtime_error ("no item");

        return std::make_unique<BroadcasterItemView> (&mc, *item);
    }
};

// Every row attaches one source or target to a new broadcaster, builds the view of that item and
// checks the number and class of the bodies. A new kind of source or target needs only a new row
// here.
TEST_F (ScriptBroadcasterBodyItemTest, EachKindOfItemGetsTheBodiesOfItsOwnKind)
{
    const struct
    {
        const char* name;
        const char* code;         // adds one item to a new broadcaster "x"
        // Decides where the item is looked up afterwards: the last source of "x", or its first
        // target.
        bool isSource;
        int numBodies;
        // Runs on every body of the view, not just the first. The rows for default bodies compare
        // typeid, which demands exactly SimpleVarBody, where a dynamic_cast would also let a
        // derived class through.
        std::function<bool (ComponentWithPreferredSize*)> isExpectedBody;
    } cases[] = {
        { "a value source",    "x.attachToComponentValue([A, K], \"s\");", true, 2,
          [] (ComponentWithPreferredSize* b) { return dynamic_cast<ScriptingObjects::ComponentValueDisplay*> (b) != nullptr; } },
        { "a property source", "x.attachToComponentProperties(A, [\"text\", \"visible\"], \"s\");", true, 1,
          [] (ComponentWithPreferredSize* b) { return dynamic_cast<ScriptingObjects::ComponentPropertyMapItem*> (b) != nullptr; } },
        { "a radio group",     "A.set(\"radioGroup\", 3); B.set(\"radioGroup\", 3); x.attachToRadioGroup(3, \"s\");", true, 2,
          [] (ComponentWithPreferredSize* b) { return dynamic_cast<ScriptingObjects::RadioButtonItem*> (b) != nullptr; } },
        { "a module source",   "x.attachToModuleParameter(\"Sine\", [\"Gain\"], \"s\");", true, 1,
          [] (ComponentWithPreferredSize* b) { return dynamic_cast<ScriptingObjects::ModuleConnectionViewer*> (b) != nullptr; } },
        { "the processing-spec source", "x.attachToProcessingSpecs(\"s\");", true, 2,
          [] (ComponentWithPreferredSize* b)
          {
              auto* v = dynamic_cast<ScriptingObjects::SpecViewer*> (b);
              return v != nullptr && v->getPreferredWidth() == 128 && v->getPreferredHeight() == 50;
          } },
        { "a visibility source (the default bodies)", "x.attachToComponentVisibility([A, B], \"s\");", true, 2,
          [] (ComponentWithPreferredSize* b) { return typeid (*b) == typeid (SimpleVarBody); } },
        { "the interface size (the default bodies)", "x.attachToInterfaceSize(\"s\");", true, 2,
          [] (ComponentWithPreferredSize* b) { return typeid (*b) == typeid (SimpleVarBody); } },
        { "the offline switch (the default body)", "x.attachToNonRealtimeChange(\"s\");", true, 1,
          [] (ComponentWithPreferredSize* b) { return typeid (*b) == typeid (SimpleVarBody); } },
        { "a timer owner",     "P.setTimerCallback(x);", true, 1,
          [] (ComponentWithPreferredSize* b) { return dynamic_cast<ScriptingObjects::DebugableObjectItem*> (b) != nullptr; } },
        { "a property target", "x.addComponentPropertyListener([A, B], [\"text\"], \"t\", function(i, v) { return v; });", false, 2,
          [] (ComponentWithPreferredSize* b) { return dynamic_cast<ScriptingObjects::ComponentPropertyMapItem*> (b) != nullptr; } },
        { "a value target",    "x.addComponentValueListener(K, \"t\", 0);", false, 1,
          [] (ComponentWithPreferredSize* b) { return dynamic_cast<ScriptingObjects::ComponentValueDisplay*> (b) != nullptr; } },
        { "a refresh target",  "x.addComponentRefreshListener([A, K], \"repaint\", \"t\");", false, 2,
          [] (ComponentWithPreferredSize* b) { return dynamic_cast<ScriptingObjects::RefreshBlinkItem*> (b) != nullptr; } },
        { "a function target of plain values", "x.addListener([1, 2, 3], \"t\", function(a, b, c) {});", false, 1,
          [] (ComponentWithPreferredSize* b) { return dynamic_cast<PrimitiveArrayDisplay*> (b) != nullptr; } },
        { "a function target of a text",       "x.addListener(\"some text\", \"t\", function(a, b, c) {});", false, 1,
          [] (ComponentWithPreferredSize* b)
          {
              // The class alone would not show that the text arrived, so this row compares the
              // content as well.
              auto* s = dynamic_cast<SimpleVarBody*> (b);
              return s != nullptr && s->getText() == "some text";
          } },
    };

    for (const auto& c : cases)
    {
        // A and B outlive the rows, so the group number 3 set by the radio row has to be cleared,
        // or it would still apply to the rows after it. The new "x" starts without the items of
        // the row before, which is what makes target 0 the one this row adds.
        runOk ("A.set(\"radioGroup\", 0); B.set(\"radioGroup\", 0);\n"
               "var x = Engine.createBroadcaster({\"id\": \"x\", \"args\": [\"a\", \"b\", \"c\"]});\n");
        runOk (c.code);

        auto& b = broadcaster ("x");
        // Both branches are cast to the common base, since the conditional operator needs one type
        // for the two. The source is taken from the end of the list because that is where the one
        // just attached stands.
        auto* item = c.isSource ? static_cast<ScriptBroadcaster::ItemBase*> (b.getSource (b.getNumSources() - 1))
                                : static_cast<ScriptBroadcaster::ItemBase*> (b.getTarget (0));
        ASSERT_NE (item, nullptr) << c.name;

        auto view = viewOf (item);
        // Fatal on purpose: the height check below dereferences the first child, which would be
        // null in an empty view. Every row expects at least one body.
        ASSERT_EQ (view->getNumChildrenWithPreferredSize(), c.numBodies) << c.name;

        for (auto* body : view->children)
            EXPECT_TRUE (c.isExpectedBody (body)) << c.name << ": " << typeid (*body).name();

        // The view is as large as its bodies ask for.
        EXPECT_EQ (view->getWidth(), view->getPreferredWidth()) << c.name;
        // Only a lower bound, as it counts the header and the first body but neither further
        // bodies nor any margins.
        EXPECT_GE (view->getHeight(), BroadcasterItemView::headerHeight + view->children.getFirst()->getPreferredHeight()) << c.name;
    }
}

// Builds a row on its own around a fixed value, with no script property behind it, then checks the
// label, the preferred size and the painted indicator for each display mode.
TEST_F (ScriptBroadcasterBodyItemTest, ALiveRowShowsItsValueByTheDisplayModeOfItsProperty)
{
    const struct
    {
        const char* id;
        // Colours are 64-bit because an opaque ARGB value does not fit a signed 32-bit integer:
        // 0xFFFF0000 is 4294901760, above the limit of 2147483647.
        juce::var value;
        int mode;
        // Only the text mode writes the value behind the name. The colour and toggle modes end
        // after the colon and leave the value to the indicator, so their width does not depend on
        // it.
        const char* label;
        bool centreLit;           // the middle of the indicator at the right end
        juce::uint32 centreColour; // when not 0: the colour expected there
    } cases[] = {
        { "bgColour",   (juce::int64) 0xFFFF0000, LiveUpdateVarBody::colourMode, "bgColour: ",    true,  0xFFFF0000 },
        { "itemColour2", (juce::int64) 0xFF00FF00, LiveUpdateVarBody::colourMode, "itemColour2: ", true,  0xFF00FF00 },
        { "visible",    true,                     LiveUpdateVarBody::toggleMode, "visible: ",     true,  0 },
        { "enabled",    false,                    LiveUpdateVarBody::toggleMode, "enabled: ",     false, 0 },
        { "text",       "Hello",                  LiveUpdateVarBody::textMode,   "text: Hello",   false, 0 },
    };

    for (const auto& c : cases)
    {
        // The mode follows from the property id alone, without a look at the value. The id
        // "itemColour2" covers a colour whose name goes on after the word "Colour".
        const auto mode = ScriptingObjects::ComponentPropertyMapItem::getDisplayModeFor (c.id);
        EXPECT_EQ (mode, c.mode) << c.id;

        // The row reads its value through a function instead of storing one at creation. The
        // lambda captures this copy, so it does not refer back to the table.
        const auto value = c.value;
        LiveUpdateVarBody row ([value] { return value; }, c.id, nullptr);
        row.setDisplayMode (mode);
        EXPECT_EQ (row.getLabelText(), juce::String (c.label)) << c.id;
        EXPECT_EQ (row.getPreferredWidth(), textWidth (c.label) + 35) << c.id;
        EXPECT_EQ (row.getPreferredHeight(), 32);

        // The size fixes the pixels sampled below. The pill ends at x = 6 + 188 = 194, so the
        // indicator starts at 178 and covers 179 to 193 once reduced; the sampled 182 to 186 lies
        // well inside it. Another size here moves the indicator away from these points.
        row.setSize (200, 32);
        BodyItemBackground background;
        background.setSize (200, 32);
        background.addAndMakeVisible (row);
        const auto image = paintIntoImage (background);

        // The pill is (6, 8, 188, 16); the indicator square its last 16 pixels, reduced by 1.
        const juce::Rectangle<int> centre (182, 14, 4, 4);
        EXPECT_EQ (maxBrightness (image, centre) > 0.5f, c.centreLit) << c.id;

        if (c.centreColour != 0)
        {
            // An exact comparison works because (184, 16) is far from the indicator's edges, where
            // anti-aliasing would mix in the background.
            EXPECT_EQ (pixelAt (image, 184, 16), juce::Colour (c.centreColour)) << c.id;
        }
    }
}

TEST_F (ScriptBroadcasterBodyItemTest, APropertyItemTakesItsSizeFromItsRowsAndGrowsWithItsText)
{
    runOk ("L.set(\"text\", \"ab\");\n"
           "bc.attachToComponentProperties(L, [\"text\", \"visible\", \"textColour\"], \"s\");");

    // One component gives one child, whatever the number of its properties: the three properties
    // become rows inside a single body.
    auto children = broadcaster ("bc").getSource (0)->createChildArray();
    ASSERT_EQ (children.size(), 1);
    // A value that is no object is turned down with null, and the missing parent makes no
    // difference to that.
    EXPECT_EQ (ScriptingObjects::ComponentPropertyMapItem::create (nullptr, juce::var (4)), nullptr);

    BroadcasterItemView view (&mc, *broadcaster ("bc").getSource (0));
    ASSERT_EQ (view.getNumChildrenWithPreferredSize(), 1);
    auto* item = dynamic_cast<ScriptingObjects::ComponentPropertyMapItem*> (view.children[0]);
    ASSERT_NE (item, nullptr);
    ASSERT_EQ (item->getNumChildrenWithPreferredSize(), 3);

    // Three rows of 32 inside margins of 24 and 5.
    EXPECT_EQ (item->getPreferredHeight(), 96 + 24 + 5);

    auto* textRow = dynamic_cast<LiveUpdateVarBody*> (item->children[0]);
    ASSERT_NE (textRow, nullptr);
    EXPECT_EQ (textRow->getLabelText(), "text: ab");
    // The widest row decides, plus 5 pixels on each side. The row in the middle is left out
    // because "visible: " has 9 characters against the 12 of "textColour: " and asks for the same
    // padding.
    EXPECT_EQ (item->getPreferredWidth(), juce::jmax (textRow->getPreferredWidth(), item->children[2]->getPreferredWidth()) + 10);
    EXPECT_EQ (item->getWidth(), item->getPreferredWidth());
    EXPECT_EQ (textRow->getWidth(), item->getWidth() - 10) << "rows take the inner width";

    // A longer text: at the next tick the row flashes and the outermost item takes its new size.
    runOk ("L.set(\"text\", \"a much longer text than before\");");
    // Taken after the script has run and before the tick. The row polls its property in
    // timerCallback, which the test calls by hand, so the growth measured below belongs to that
    // one call and not to a running timer.
    const auto widthBefore = view.getWidth();
    textRow->timerCallback();
    // A changed value sets the level to 1, and the same tick already takes off the first step of
    // 0.05. The next tick without a change therefore gives 0.9.
    EXPECT_FLOAT_EQ (textRow->getBlinkAlpha(), 0.95f);
    EXPECT_EQ (textRow->getLabelText(), "text: a much longer text than before");
    EXPECT_GT (view.getWidth(), widthBefore);
    EXPECT_EQ (view.getWidth(), view.getPreferredWidth());
    EXPECT_EQ (item->getWidth(), item->getPreferredWidth()) << "the view laid its bodies out again";
    // Not an equality: the row is stretched to the inner width of the item, which another row or
    // the view may make wider than this text needs.
    EXPECT_GE (textRow->getWidth(), textRow->getPreferredWidth());

    // An unchanged value only fades.
    textRow->timerCallback();
    EXPECT_FLOAT_EQ (textRow->getBlinkAlpha(), 0.9f);

    // The on/off row follows the property too.
    auto* visibleRow = dynamic_cast<LiveUpdateVarBody*> (item->children[1]);
    ASSERT_NE (visibleRow, nullptr);
    EXPECT_EQ (visibleRow->getText(), "true");
    runOk ("L.set(\"visible\", false);");
    visibleRow->timerCallback();
    // Off is an empty text, not "false", so code that reads this row has to test for emptiness.
    EXPECT_EQ (visibleRow->getText(), "");
}

// A value opens the viewer only if it is a plain object or an array. A script object such as the
// knob is also an object inside its var, but it shows its name and opens nothing.
TEST_F (ScriptBroadcasterBodyItemTest, APlainBodyShowsItsTextAndOpensObjectsOnly)
{
    auto* knob = component ("K");
    ASSERT_NE (knob, nullptr);

    juce::DynamicObject::Ptr object (new juce::DynamicObject());
    object->setProperty ("a", 1);

    const struct
    {
        const char* name;
        juce::var value;
        juce::String text;
        bool opensViewer;
    } cases[] = {
        { "a number",        2.5,                               "2.5",                    false },
        { "a text",          "abc",                             "abc",                    false },
        { "a script object", juce::var (knob),                  knob->getDisplayName(),   false },
        { "an object",       juce::var (object.get()),          "{\"a\": 1}",             true  },
        { "an array",        juce::var (juce::Array<juce::var> { 1, 2 }), "[1, 2]",      true  },
    };

    for (const auto& c : cases)
    {
        SimpleVarBody body (c.value);
        body.setSize (128, 32);
        // An empty expected text skips the comparison, and the row then checks the viewer alone.
        // The knob's text is the one computed at run time, from its display name.
        if (c.text.isNotEmpty())
        {
            EXPECT_EQ (body.getText(), c.text) << c.name;
        }
        EXPECT_EQ (body.opensViewer(), c.opensViewer) << c.name;

        // Outside a floating tile there is nowhere to open the viewer: a click does nothing.
        body.mouseDown (clickOn (body));
        EXPECT_EQ (body.getNumChildComponents(), 0) << c.name;

        // Inside one, a click on an object or an array opens the 600 x 400 JSON viewer.
        FloatingTile root (nullptr);
        // Built anew for each row, so a popup opened by one row cannot be taken for that of the
        // next. The tile is larger than the 600 x 400 viewer, which leaves the popup room to keep
        // its full size.
        root.setSize (900, 700);
        root.addAndMakeVisible (body);
        body.setTopLeftPosition (100, 100);
        body.mouseDown (clickOn (body));

        auto* popup = root.getCurrentPopup();
        EXPECT_EQ (popup != nullptr, c.opensViewer) << c.name;

        if (popup != nullptr)
        {
            auto* viewer = dynamic_cast<JSONEditor*> (popup->getContent());
            ASSERT_NE (viewer, nullptr) << c.name;
            EXPECT_EQ (viewer->getName(), "JSON Viewer");
            EXPECT_EQ (viewer->getWidth(), 600);
            EXPECT_EQ (viewer->getHeight(), 400);
        }

        // The body lives on the stack and the tile does not own it, since JUCE parents only refer
        // to their children. It is taken out before the tile goes at the end of the row.
        root.removeChildComponent (&body);
    }
}

TEST_F (ScriptBroadcasterBodyItemTest, AScriptTargetsArrayOfPlainValuesIsShownLineByLine)
{
    // The array sits in a named variable rather than being written into the call, because the
    // expected lines and the width contain that name.
    runOk ("var data = [1, 2, 3];\n"
           "bc.addListener(data, \"t\", function(a, b, c) {});");

    BroadcasterItemView view (&mc, *broadcaster ("bc").getTarget (0));
    ASSERT_EQ (view.getNumChildrenWithPreferredSize(), 1);
    auto* display = dynamic_cast<PrimitiveArrayDisplay*> (view.children[0]);
    ASSERT_NE (display, nullptr);

    const auto font = PrimitiveArrayDisplay::getLineFont();
    // The height is computed from the three lines together and rounded once, then 16 is added.
    // With a line height of 14.3, for example, that is 42.9, so 43 + 16 = 59, where rounding each
    // line first would give 58.
    EXPECT_EQ (display->getPreferredHeight(), juce::roundToInt (3.0f * font.getHeight()) + 16);
    // The value and the name are measured apart and 80 is added for the rest, so the width is not
    // that of the finished line "data[0] = 1".
    EXPECT_EQ (display->getPreferredWidth(), textWidth ("1") + textWidth ("data") + 80);
    EXPECT_EQ (display->createText().getText(), "data[0] = 1\ndata[1] = 2\ndata[2] = 3\n");

    // The display follows the script's array at the next tick.
    runOk ("data.push(4); data[0] = 9;");
    display->timerCallback();
    EXPECT_EQ (display->createText().getText(), "data[0] = 9\ndata[1] = 2\ndata[2] = 3\ndata[3] = 4\n");

    // Arrays that hold objects or arrays are no plain arrays.
    const struct
    {
        const char* name;
        juce::var child;
        bool makesDisplay;
    } cases[] = {
        { "numbers and texts",  juce::var (juce::Array<juce::var> { 1, "x" }),                         true },
        { "an array inside",    juce::var (juce::Array<juce::var> { 1, juce::Array<juce::var> { 2 } }), false },
        { "no array",           juce::var (5),                                                        false },
    };

    for (const auto& c : cases)
    {
        // The factory returns a raw pointer that belongs to the caller, hence the unique_ptr. A
        // single nested array is enough to turn the whole array down, while numbers and texts may
        // be mixed.
        std::unique_ptr<ComponentWithPreferredSize> body (PrimitiveArrayDisplay::create (&view, c.child));
        EXPECT_EQ (body != nullptr, c.makesDisplay) << c.name;
    }
}

TEST_F (ScriptBroadcasterBodyItemTest, TheModuleConnectionViewerHasARowPerAttributeItFinds)
{
    auto* sine = ProcessorHelpers::getFirstProcessorWithId (mc.getMainSynthChain(), "Sine");
    ASSERT_NE (sine, nullptr);
    const auto gain = sine->getAttributeIndex ("Gain");
    ASSERT_NE (gain, -1);
    // Set before any viewer exists. The row text below expects 0.5, and the first flash depends on
    // the value being other than 0 when the row is created.
    sine->setAttribute (gain, 0.5f, dispatch::dispatchSync);

    // Builds a child of the shape the factory reads, with a module id and a list of parameter
    // names. The returned var holds a reference to the new object, so nothing has to delete it.
    auto child = [] (const juce::var& processorId, const juce::var& parameterIds)
    {
        auto* o = new juce::DynamicObject();
        o->setProperty ("processorId", processorId);
        o->setProperty ("parameterIds", parameterIds);
        return juce::var (o);
    };

    // The factory asks its parent for the main controller.
    MapParent parent (&mc);

    const struct
    {
        const char* name;
        juce::var child;
        bool makesViewer;
        int numRows;
    } cases[] = {
        { "an attribute and an unknown name", child ("Sine", juce::Array<juce::var> { "Gain", "NoSuchAttribute" }), true,  1 },
        { "numbers that name no attribute",   child ("Sine", juce::Array<juce::var> { 0, 1 }),                      true,  0 },
        { "a module id that matches nothing", child ("NoSuchModule", juce::Array<juce::var> { "Gain" }),           false, 0 },
        { "ids that are no array",            child ("Sine", "Gain"),                                               false, 0 },
        { "no object",                        juce::var (3),                                                        false, 0 },
    };

    for (const auto& c : cases)
    {
        std::unique_ptr<ComponentWithPreferredSize> body (ScriptingObjects::ModuleConnectionViewer::create (&parent, c.child));
        auto* viewer = dynamic_cast<ScriptingObjects::ModuleConnectionViewer*> (body.get());
        EXPECT_EQ (viewer != nullptr, c.makesViewer) << c.name;

        if (viewer == nullptr)
            continue;

        EXPECT_EQ (viewer->getNumChildrenWithPreferredSize(), c.numRows) << c.name;
        // The extra 10 belongs only to a viewer that has rows: one row gives 24 + 10 = 34, while
        // none gives 0 and not 10.
        EXPECT_EQ (viewer->getPreferredHeight(), c.numRows == 0 ? 0 : 24 * c.numRows + 10) << c.name;
    }

    EXPECT_EQ (ScriptingObjects::ModuleConnectionViewer::create (nullptr, cases[0].child), nullptr) << "no main controller";

    // The viewers of the loop are already deleted, so a new one is made. Its row has not ticked
    // yet, which the flash checks below rely on.
    std::unique_ptr<ComponentWithPreferredSize> body (ScriptingObjects::ModuleConnectionViewer::create (&parent, cases[0].child));
    auto* viewer = dynamic_cast<ScriptingObjects::ModuleConnectionViewer*> (body.get());
    ASSERT_NE (viewer, nullptr);
    auto* row = dynamic_cast<ScriptingObjects::ModuleConnectionViewer::ParameterConnection*> (viewer->children[0]);
    ASSERT_NE (row, nullptr);

    EXPECT_EQ (row->getText(), "Sine.Gain: 0.5");
    EXPECT_EQ (row->getPreferredWidth(), textWidth ("Sine.Gain: 0.5") + 30);
    EXPECT_EQ (viewer->getPreferredWidth(), row->getPreferredWidth());

    // A value other than 0 at creation flashes once at the first tick, then fades out.
    row->timerCallback();
    EXPECT_FLOAT_EQ (row->getFlash(), 0.95f);
    row->timerCallback();
    EXPECT_FLOAT_EQ (row->getFlash(), 0.9f);

    // A value that changes at every tick keeps the row lit.
    for (int i = 0; i < 5; ++i)
    {
        // Runs through 0.05, 0.15, 0.25, 0.35 and 0.45. Each differs from the one before, and the
        // first from the 0.5 set at the start, so every tick sees a change and brings the level
        // back to 0.95 instead of letting it fade.
        sine->setAttribute (gain, 0.1f * (float) i + 0.05f, dispatch::dispatchSync);
        row->timerCallback();
        EXPECT_FLOAT_EQ (row->getFlash(), 0.95f) << i;
    }

    // A text too wide for the row ends in an ellipsis: the right end of the row stays dark
    // while the text runs up to the reduced bounds.
    BodyItemBackground background;
    background.setSize (80, 24);
    // The row asks for its text width plus 30, so 80 pixels leave at most 50 for "Sine.Gain: 0.5".
    row->setBounds (0, 0, 80, 24);
    background.addAndMakeVisible (*row);
    const auto image = paintIntoImage (background);
    EXPECT_GT (maxBrightness (image, { 9, 9, 40, 6 }), 0.5f);
    // The limit of 0.2 is just above the background's 0.15, so even faint text in the last 8
    // pixels would fail here.
    EXPECT_LT (maxBrightness (image, { 72, 0, 8, 24 }), 0.2f);
}

TEST_F (ScriptBroadcasterBodyItemTest, AComplexDataSourceShowsTheEditorOfEachDataObject)
{
    auto* sine = dynamic_cast<ModulatorSynth*> (ProcessorHelpers::getFirstProcessorWithId (mc.getMainSynthChain(), "Sine"));
    ASSERT_NE (sine, nullptr);
    auto* lfo = new LfoModulator (&mc, "LFO", Modulation::Gain);
    // The module has to be in the chain before the script runs, because attachToComplexData looks
    // it up by its id "LFO". The test gives the object away here and does not delete it.
    sine->getGainChain()->getHandler()->add (lfo, nullptr);
    auto* table = lfo->getTable (0);
    ASSERT_NE (table, nullptr);

    runOk ("bc.attachToComplexData(\"Table.Content\", \"LFO\", 0, \"table\");");
    BroadcasterItemView view (&mc, *broadcaster ("bc").getSource (0));
    ASSERT_EQ (view.getNumChildrenWithPreferredSize(), 1);
    auto* item = dynamic_cast<ScriptingObjects::ComplexDataEditorItem*> (view.children[0]);
    ASSERT_NE (item, nullptr);
    EXPECT_EQ (item->getPreferredWidth(), 200);
    EXPECT_EQ (item->getPreferredHeight(), 100);
    auto* tableEditor = dynamic_cast<TableEditor*> (item->getEditor());
    ASSERT_NE (tableEditor, nullptr);
    // Compares pointers: the editor has to work on the module's own table, not on a copy with
    // equal content.
    EXPECT_EQ (tableEditor->getComplexData(), table);
    EXPECT_EQ (item->getEditor()->getBounds(), item->getLocalBounds());

    auto child = [] (const char* module, const char* type, int index)
    {
        auto* o = new juce::DynamicObject();
        o->setProperty ("processorId", module);
        o->setProperty ("type", type);
        o->setProperty ("index", index);
        return juce::var (o);
    };

    const struct
    {
        const char* name;
        juce::var child;
        bool makesItem;
        // The two flags differ when the module holds complex data but not the requested kind or
        // index. The item is then still made, only with nothing to edit, so getEditor may return
        // null and callers must check it.
        bool hasEditor;
    } cases[] = {
        { "a table by its kind alone",      child ("LFO", "Table", 0),          true,  true  },
        { "an index the module lacks",      child ("LFO", "Table.Content", 3),  true,  false },
        { "a kind the module lacks",        child ("LFO", "AudioFile.Content", 0), true, false },
        { "a module without complex data",  child ("Sine", "Table.Content", 0), false, false },
        { "no module",                      child ("Nope", "Table.Content", 0), false, false },
        { "no object",                      juce::var ("LFO"),                  false, false },
    };

    for (const auto& c : cases)
    {
        std::unique_ptr<ComponentWithPreferredSize> body (ScriptingObjects::ComplexDataEditorItem::create (&view, c.child));
        auto* made = dynamic_cast<ScriptingObjects::ComplexDataEditorItem*> (body.get());
        EXPECT_EQ (made != nullptr, c.makesItem) << c.name;

        if (made != nullptr)
        {
            EXPECT_EQ (made->getEditor() != nullptr, c.hasEditor) << c.name;
        }
    }
}

// Runs without the script fixture, as the item can be built directly from a buffer.
TEST (ComplexDataEditorItemEditors, AnAudioFileThatMayPlaySetsGetsTheModeEditorAsInEveryPanel)
{
    // The item shows the default editor of its object, the one every panel shows: an audio
    // file that may play multi-sample sets gets the editor with a button per mode.
    struct Case { const char* what; bool withProvider; bool expectModeEditor; };

    const Case cases[] = {
        { "single files only",            false, false },
        { "a multi-sample provider too",  true,  true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Declared before the item, so it is destroyed after it. The item gets only a raw pointer
        // to the buffer and must not outlive it.
        complexdata_tests::AudioFileWithModes audio (c.withProvider);
        ScriptingObjects::ComplexDataEditorItem item (audio.buffer.get());
        ASSERT_NE (item.getEditor(), nullptr);
        EXPECT_EQ (dynamic_cast<XYZMultiChannelAudioBufferEditor*> (item.getEditor()) != nullptr, c.expectModeEditor);
        // Together with the line above this demands exactly one of the two editors. It also means
        // that the mode editor is not itself a MultiChannelAudioBufferDisplay.
        EXPECT_EQ (dynamic_cast<MultiChannelAudioBufferDisplay*> (item.getEditor()) != nullptr, ! c.expectModeEditor);
    }
}

TEST_F (ScriptBroadcasterBodyItemTest, ACallbackOwnerShowsTheNameOfItsObjectNextToAGotoButton)
{
    // Handing the broadcaster to the panel as its timer callback is what registers the source; no
    // attach call is needed.
    runOk ("P.setTimerCallback(bc);");

    auto& b = broadcaster ("bc");
    auto* source = b.getSource (0);
    ASSERT_NE (source, nullptr);
    ASSERT_EQ (source->getItemTypeId(), juce::Identifier ("timerCallback"));

    BroadcasterItemView view (&mc, *source);
    ASSERT_EQ (view.getNumChildrenWithPreferredSize(), 1);
    auto* item = dynamic_cast<ScriptingObjects::DebugableObjectItem*> (view.children[0]);
    ASSERT_NE (item, nullptr);

    // The name comes from the script's watch list: the variable that holds the panel.
    EXPECT_EQ (item->getText(), "P");
    EXPECT_EQ (item->getPreferredWidth(), textWidth ("P") + 54);
    EXPECT_EQ (item->getPreferredHeight(), 28);
    EXPECT_EQ (item->gotoButton.getName(), "goto");
    EXPECT_TRUE (item->gotoButton.isVisible());

    item->setSize (100, 28);
    // The button is a square inset by 6 on each side of the height: 28 - 12 = 16.
    EXPECT_EQ (item->gotoButton.getBounds(), juce::Rectangle<int> (6, 6, 16, 16));

    bool clicked = false;
    item->onGoto = [&clicked] (const DebugableObjectBase::Location&) { clicked = true; };
    item->gotoButton.triggerClick();
    // JUCE delivers triggerClick through the message queue, not within the call, so the flag can
    // only change once the message loop runs.
    ASSERT_TRUE (runMessageLoopUntil ("the click", [&clicked] { return clicked; }));

    // Children that hold no script object get no such item.
    const juce::var others[] = { juce::var (3), juce::var ("P"), juce::var (new juce::DynamicObject()) };

    for (const auto& v : others)
        EXPECT_EQ (ScriptingObjects::DebugableObjectItem::create (&view, v), nullptr) << v.toString();
}

TEST_F (ScriptBroadcasterBodyItemTest, ACallSiteCountsItsRunsAndTheLastOneIsActive)
{
    // A call site is a place in the code, not a call: every run of send counts for the same entry,
    // while other has its own. Setup already runs send once, which is why the first row below has
    // no code and expects a count of 1.
    runOk ("function send(v) { bc.sendMessage([A, \"x\", v], true); }\n"
           "function other(v) { bc.sendMessage([B, \"y\", v], true); }\n"
           "send(1);");

    auto& b = broadcaster ("bc");
    auto* calls = b.getFirstSourceOfType<ScriptBroadcaster::ScriptCallListener>();
    ASSERT_NE (calls, nullptr);
    ASSERT_EQ (calls->items.size(), 1);
    auto first = calls->items[0];

    BroadcasterItemView view (&mc, *calls);
    ASSERT_EQ (view.getNumChildrenWithPreferredSize(), 1);
    auto* item = dynamic_cast<ScriptingObjects::CallItem*> (view.children[0]);
    ASSERT_NE (item, nullptr);
    EXPECT_EQ (item->getPreferredWidth(), textWidth ("sendMessage") + 50);
    EXPECT_EQ (item->getPreferredHeight(), 24);

    const struct
    {
        const char* name;
        const char* code;
        // The first count goes 1, then 1 + 2 = 3, stays at 3 while the other place runs, and ends
        // at 3 + 1 = 4.
        int firstCount, secondCount;   // -1: no second site yet
        bool firstActive;
    } cases[] = {
        { "the first run",         "",                  1, -1, true  },
        { "the same place again",  "send(2); send(3);", 3, -1, true  },
        { "another place",         "other(4);",         3,  1, false },
        { "the first place again", "send(5);",          4,  1, true  },
    };

    for (const auto& c : cases)
    {
        if (*c.code != 0)
            runOk (c.code);

        EXPECT_EQ (first->callCount.load(), c.firstCount) << c.name;
        EXPECT_EQ (first->active.load(), c.firstActive) << c.name;
        ASSERT_EQ (calls->items.size(), c.secondCount < 0 ? 1 : 2) << c.name;

        if (c.secondCount >= 0)
        {
            EXPECT_EQ (calls->items[1]->callCount.load(), c.secondCount) << c.name;
            // Exactly one place is active at a time: the run of one clears the flag of the other,
            // but leaves its count as it was.
            EXPECT_EQ (calls->items[1]->active.load(), ! c.firstActive) << c.name;
        }
    }
}

TEST_F (ScriptBroadcasterBodyItemTest, ACallItemFlashesWhenItsPlaceRunsAndFillsItsSquareWhileActive)
{
    // The site is made by hand and belongs to no broadcaster, so the test sets its count and
    // active flag directly and no script run can interfere.
    ScriptBroadcaster::ScriptCallListener::ScriptCallItem::Ptr site (
        new ScriptBroadcaster::ScriptCallListener::ScriptCallItem (script, "sendMessage", {}, 40));

    ScriptingObjects::CallItem item (site.get());
    item.setSize (item.getPreferredWidth(), item.getPreferredHeight());
    BodyItemBackground background;
    background.setSize (item.getWidth(), item.getHeight());
    background.addAndMakeVisible (item);

    // Unchanged, the fade stays 0: the frame is white at alpha 51.
    item.timerCallback();
    EXPECT_EQ (item.getFadeLevel(), 0.0f);
    EXPECT_EQ (item.getColour(), juce::Colours::white.withAlpha ((juce::uint8) 51));

    // The square (14, 8, 8, 8) is empty until the site is active; a run lights the item fully
    // and it fades by 0.05 per tick.
    const juce::Rectangle<int> inside (16, 11, 4, 2);
    // Paints again at each call and captures by reference, so it reports the state after the
    // latest tick.
    const auto squareLit = [&] { return maxBrightness (paintIntoImage (background), inside) > 0.3f; };
    // The button covers x from 5 to 19 and would overlap the sampled pixels from 16 to 20. Left
    // visible, its icon could pass for a filled square.
    item.gotoButton.setVisible (false);
    EXPECT_FALSE (squareLit());

    site->active = true;
    site->callCount = 1;
    item.timerCallback();
    EXPECT_FLOAT_EQ (item.getFadeLevel(), 0.95f);
    EXPECT_TRUE (squareLit());

    // From 0.95 the fade needs 19 steps of 0.05. The further ticks show that it stops at exactly 0
    // and does not go negative.
    for (int i = 0; i < 30; ++i)
        item.timerCallback();

    EXPECT_EQ (item.getFadeLevel(), 0.0f);
    site->active = false;
    // The fade is already at 0 here, so only the active flag can still decide whether the square
    // is filled.
    item.timerCallback();
    EXPECT_FALSE (squareLit());
    EXPECT_EQ (ScriptingObjects::CallItem::create (nullptr, juce::var (1)), nullptr);

    // The goto button is as wide as the smaller side less 10 and as high as the item less 10.
    const struct { int width, height; juce::Rectangle<int> button; } sizes[] = {
        { 100, 24, { 5, 5, 14, 14 } },
        {  20, 24, { 5, 5, 10, 14 } },
        {   8, 24, { 5, 5,  0, 14 } },
    };

    for (const auto& c : sizes)
    {
        item.setSize (c.width, c.height);
        // At a width of 8 the rule gives 8 - 10 = -2, which is held at 0, so the button vanishes
        // instead of getting a negative width. The height stays 24 - 10 = 14 in all three rows.
        EXPECT_EQ (item.gotoButton.getBounds(), c.button) << c.width << " x " << c.height;
    }
}

TEST_F (ScriptBroadcasterBodyItemTest, TheItemsOfAPropertyAModuleAndACallSiteSourceLookAsBefore)
{
    auto* sine = ProcessorHelpers::getFirstProcessorWithId (mc.getMainSynthChain(), "Sine");
    ASSERT_NE (sine, nullptr);
    sine->setAttribute (sine->getAttributeIndex ("Gain"), 0.5f, dispatch::dispatchSync);

    // The broadcaster "mod" ends up with two sources, one from the attached module parameter and
    // one from the place that sends the message. That is why its views are looked up by type
    // below, not by index.
    runOk ("L.set(\"text\", \"Level\");\n"
           "L.set(\"textColour\", 0xFF60A0FF);\n"
           "bc.attachToComponentProperties(L, [\"text\", \"visible\", \"textColour\"], \"props\");\n"
           "var mod = Engine.createBroadcaster({\"id\": \"mod\", \"args\": [\"id\", \"parameter\", \"value\"]});\n"
           "mod.attachToModuleParameter(\"Sine\", [\"Gain\"], \"gain\");\n"
           "mod.sendMessage([\"Sine\", \"Gain\", 0.25], true);\n");

    BodyItemBackground background;
    // Declared after the background, so the views are deleted first, while their parent still
    // exists.
    juce::OwnedArray<BroadcasterItemView> views;
    views.add (new BroadcasterItemView (&mc, *broadcaster ("bc").getSource (0)));
    views.add (new BroadcasterItemView (&mc, *broadcaster ("mod").getFirstSourceOfType<ScriptBroadcaster::ModuleParameterListener>()));
    views.add (new BroadcasterItemView (&mc, *broadcaster ("mod").getFirstSourceOfType<ScriptBroadcaster::ScriptCallListener>()));

    // Stacks the views with gaps of 4 pixels. Heights of 50 and 60, for example, move y from 4 to
    // 58 and then to 122, which already includes the bottom margin. The width is that of the
    // widest view plus 4 on either side.
    int y = 4, width = 0;

    for (auto* v : views)
    {
        v->setTopLeftPosition (4, y);
        background.addAndMakeVisible (v);
        y += v->getHeight() + 4;
        width = juce::jmax (width, v->getWidth() + 8);
    }

    background.setSize (width, y);
    // Painting at scale 1 gives one pixel per unit, so the size of the image does not depend on
    // the scale of the display.
    EXPECT_TRUE (matchesReferenceImage (paintAtScale (background, 1.0f), "broadcaster-body-items.png", { 16, 0.01 }));
}

} // namespace kobu::test
