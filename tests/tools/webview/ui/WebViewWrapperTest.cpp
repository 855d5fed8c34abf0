// The web-view wrapper over a native view that records what the wrapper asks of it: which
// views are made and destroyed, the init scripts they get, the code they run and where they
// navigate; the page's messages and resource requests are sent through the options the
// wrapper gave the view.

#include "tools/webview/ui/WebViewWrapper.h"

#include "support/MessageLoop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace
{

using kobu::WebViewData;
using kobu::WebViewNativeView;
using kobu::WebViewWrapper;

// Runs a real wrapper and its data against a fake view, which the fixture's factory builds each
// time the wrapper asks for one. Views and their holder components write to one shared log, so a
// test can compare the order of events across several views and still read them after a view has
// gone. Scripts and evaluated code are kept in the view instead and go with it. The fixture keeps
// a plain pointer to the newest view, good only while the wrapper owns that view. A typical test
// prepares the data, builds and sizes a wrapper, calls refresh() and then reads the log and the
// view.
struct WrapperTestLog
{
    std::vector<std::string> events;

    // Gives the position of the first match, or -1 if the event was never logged. As -1 is below
    // any real position, a "comes before" comparison also holds when its left event is absent.
    int indexOf (const std::string& e) const
    {
        auto it = std::find (events.begin(), events.end(), e);
        return it == events.end() ? -1 : (int) (it - events.begin());
    }
};

class WrapperTestView : public WebViewNativeView
{
public:
    WrapperTestView (const Options& o, std::shared_ptr<WrapperTestLog> l, int n, bool native)
        : options (o), log (std::move (l)), number (std::to_string (n)), native (native)
    {
        log->events.push_back ("create " + number);
    }

    // Members are destroyed after this body has run, so the log and the number can still be used
    // here.
    ~WrapperTestView() override                                      { log->events.push_back ("destroy " + number); }

    // Answers with the flag given to the factory, so one class plays both a working view and one
    // whose platform part could not be made.
    bool hasNativeView() const override                              { return native; }

    // Records the script even when the view is not native; an empty list therefore shows that the
    // wrapper did not ask at all.
    bool addInitScript (const juce::String& code) override
    {
        initScripts.push_back (code.toStdString());
        log->events.push_back ("init " + number);
        return native;
    }

    // Kept out of the event log, so code that runs after a navigation does not change which event
    // is the last one.
    void evaluate (const juce::String& code) override
    {
        evaluated.push_back (code.toStdString());
    }

    // The quotes make an empty address visible: the home page is logged as "navigate 2 ''".
    void navigate (const juce::String& url) override
    {
        log->events.push_back ("navigate " + number + " '" + url.toStdString() + "'");
    }

    /** A holder that notes when it goes. */
    struct Holder : public juce::Component
    {
        Holder (std::shared_ptr<WrapperTestLog> l, std::string n) : log (std::move (l)), number (std::move (n)) { setComponentID ("holder " + number); }
        ~Holder() override                                           { log->events.push_back ("destroy holder " + number); }

        std::shared_ptr<WrapperTestLog> log;
        std::string number;
    };

    // The holder gets the log and the number but no pointer to the view, so its own end can be
    // logged whichever of the two goes first.
    std::unique_ptr<juce::Component> createHolderComponent() override
    {
        return std::make_unique<Holder> (log, number);
    }

    // A copy of what the wrapper passed in. Tests call its functions to play the page; it dies
    // with the view, so a test that closes the view from inside a call needs its own copy.
    Options options;
    std::shared_ptr<WrapperTestLog> log;
    std::string number;
    bool native;
    std::vector<std::string> initScripts, evaluated;
};

class WebViewWrapperTest : public ::testing::Test
{
protected:
    // The factory captures the fixture, which must outlive any wrapper that holds it. Numbers
    // start at 1 because the counter is raised before the view is built.
    WebViewNativeView::Factory makeFactory (bool native = true)
    {
        return [this, native] (const WebViewNativeView::Options& o) -> std::unique_ptr<WebViewNativeView>
        {
            auto v = std::make_unique<WrapperTestView> (o, log, ++numViews, native);
            // Taken before ownership moves to the caller. It is not cleared when the view is
            // destroyed.
            last = v.get();
            return v;
        };
    }

    // Call it only after a refresh() that made a view and before that view is closed: EXPECT_NE
    // reports a null pointer but does not stop the test.
    WrapperTestView& view() const
    {
        EXPECT_NE (last, nullptr);
        return *last;
    }

    // Builds the text expected for a script the wrapper adds itself, with the space in front of
    // the code. Scripts replayed from the persistent calls have it behind the code, so a
    // comparison also tells which path a script took.
    static std::string onLoad (const std::string& script)
    {
        return "document.addEventListener('DOMContentLoaded', function() { " + script + "}, false);";
    }

    // GoogleTest builds a new fixture for each test, so registrations, persistent calls and view
    // numbers start afresh.
    WebViewData::Ptr data = new WebViewData (nullptr, {});
    std::shared_ptr<WrapperTestLog> log = std::make_shared<WrapperTestLog>();
    int numViews = 0;
    WrapperTestView* last = nullptr;
};

TEST_F (WebViewWrapperTest, ShowsNothingUntilRefreshAndIsRegisteredForItsLife)
{
    {
        // The inner scope ends the wrapper while the data lives on, which lets the count be seen
        // falling back to 0. The empty log shows that construction alone does not call the
        // factory.
        WebViewWrapper wrapper (data, makeFactory());
        EXPECT_EQ (data->getNumRegisteredWrappers(), 1);
        EXPECT_EQ (wrapper.getWebView(), nullptr);
        EXPECT_EQ (wrapper.getNumChildComponents(), 0);
        EXPECT_TRUE (log->events.empty());
    }

    EXPECT_EQ (data->getNumRegisteredWrappers(), 0);
}

TEST_F (WebViewWrapperTest, RefreshReplacesTheViewAndReloadsWithTheCurrentCallbacksAndCalls)
{
    data->bindCallback ("first", [] (const juce::var&) { return juce::var (1); });

    WebViewWrapper wrapper (data, makeFactory());
    wrapper.setSize (200, 100);
    wrapper.refresh();

    ASSERT_EQ (numViews, 1);
    EXPECT_EQ (wrapper.getNativeView()->getComponentID(), "holder 1");
    EXPECT_EQ (wrapper.getNativeView()->getBounds(), juce::Rectangle<int> (0, 0, 200, 100));

    data->bindCallback ("second", [] (const juce::var&) { return juce::var (2); });
    // A name bound to an empty function; the expected list below has no binding script for it.
    data->bindCallback ("unset", {});
    data->evaluate ("greeting", "document.title = 'hi';");
    wrapper.refresh();

    ASSERT_EQ (numViews, 2);
    EXPECT_LT (log->indexOf ("destroy holder 1"), log->indexOf ("destroy 1")) << "the window is let go before its view ends";
    EXPECT_LT (log->indexOf ("destroy 1"), log->indexOf ("create 2"));
    EXPECT_EQ (wrapper.getNumChildComponents(), 1);
    EXPECT_EQ (wrapper.getNativeView()->getComponentID(), "holder 2");

    // The persistent calls (the first refresh's zoom, then the greeting), the bindings of the
    // functions that are set, the zoom of this refresh; then the home page is loaded again.
    const auto& v = view();
    // The order counts, since whole vectors are compared. The zoom appears twice: once replayed
    // from the first refresh, once added for the second view.
    const std::vector<std::string> expected {
        "document.addEventListener('DOMContentLoaded', function() {document.body.style.zoom = 1; }, false);",
        "document.addEventListener('DOMContentLoaded', function() {document.title = 'hi'; }, false);",
        kobu::WebViewPageCalls::getBindingScript ("first").toStdString(),
        kobu::WebViewPageCalls::getBindingScript ("second").toStdString(),
        onLoad ("document.body.style.zoom = 1;"),
    };
    EXPECT_EQ (v.initScripts, expected);
    EXPECT_EQ (log->events.back(), "navigate 2 ''");

    // Each binding also runs at once in the page that is loading.
    EXPECT_EQ (std::count (v.evaluated.begin(), v.evaluated.end(), kobu::WebViewPageCalls::getBindingScript ("second").toStdString()), 1);
}

TEST_F (WebViewWrapperTest, TheScaleIsTheProductOfTheTransformsAbove)
{
    // The parents are declared before the wrapper, so the wrapper is destroyed first and leaves a
    // parent that still exists.
    juce::Component grandParent, parent;
    grandParent.setTransform (juce::AffineTransform::scale (1.5f));
    parent.setTransform (juce::AffineTransform::scale (2.0f));
    grandParent.addAndMakeVisible (parent);

    WebViewWrapper wrapper (data, makeFactory());
    parent.addAndMakeVisible (wrapper);
    wrapper.setSize (100, 50);

    // 1.5 from the grandparent times 2 from the parent gives 3. The same zoom must then reach the
    // init script, the running page and the persistent calls.
    EXPECT_FLOAT_EQ (WebViewWrapper::getScaleFactor (wrapper), 3.0f);

    wrapper.refresh();
    EXPECT_EQ (view().initScripts.back(), onLoad ("document.body.style.zoom = 3;"));
    EXPECT_EQ (view().evaluated.back(), "document.body.style.zoom = 3;");
    EXPECT_EQ (data->getPersistentCalls()["scaleFactor"], "document.body.style.zoom = 3;");
}

TEST_F (WebViewWrapperTest, ScaleFactorsAreWrittenAsShortDecimals)
{
    struct Case { double value; const char* text; };
    // Six significant digits, without trailing zeros: a third becomes 0.333333, 1.5 * 1.1 loses
    // its binary rounding and becomes 1.65, and eight digits before the point switch to an
    // exponent.
    const Case cases[] = { { 2.0, "2" }, { 1.25, "1.25" }, { 1.0 / 3.0, "0.333333" }, { 1.5 * 1.1, "1.65" }, { 12345678.0, "1.23457e+07" } };

    for (const auto& c : cases)
        EXPECT_EQ (WebViewWrapper::formatScaleFactor (c.value), c.text) << c.value;
}

TEST_F (WebViewWrapperTest, WithoutZoomThePageGetsTheSizeOfTheHoldingChild)
{
    data->setScaleFactorToZoom (false);

    WebViewWrapper wrapper (data, makeFactory());
    wrapper.setSize (300, 200);
    wrapper.refresh();

    // The size changes after the refresh, so 320 and 240 prove that the size is read when the
    // bounds are refreshed. The factor 2 does not enter the numbers.
    wrapper.setSize (320, 240);
    wrapper.refreshBounds (2.0f);
    EXPECT_EQ (view().evaluated.back(), "window.resizeTo(320, 240);");
    EXPECT_EQ (view().initScripts.back(), onLoad ("window.resizeTo(320, 240);"));
}

TEST_F (WebViewWrapperTest, EveryScaleChangeAddsOneMoreInitScriptAndTheLastWins)
{
    WebViewWrapper wrapper (data, makeFactory());
    wrapper.setSize (100, 100);
    wrapper.refresh();

    // Counted after the refresh, so the test does not depend on how many scripts a refresh adds.
    // The three scales land at before, before + 1 and before + 2, while the persistent calls keep
    // one entry that is overwritten.
    const auto before = view().initScripts.size();

    for (auto scale : { 1.25f, 1.5f, 2.0f })
        wrapper.refreshBounds (scale);

    const auto& scripts = view().initScripts;
    ASSERT_EQ (scripts.size(), before + 3);
    EXPECT_EQ (scripts[before], onLoad ("document.body.style.zoom = 1.25;"));
    EXPECT_EQ (scripts.back(), onLoad ("document.body.style.zoom = 2;"));
    EXPECT_EQ (data->getPersistentCalls()["scaleFactor"], "document.body.style.zoom = 2;");
}

TEST_F (WebViewWrapperTest, WithoutPersistenceAReloadGetsOnlyItsOwnScale)
{
    // Must come before evaluate(), so that the greeting is not stored for later pages.
    data->setEnablePersistence (false);
    data->evaluate ("greeting", "document.title = 'hi';");

    WebViewWrapper wrapper (data, makeFactory());
    wrapper.setSize (100, 100);
    wrapper.refresh();
    wrapper.refreshBounds (2.0f);
    wrapper.refresh();

    // This is the second view. It gets neither the greeting nor the factor 2 set on the first
    // view, only the scale 1 of an untransformed wrapper.
    EXPECT_EQ (view().initScripts, std::vector<std::string> { onLoad ("document.body.style.zoom = 1;") });
    EXPECT_EQ (data->getPersistentCalls().size(), 0);
}

TEST_F (WebViewWrapperTest, WithoutANativeViewScriptsAndNavigationAreSkipped)
{
    data->bindCallback ("f", [] (const juce::var&) { return juce::var (1); });
    data->evaluate ("greeting", "document.title = 'hi';");

    WebViewWrapper wrapper (data, makeFactory (false));
    wrapper.setSize (100, 100);
    wrapper.refresh();

    EXPECT_TRUE (view().initScripts.empty());
    // One event in total: no init script and no navigation was requested. The holder is still
    // added as a child.
    EXPECT_EQ (log->events, std::vector<std::string> { "create 1" });
    EXPECT_EQ (wrapper.getNumChildComponents(), 1);
    EXPECT_FALSE (wrapper.evaluateInPage ("1"));

    // The scale is still remembered for the pages to come.
    EXPECT_EQ (data->getPersistentCalls()["scaleFactor"], "document.body.style.zoom = 1;");
}

TEST_F (WebViewWrapperTest, AClosedWrapperStaysEmpty)
{
    WebViewWrapper wrapper (data, makeFactory());
    wrapper.setSize (100, 100);
    wrapper.refresh();

    data->closeAllWrappers();
    // The view's end is the last event, so its holder was already gone by then.
    EXPECT_EQ (log->events.back(), "destroy 1");
    EXPECT_EQ (wrapper.getData(), nullptr);
    EXPECT_EQ (wrapper.getNumChildComponents(), 0);
    EXPECT_EQ (data->getNumRegisteredWrappers(), 0);

    // A copy taken before the late calls. Had refreshBounds (2.0f) still reached the data, the
    // stored zoom would differ from it.
    const auto calls = data->getPersistentCalls();
    wrapper.refresh();
    wrapper.refreshBounds (2.0f);

    EXPECT_EQ (numViews, 1);
    EXPECT_EQ (wrapper.getNumChildComponents(), 0);
    EXPECT_EQ (data->getPersistentCalls(), calls);
}

TEST_F (WebViewWrapperTest, TheViewServesTheDataAndAnswersPagesOfItsOwnScheme)
{
    data->setHtmlContent ("<p>hello</p>");
    data->addResource ("/app.js", "text/javascript", "let a = 1;");
    // The answer depends on the arguments: one parameter plus 2 gives the 3 that the page's
    // promise is resolved with.
    data->bindCallback ("three", [] (const juce::var& args) { return juce::var ((int) args.size() + 2); });

    WebViewWrapper wrapper (data, makeFactory());
    wrapper.refresh();

    auto& options = view().options;
    ASSERT_TRUE (options.resourceFunction);
    const auto script = options.resourceFunction ("/app.js");
    ASSERT_TRUE (script.has_value());
    EXPECT_EQ (std::string (script->data.begin(), script->data.end()), "let a = 1;");
    EXPECT_EQ (script->mimeType, "text/javascript; charset=utf-8");
    EXPECT_FALSE (options.resourceFunction ("/missing.js").has_value());

    ASSERT_TRUE (options.messageFunction);
    const juce::String message ("{\"id\": 7, \"fn\": \"three\", \"params\": [\"x\"]}");

    // The same message is sent twice, first from a foreign address. Only the second may be
    // answered, which the count of one below proves; the last evaluated code alone would not.
    options.messageFunction (message, "https://elsewhere.example/");
    options.messageFunction (message, WebViewNativeView::getHomePageAddress());

    EXPECT_EQ (view().evaluated.back(), "window._fnBindings[7].resolve(3); delete window._fnBindings[7];");
    EXPECT_EQ (std::count_if (view().evaluated.begin(), view().evaluated.end(),
                              [] (const std::string& s) { return s.find ("_fnBindings[7]") != std::string::npos; }), 1);
}

TEST_F (WebViewWrapperTest, AFunctionThatClosesTheViewDuringItsCallGetsNoAnswer)
{
    // Destroys the view from within the call that the view's own message started.
    data->bindCallback ("close", [this] (const juce::var&) { data->closeAllWrappers(); return juce::var (1); });
    data->bindCallback ("reload", [] (const juce::var&) { return juce::var (2); });

    // Held by pointer so that the test can delete the wrapper while it still keeps the message
    // function.
    auto wrapper = std::make_unique<WebViewWrapper> (data, makeFactory());
    wrapper->refresh();

    // The function makes the view go while it runs: its options, the calls and the view
    // it answers to are gone, and nothing may touch them.
    auto options = view().options;
    // Called through the local copy, so the function object itself survives the end of the view.
    // From here on view() must not be used, as its pointer is stale.
    options.messageFunction ("{\"id\": 2, \"fn\": \"close\", \"params\": []}", WebViewNativeView::getHomePageAddress());
    EXPECT_EQ (log->events.back(), "destroy 1");
    EXPECT_EQ (wrapper->getWebView(), nullptr);

    // A message that arrives for a deleted wrapper is dropped.
    wrapper.reset();
    options.messageFunction ("{\"id\": 3, \"fn\": \"reload\", \"params\": []}", WebViewNativeView::getHomePageAddress());
}

} // namespace
