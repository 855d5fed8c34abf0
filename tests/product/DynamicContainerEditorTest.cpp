// The plug-in's editor under a display with an interface of one dynamic container (a knob, a
// combo box, a flex row of buttons, a panel with a text, a table editor and an empty drag
// container with its placeholder) drawn by a CSS look-and-feel: the widgets are made from the
// container's JSON, take their values, and the window's screenshot matches the reference
// image (KOBU_KEEP_SCREENSHOT=1 also keeps it as build/screenshots/dynamic-container-editor.png).

#include "plugin/FrontendProcessor.h"
#include "plugin/ui/FrontendProcessorEditor.h"
#include "scripting/components/ScriptDynamicContainer.h"
#include "scripting/components/dynamic/ui/ComboBox.h"
#include "scripting/components/dynamic/ui/Slider.h"
#include "scripting/processors/JavascriptMidiProcessor.h"
#include "scripting/processors/SnippetDocument.h"
#include "ui/css/StyleSheetLookAndFeel.h"
#include "ProductHomeTest.h"
#include "support/MessageLoop.h"
#include "support/ReferenceImage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

namespace kobu::test
{

namespace
{
    // The ids tie three places together: the sheet's selectors, the JSON nodes and the lookups in
    // the test, so a renamed id has to change in all of them. C++ leaves "\n" in this raw string
    // as two characters, for the script to read as the line break between items. The row is sized
    // to hold both buttons: 2 * 85 + 10 of gap + 2 * 6 of padding = 192 of its 200 pixels across,
    // and 36 + 12 = 48 of its 50 down.
    const char* const dynamicEditorInterface = R"(Content.makeFrontInterface(600, 400);

const var laf = Content.createLocalLookAndFeel();
laf.setInlineStyleSheet(
    "#Knob { background-color: #e0a030; border-radius: 50%; } " +
    "#Mode { background-color: #3a4250; color: #f0f0f0; border-radius: 4px; font-size: 15px; } " +
    "#Row { display: flex; flex-direction: row; gap: 10px; padding: 6px; background-color: #2c333c; border-radius: 5px; } " +
    "#On, #Off { background-color: #4a90d9; color: #ffffff; border-radius: 4px; font-size: 14px; } " +
    "#Title { background-color: #20252b; color: #d8dde3; font-size: 18px; border-radius: 6px; } " +
    "#Rack { background-color: #20252b; border: 1px solid #4a5460; border-radius: 6px; } " +
    "#Rack:empty { content: 'Drop effects here'; color: #8090a0; font-size: 14px; } " +
    ".tablepoint { background-color: #ff9040; } ");

// The product's stored interface declares its own components: this interface shows none of them.
for (c in Content.getAllComponents(".*"))
    c.set("visible", false);

const var dc = Content.addDynamicContainer("TestContainer", 0, 0);
dc.set("width", 600);
dc.set("height", 400);
dc.setLocalLookAndFeel(laf);

const var top = dc.setData([
    {"type": "Panel", "id": "Title", "x": 10, "y": 10, "width": 580, "height": 40, "text": "Dynamic container"},
    {"type": "Slider", "id": "Knob", "x": 20, "y": 70, "width": 100, "height": 100, "defaultValue": 0.7},
    {"type": "ComboBox", "id": "Mode", "x": 140, "y": 70, "width": 200, "height": 30, "items": "Warm\nBright\nDark", "defaultValue": 2},
    {"type": "Viewport", "id": "Row", "x": 140, "y": 120, "width": 200, "height": 50, "childComponents": [
        {"type": "Button", "id": "On", "text": "On", "width": 85, "height": 36},
        {"type": "Button", "id": "Off", "text": "Off", "width": 85, "height": 36}]},
    {"type": "DragContainer", "id": "Rack", "x": 360, "y": 70, "width": 230, "height": 100},
    {"type": "Table", "id": "Curve", "x": 20, "y": 190, "width": 570, "height": 190}
]);
)";

    // An unset and an empty DISPLAY both count as no display, and the desktop is then not asked
    // for its displays at all.
    bool dynamicEditorHasDisplay()
    {
        return juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isNotEmpty()
                && juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr;
    }

    /** The dynamic widget of the node with that id below the component, depth first. */
    template <typename T>
    T* findEditorWidget (juce::Component* c, const juce::String& id)
    {
        // The first widget with the id ends the search of its branch: if it is not a T, the cast
        // gives null, its children are not looked at, and the caller goes on with the next
        // sibling. The component must not be null, since its children are read unchecked.
        if (auto* b = dynamic_cast<dyncomp::Base*> (c); b != nullptr && b->getNode()["id"].toString() == id)
            return dynamic_cast<T*> (b);

        for (auto* child : c->getChildren())
            if (auto* found = findEditorWidget<T> (child, id))
                return found;

        return nullptr;
    }
} // namespace

class DynamicContainerEditor : public ProductHomeTest
{
};

// Each stage runs the message loop until its result is there, with a bounded condition instead of
// a guess at the time needed. ASSERT guards what later lines dereference; EXPECT marks findings
// after which the test can still go on.
TEST_F (DynamicContainerEditor, AContainerStyledByACSSLookAndFeelMatchesItsScreenshot)
{
    if (! dynamicEditorHasDisplay())
        GTEST_SKIP() << "no display: run under Xvfb (xvfb-run) to open the editor in a window";

    auto fp = createProduct();
    ASSERT_NE (fp, nullptr);
    // Set before the editor is made, so that interface units and pixels agree in the 600 x 400
    // checks and in the screenshot.
    fp->setGlobalScaleFactor (1.0, juce::dontSendNotification);

    auto* interface = JavascriptMidiProcessor::findFrontInterfaceProcessor (fp.get());
    ASSERT_NE (interface, nullptr);
    auto* onInit = interface->getSnippet (JavascriptMidiProcessor::onInit);
    ASSERT_NE (onInit, nullptr);
    // Replacing the text alone does not run it: the container exists only once the compile below
    // has executed the script.
    onInit->replaceContentWithoutUndo (dynamicEditorInterface);

    // Empty until the callback delivers a result, which tells a compile that has not ended from
    // one that ended with an error.
    std::optional<JavascriptProcessor::SnippetResult> outcome;
    interface->compileScript ([&outcome] (const JavascriptProcessor::SnippetResult& r) { outcome = r; });
    ASSERT_TRUE (runMessageLoopUntil ("the compile to end", [&outcome] { return outcome.has_value(); }));
    ASSERT_TRUE (outcome->r.wasOk()) << outcome->r.getErrorMessage();

    auto* container = dynamic_cast<ScriptingApi::Content::ScriptDynamicContainer*> (
        interface->getScriptingContent()->getComponent (juce::Identifier ("TestContainer")));
    ASSERT_NE (container, nullptr);

    // Declared after the processor, so the editor is deleted before the processor it belongs to,
    // on an early return too.
    std::unique_ptr<juce::AudioProcessorEditor> created (fp->createEditor());
    auto* editor = dynamic_cast<FrontendProcessorEditor*> (created.get());
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (editor->getBounds(), juce::Rectangle<int> (0, 0, 600, 400));

    // No style flags are passed, so the window asks for no title bar or border of its own. This
    // call also creates the peer that the next waits read.
    editor->addToDesktop (0);
    editor->setVisible (true);
    ASSERT_TRUE (runMessageLoopUntil ("the editor's window to show", [&] { return editor->isShowing() && editor->getPeer() != nullptr; }));
    EXPECT_TRUE (runMessageLoopUntil ("the window to take the interface size", [&]
    {
        return editor->getPeer()->getBounds().getWidth() == 600 && editor->getPeer()->getBounds().getHeight() == 400;
    })) << editor->getPeer()->getBounds().toString();

    // The widgets are made from the description, drawn by the sheet, and show their values.
    dyncomp::Slider* knob = nullptr;
    dyncomp::ComboBox* mode = nullptr;
    // The search is repeated on each pass because the widgets may appear later than the window.
    // "Off" is nested in the row, so finding it shows that child nodes are built as well.
    ASSERT_TRUE (runMessageLoopUntil ("the widgets", [&]
    {
        knob = findEditorWidget<dyncomp::Slider> (editor, "Knob");
        mode = findEditorWidget<dyncomp::ComboBox> (editor, "Mode");
        return knob != nullptr && mode != nullptr && findEditorWidget<dyncomp::Base> (editor, "Off") != nullptr
                && findEditorWidget<dyncomp::Base> (editor, "Curve") != nullptr;
    }));
    // The combo box counts its items from one: a default of 2 among Warm, Bright and Dark shows
    // "Bright".
    ASSERT_TRUE (runMessageLoopUntil ("the values", [&]
    {
        return knob->getInnerSlider() != nullptr && std::abs (knob->getInnerSlider()->getValue() - 0.7) < 1.0e-6
                && mode->getInnerComponent().getText() == "Bright";
    })) << (knob->getInnerSlider() != nullptr ? knob->getInnerSlider()->getValue() : -1.0) << " "
        << mode->getInnerComponent().getText() << " " << container->getData()->valuesTree.toXmlString();
    EXPECT_NE (dynamic_cast<simple_css::StyleSheetLookAndFeel*> (&mode->getInnerComponent().getLookAndFeel()), nullptr);
    // Subtracting the editor's screen position leaves the knob's x and y from the JSON, wherever
    // the window was placed.
    EXPECT_EQ (knob->getScreenBounds().getPosition() - editor->getScreenBounds().getPosition(), juce::Point<int> (20, 70));

    // Late updates get time to arrive and are handled before the focus is dropped, so that no
    // focused widget's look enters the picture.
    runMessageLoopFor (100);
    dispatchPendingMessages();
    juce::Component::unfocusAllComponents();

    // The component paints itself into an image, so windows lying over it on the screen do not
    // matter.
    const auto screenshot = editor->createComponentSnapshot (editor->getLocalBounds());
    EXPECT_EQ (screenshot.getWidth(), 600);
    EXPECT_EQ (screenshot.getHeight(), 400);

    keepScreenshotIfAsked (screenshot, "dynamic-container-editor.png");

    EXPECT_TRUE (matchesReferenceImage (screenshot, "dynamic-container-editor.png"));

    editor->removeFromDesktop();
}

} // namespace kobu::test
