// The watch table's graph and JSON popups as the editor installs them: which value opens which
// component, how big, what the graph reads from its live value, and what it paints.

#include "scripting/api/LambdaValueInformation.h"
#include "scripting/api/ui/BufferViewer.h"
#include "frontend/controller/ControlledObject.h"
#include "frontend/controller/MainController.h"
#include "ui/tiles/PanelWithProcessorConnection.h"
#include "ui/widgets/JSONEditor.h"
#include "plugin/FrontendProcessor.h"
#include "plugin/ui/FrontendProcessorEditor.h"
#include "plugin/ui/ScriptErrorOverlay.h"
#include "scripting/components/ui/InterfaceContentPanel.h"
#include "scripting/processors/VariantBuffer.h"

#include "support/ComponentImage.h"
#include "support/SourceTree.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

namespace kobu::test
{

namespace
{
    juce::var list (std::initializer_list<juce::var> elements)
    {
        juce::Array<juce::var> a;

        for (const auto& e : elements)
            a.add (e);

        return a;
    }

    juce::var buffer (std::initializer_list<float> samples)
    {
        auto* b = new juce::VariantBuffer ((int) samples.size());
        int i = 0;

        for (auto s : samples)
            b->getWritePointer()[i++] = s;

        return juce::var (b);
    }

    struct Click
    {
        juce::Component component;
        juce::MouseEvent event { juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                 &component, &component, juce::Time(), {}, juce::Time(), 1, false };
    };

    /** A component of a main controller that lies in no module panel. */
    struct ControlledArea : public juce::Component,
                            public ControlledObject
    {
        explicit ControlledArea (MainController* mc) : ControlledObject (mc) {}
    };

    /** A module panel that shows nothing: the watch table sits in one. */
    struct WatchTablePanel : public PanelWithProcessorConnection
    {
        explicit WatchTablePanel (MainController* mc) : PanelWithProcessorConnection (mc, nullptr) {}

        juce::Identifier getTypeId() const override                 { return "WatchTablePanel"; }
        juce::Component* createContentComponent (int) override      { return nullptr; }
        void fillModuleList (juce::StringArray&) override           {}
    };
}

class DebugPopupComponentTest : public ::testing::Test
{
protected:
    void SetUp() override       { DebugInformation::installPopupCreators(); }
    void TearDown() override    { DebugInformation::setPopupCreators ({}); }

    /** The popup of a watch-table row that reads *value, asked for from inside a module panel
        or from a component outside any.
    */
    std::unique_ptr<juce::Component> popupOf (std::shared_ptr<juce::var> value, bool insidePanel = true)
    {
        Click click;
        WatchTablePanel panel (&mc);

        if (insidePanel)
            panel.addAndMakeVisible (click.component);

        DebugInformationBase::Ptr entry (new LambdaValueInformation ([value] { return *value; }, "v", "Ns", 1, {}));
        return std::unique_ptr<juce::Component> (entry->createViewerComponent (click.event, &click.component));
    }

    MainController mc;
};

TEST_F (DebugPopupComponentTest, NumericValuesOpenALiveGraphAndObjectsAJsonView)
{
    struct Case { const char* what; juce::var value; const char* expectedName; int width, height; };

    const Case cases[] = {
        { "list of numbers",  list ({ 1, 2.5, true }),           "Graph Viewer: Ns.v", 700, 500 },
        { "buffer",           buffer ({ 0.5f, -0.5f }),           "Graph Viewer: Ns.v", 700, 500 },
        { "list of text",     list ({ "a" }),                    "Show Array: Ns.v",   500, 500 },
        { "object with text", juce::JSON::parse ("{\"k\": \"t\"}"), "Show Object: Ns.v", 500, 500 },
    };

    for (const auto& c : cases)
    {
        auto popup = popupOf (std::make_shared<juce::var> (c.value));
        ASSERT_NE (popup, nullptr) << c.what;
        EXPECT_EQ (popup->getName(), c.expectedName) << c.what;
        EXPECT_EQ (popup->getWidth(), c.width) << c.what;
        EXPECT_EQ (popup->getHeight(), c.height) << c.what;
    }

    EXPECT_EQ (popupOf (std::make_shared<juce::var> (5)), nullptr) << "a plain number has no popup";
}

TEST_F (DebugPopupComponentTest, OutsideAModulePanelAGraphableValueGetsNoPopup)
{
    for (const auto& value : { list ({ 1, 2.5 }), buffer ({ 0.5f }) })
        EXPECT_EQ (popupOf (std::make_shared<juce::var> (value), false), nullptr) << value.toString();

    // Objects and arrays of other values still open their JSON view anywhere.
    auto json = popupOf (std::make_shared<juce::var> (list ({ "a" })), false);
    ASSERT_NE (json, nullptr);
    EXPECT_EQ (json->getName(), "Show Array: Ns.v");
}

TEST_F (DebugPopupComponentTest, OutsideAModulePanelTheGraphFallsBackToThePanelOfTheEditorsRootTile)
{
    // The product's processor and editor: the root tile shows the interface panel of the
    // interface script, with no module panel above it. The requester sits outside any module
    // panel, in the editor's script error overlay (a component of the processor's controller).
    const auto xml = juce::XmlDocument::parse (getSourceTree().getChildFile ("product/ModuleTree.xml"));
    ASSERT_NE (xml, nullptr);
    const auto emptyPool = [] { return new juce::MemoryInputStream (nullptr, 0, false); };
    auto fp = std::make_unique<FrontendProcessor> (juce::ValueTree::fromXml (*xml), emptyPool(), emptyPool(), emptyPool(), emptyPool(), nullptr);
    auto editor = std::make_unique<FrontendProcessorEditor> (*fp);

    auto* interfacePanel = dynamic_cast<InterfaceContentPanel*> (editor->getInterfaceTile()->getCurrentPanelComponent());
    ASSERT_NE (interfacePanel, nullptr);
    auto* interfaceScript = dynamic_cast<ApiProviderBase::Holder*> (interfacePanel->getConnectedProcessor());
    ASSERT_NE (interfaceScript, nullptr) << "the product's tree has an interface script";

    Click click;
    editor->getScriptErrorOverlay()->addAndMakeVisible (click.component);

    DebugInformationBase::Ptr entry (new LambdaValueInformation ([] { return list ({ 1, 2.5 }); }, "v", "Ns", 1, {}));
    const auto open = [&] { return std::unique_ptr<juce::Component> (entry->createViewerComponent (click.event, &click.component)); };

    auto popup = open();
    auto* graph = dynamic_cast<BufferViewer*> (popup.get());
    ASSERT_NE (graph, nullptr);
    EXPECT_EQ (graph->getName(), "Graph Viewer: Ns.v");
    EXPECT_EQ (graph->getWidth(), 700);
    EXPECT_EQ (graph->getHolder(), interfaceScript) << "the graph finds its row again after the interface script compiles";
    popup.reset();

    // Without a controlled component among its parents the requester reaches no controller.
    editor->getScriptErrorOverlay()->removeChildComponent (&click.component);
    editor->getHolder()->addAndMakeVisible (click.component);
    EXPECT_EQ (open(), nullptr);

    // A closed editor leaves nothing to fall back to.
    editor->getHolder()->removeChildComponent (&click.component);
    ControlledArea area (fp.get());
    area.addAndMakeVisible (click.component);
    EXPECT_NE (open(), nullptr);
    editor.reset();
    EXPECT_EQ (fp->getEditorRootLink().getRootComponent(), nullptr);
    EXPECT_EQ (open(), nullptr);
}

TEST_F (DebugPopupComponentTest, TheJsonViewShowsTheDisplayValue)
{
    auto popup = popupOf (std::make_shared<juce::var> (juce::JSON::parse ("{\"k\": [1, \"t\"], \"n\": {\"m\": 2}}")));
    auto* editor = dynamic_cast<JSONEditor*> (popup.get());
    ASSERT_NE (editor, nullptr);

    EXPECT_EQ (editor->getTitle(), "Show Object: Ns.v");
    EXPECT_EQ (juce::JSON::toString (juce::JSON::parse (editor->getText()), true), "{\"k\": [1, \"t\"], \"n\": {\"m\": 2}}");
}

TEST_F (DebugPopupComponentTest, TheGraphFollowsItsValueAndKeepsTheLastOneWhenItIsGone)
{
    // Through the watch table's row: a list changed in place, as a script changes it.
    auto value = std::make_shared<juce::var> (list ({ 1, list ({ 2, 3 }), 4 }));
    auto popup = popupOf (value);
    auto* viewer = dynamic_cast<BufferViewer*> (popup.get());
    ASSERT_NE (viewer, nullptr);

    // A list whose first element is a number is one graph; a list inside it reads 0.
    EXPECT_EQ (viewer->getSamples(), (juce::Array<float> { 1.0f, 0.0f, 4.0f }));

    value->getArray()->getReference (0) = 10;
    viewer->refresh();
    EXPECT_EQ (viewer->getSamples(), (juce::Array<float> { 10.0f, 0.0f, 4.0f }));

    // Whatever the source reads now, until it reads nothing.
    auto current = std::make_shared<juce::var> (buffer ({ 0.25f, -1.0f, 0.75f }));
    BufferViewer direct ("Graph Viewer: b", [current] { return *current; });
    EXPECT_EQ (direct.getSamples(), (juce::Array<float> { 0.25f, -1.0f, 0.75f }));

    *current = list ({ 5, 6 });
    direct.refresh();
    EXPECT_EQ (direct.getSamples(), (juce::Array<float> { 5.0f, 6.0f }));

    *current = juce::var();
    direct.refresh();
    EXPECT_EQ (direct.getSamples().size(), 2) << "a value that is gone leaves the last graph";
}

TEST_F (DebugPopupComponentTest, TheGraphPaintsItsCurveAndSurvivesValuesThatAreNotFinite)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();

    struct Case { juce::var value; bool drawn; };
    const Case cases[] = {
        { buffer ({ -1.0f, 1.0f, -1.0f, 1.0f }), true },
        { buffer ({ 2.0f, 2.0f }), true },
        { buffer ({ nan, inf, -inf }), false },   // read as zeros: no range to draw in
        { buffer ({}), false },
    };

    for (const auto& c : cases)
    {
        const auto v = c.value;
        BufferViewer viewer ("Graph Viewer: b", [v] { return v; });
        const auto image = paintIntoImage (viewer);

        // The graph's colour is saturated; the background, the ruler and the texts are grey.
        int numCurvePixels = 0;

        for (int y = 36; y < image.getHeight() - 30; ++y)
            for (int x = 12; x < image.getWidth() - 12; ++x)
            {
                const auto p = image.getPixelAt (x, y);
                const auto hi = juce::jmax (p.getRed(), p.getGreen(), p.getBlue());
                const auto lo = juce::jmin (p.getRed(), p.getGreen(), p.getBlue());
                numCurvePixels += (hi - lo > 30) ? 1 : 0;
            }

        EXPECT_EQ (numCurvePixels > 0, c.drawn) << viewer.getSamples().size() << " samples";
    }
}

} // namespace kobu::test
