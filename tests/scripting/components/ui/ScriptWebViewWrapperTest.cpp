// The widget of a script web view: a web-view wrapper of the component's data, registered
// with the data while it lives, whose native page is made once the interface is built, gets
// the calls that the script made before and after and the global scale, and goes when the
// script is recompiled.

#include "WrapperTestHelpers.h"

#include "scripting/components/ScriptWebView.h"
#include "scripting/components/ui/WebViewWrapper.h"

#include <memory>
#include <vector>

namespace kobu::test
{

using ScriptWebViewWrapper = ScriptCreatedComponentWrappers::WebViewWrapper;
using ScriptWebView = ScriptingApi::Content::ScriptWebView;

namespace scriptWebViewWrapperTests
{
    /** What the native views were asked, in order. */
    struct ViewLog
    {
        std::vector<std::string> events;

        juce::String joined() const
        {
            juce::StringArray s;

            for (const auto& e : events)
                s.add (e);

            return s.joinIntoString ("|");
        }
    };

    class RecordingView : public WebViewNativeView
    {
    public:
        explicit RecordingView (std::shared_ptr<ViewLog> l) : log (std::move (l))    { log->events.push_back ("create"); }
        ~RecordingView() override                                                     { log->events.push_back ("destroy"); }

        bool hasNativeView() const override                                           { return true; }
        bool addInitScript (const juce::String& code) override                        { log->events.push_back ("init " + code.toStdString()); return true; }
        void evaluate (const juce::String& code) override                             { log->events.push_back ("run " + code.toStdString()); }
        void navigate (const juce::String&) override                                  { log->events.push_back ("navigate"); }
        std::unique_ptr<juce::Component> createHolderComponent() override             { return std::make_unique<juce::Component>(); }

    private:
        std::shared_ptr<ViewLog> log;
    };
} // namespace scriptWebViewWrapperTests

class ScriptWebViewWrapperTest : public WrapperTest
{
protected:
    void SetUp() override
    {
        WrapperTest::SetUp();

        ScriptWebViewWrapper::setNativeViewFactory ([l = log] (const WebViewNativeView::Options&)
        {
            return std::make_unique<scriptWebViewWrapperTests::RecordingView> (l);
        });
    }

    void TearDown() override
    {
        shown.reset();
        ScriptWebViewWrapper::setNativeViewFactory ({});
        WrapperTest::TearDown();
    }

    std::shared_ptr<scriptWebViewWrapperTests::ViewLog> log = std::make_shared<scriptWebViewWrapperTests::ViewLog>();
};

TEST_F (ScriptWebViewWrapperTest, ThePageIsMadeForTheBuiltInterfaceAndGoesWithARecompile)
{
    build ("const var W = Content.addWebView(\"W\", 10, 20);\nW.set(\"width\", 300);\n"
           "W.setHtmlContent(\"<p>page</p>\");\nW.callFunction(\"update\", \"early\");");

    auto* w = wrapperOf<ScriptWebViewWrapper> ("W");
    ASSERT_NE (w, nullptr) << "the registry makes a web-view wrapper";
    auto* view = w->getWebView();
    ASSERT_NE (view, nullptr);

    auto* sw = dynamic_cast<ScriptWebView*> (component ("W"));
    ASSERT_NE (sw, nullptr);
    EXPECT_EQ (view->getData(), sw->getWebViewData());
    EXPECT_EQ (sw->getWebViewData()->getNumRegisteredWrappers(), 1);
    EXPECT_EQ (view->getBounds(), juce::Rectangle<int> (10, 20, 300, 100));

    dispatchPendingMessages();

    // The built interface made one page, which replays the call made before it existed (once
    // its document is loaded) and then gets the later ones at once.
    const auto events = log->joined();
    EXPECT_TRUE (events.startsWith ("create|")) << events;
    EXPECT_EQ (events.indexOf ("create"), events.lastIndexOf ("create")) << events;
    EXPECT_TRUE (events.contains ("{update(\"early\"); }")) << events;
    EXPECT_TRUE (events.contains ("navigate")) << events;

    ASSERT_TRUE (run ("W.callFunction(\"update\", \"later\");").wasOk());
    dispatchPendingMessages();
    EXPECT_TRUE (log->joined().contains ("run update(\"later\");")) << log->joined();

    // The global scale reaches the page as its zoom.
    mc.setGlobalScaleFactor (1.5, juce::sendNotificationSync);
    dispatchPendingMessages();
    EXPECT_TRUE (log->joined().contains ("run document.body.style.zoom = 1.5;")) << log->joined();

    sw->preRecompileCallback();
    EXPECT_TRUE (log->joined().endsWith ("destroy")) << log->joined();
    EXPECT_EQ (sw->getWebViewData()->getNumRegisteredWrappers(), 0);
}

} // namespace kobu::test
