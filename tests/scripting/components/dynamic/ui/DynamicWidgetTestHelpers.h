/*
 * Builds a script interface around one dynamic container and finds the widgets that its
 * description produces. A test first calls show, which runs the script, applies an optional style
 * sheet, delivers the property changes and stores the container; lookups and the values tree
 * depend on that pointer. Lookups go from the wrapper to its current root and down the component
 * tree, and waitForWidget repeats them while the message loop runs. Tests that need a different
 * script call build themselves and then have to set the container in the same way.
 */
#pragma once

// The fixture of the dynamic container's widget tests: a script interface that shows a
// container of 300 x 200 with a description, and look-ups of its widgets by node id.

#include "../../ui/WrapperTestHelpers.h"

#include "scripting/components/ScriptDynamicContainer.h"
#include "scripting/components/ui/AdditionalMouseCallback.h"
#include "scripting/components/dynamic/ui/Button.h"
#include "scripting/components/dynamic/ui/ComboBox.h"
#include "scripting/components/dynamic/ui/ComplexDataEditor.h"
#include "scripting/components/dynamic/ui/DragContainer.h"
#include "scripting/components/dynamic/ui/DynamicComponentWrapper.h"
#include "scripting/components/dynamic/ui/Factory.h"
#include "scripting/components/dynamic/ui/FlexBox.h"
#include "scripting/components/dynamic/ui/FloatingTile.h"
#include "scripting/components/dynamic/ui/Label.h"
#include "scripting/components/dynamic/ui/Panel.h"
#include "scripting/components/dynamic/ui/Root.h"
#include "scripting/components/dynamic/ui/Slider.h"
#include "scripting/components/dynamic/ui/TextBox.h"
#include "complexdata/ValueToTextConverter.h"
#include "multipage/factory/ui/MarkdownText.h"
#include "multipage/ui/Dialog.h"
#include "support/MessageLoop.h"
#include "ui/css/CSSRootComponent.h"
#include "ui/css/ComponentSelectors.h"
#include "ui/css/StyleSheetLookAndFeel.h"
#include "ui/tiles/FloatingTile.h"
#include "ui/tiles/panels/Note.h"
#include "ui/widgets/KoSlider.h"

namespace kobu::test
{

using ScriptCreatedComponentWrappers::DynamicComponentWrapper;

namespace dynamicWidgetTest
{
    /** The widget of the node with that id below the component, depth first. */
    template <typename T>
    T* findDynamicWidget (juce::Component* c, const juce::String& id)
    {
        // The id decides first and the type second: a widget with the right id but another type
        // gives null for this branch, and its children are not searched.
        if (auto* b = dynamic_cast<dyncomp::Base*> (c); b != nullptr && b->getNode()["id"].toString() == id)
            return dynamic_cast<T*> (b);

        for (auto* child : c->getChildren())
            if (auto* found = findDynamicWidget<T> (child, id))
                return found;

        return nullptr;
    }

    /** The number of pixels in the area brighter than half. */
    inline int dynamicWidgetBrightPixels (const juce::Image& image, juce::Rectangle<int> area)
    {
        int n = 0;

        // The right and bottom edges are exclusive, so an area of 300 x 60 covers 18000 pixels.
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (image.getPixelAt (x, y).getBrightness() > 0.5f)
                    ++n;

        return n;
    }

    // True when the DISPLAY variable is set and JUCE has found a primary display; tests that open
    // a window skip themselves otherwise.
    inline bool dynamicWidgetHasDisplay()
    {
        return juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isNotEmpty()
                && juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr;
    }
} // namespace dynamicWidgetTest

using namespace dynamicWidgetTest;

class DynamicWidgetTest : public WrapperTest
{
protected:
    /** Shows a container of 300 x 200 with the description (a JSON text). */
    void show (const juce::String& description, const juce::String& styleSheet = {})
    {
        // The description becomes part of the script's source, so it has to be a valid script
        // literal as well as JSON. The constants dc and top stay available to later calls of run.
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

    // Null while there is no wrapper or wrapper component. A new model brings a new root, so the
    // result should not be kept across a setData.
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
        // Still null after a timeout, which is why callers assert on the result before using it.
        T* w = nullptr;
        EXPECT_TRUE (runMessageLoopUntil (std::string ("the widget ") + id, [&] { return (w = widget<T> (id)) != nullptr; }));
        return w;
    }

    // A ValueTree is a handle to shared data, so writing through the returned copy changes the
    // container's own values.
    juce::ValueTree values() { return container->getData()->valuesTree; }

    ScriptingApi::Content::ScriptDynamicContainer* container = nullptr;
};

} // namespace kobu::test
