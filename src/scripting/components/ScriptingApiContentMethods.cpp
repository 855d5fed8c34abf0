// The methods a script calls on the Content object, registered once for every interface, and
// the queries the interface answers.

#include "scripting/components/ScriptingApiContent.h"

#include "scripting/components/ScriptingApiContentHelpers.h"

#include "core/presets/FrontInterface.h"
#include "frontend/controller/MainController.h"
#include "resources/handlers/FrontendHandler.h"
#include "tools/debug/DebugableObjectBase.h"
#include "scripting/api/engine/ScriptRegex.h"
#include "scripting/api/engine/ScriptedLookAndFeel.h"
#include "scripting/components/ScriptButton.h"
#include "scripting/components/ScriptComboBox.h"
#include "scripting/components/ScriptImage.h"
#include "scripting/components/ScriptFloatingTile.h"
#include "scripting/components/ScriptMultipageDialog.h"
#include "scripting/components/ScriptWebView.h"
#include "scripting/components/ScriptLabel.h"
#include "scripting/components/ScriptPanel.h"
#include "scripting/components/ScriptSlider.h"
#include "scripting/components/ScriptAudioWaveform.h"
#include "scripting/components/ScriptSliderPack.h"
#include "scripting/components/ScriptTable.h"
#include "scripting/components/ScriptedViewport.h"
#include "scripting/components/ScriptDynamicContainer.h"
#include "scripting/components/TextInputData.h"
#include "scripting/engine/ColourValueFromVar.h"
#include "scripting/graphics/PathObject.h"
#include "scripting/graphics/MarkdownObject.h"
#include "scripting/graphics/RectangleDynamicObject.h"
#include "scripting/graphics/SVGObject.h"
#include "scripting/graphics/ScriptShader.h"
#include "scripting/processors/JavascriptProcessor.h"
#include "scripting/processors/ProcessorWithScriptingContent.h"
#include "update/XmlTextValidator.h"

namespace kobu::ScriptingApi
{

using namespace contentHelpers;

// Common body of the add methods below: it turns the script's arguments into a name and a position
// and leaves the making of T to addComponentOfType(). An empty name gives null, so a caller has to
// test the result before wrapping it in a var. As an example, addKnob ("Gain") asks for position
// (0, 0) and addKnob ("Gain", 10, 20) for (10, 20).
template <typename T>
T* Content::addComponentFromScript (const juce::var::NativeFunctionArgs& a, bool positionAlwaysGiven)
{
    const auto text = argument (a, 0).toString();

    // juce::Identifier must not be built from an empty string, so this test has to come before the
    // conversion below.
    if (text.isEmpty())
        return nullptr;

    int px = 0, py = 0;

    // A lone name leaves the component at (0, 0). Other counts read both coordinates, so a call
    // with a name and an x still asks argument() for index 2, past what the script gave. With
    // positionAlwaysGiven, that happens for a lone name too.
    if (positionAlwaysGiven || a.numArguments != 1)
    {
        px = (int) argument (a, 1);
        py = (int) argument (a, 2);
    }

    return addComponentOfType<T> (juce::Identifier (text), px, py);
}

//==============================================================================
namespace
{
    // The slot is a function-local static, so it is built on first use, whatever the order in
    // which static objects are initialised. It starts with a default InterfaceQueries, which lets
    // readers use the pointer without a null check.
    std::shared_ptr<const Content::InterfaceQueries>& interfaceQueriesSlot()
    {
        static std::shared_ptr<const Content::InterfaceQueries> slot = std::make_shared<Content::InterfaceQueries>();
        return slot;
    }

    bool isCallable (const juce::var& v)     { return isCallableValue (v); }
} // namespace

// Replaces the queries for every Content in the process, since the slot is static. Null puts a
// default InterfaceQueries back instead of emptying the slot; the methods below dereference the
// loaded pointer unchecked and rely on that.
void Content::setInterfaceQueries (std::shared_ptr<const InterfaceQueries> queries)
{
    // The atomic store pairs with the atomic load in getInterfaceQueries(). A plain assignment
    // here would race with a reader on another thread.
    std::atomic_store (&interfaceQueriesSlot(), queries != nullptr ? std::move (queries) : std::make_shared<InterfaceQueries>());
}

// Hands out a shared owner, not a reference: a caller that is still using the old queries keeps
// them alive while setInterfaceQueries() swaps in new ones.
std::shared_ptr<const Content::InterfaceQueries> Content::getInterfaceQueries()
{
    return std::atomic_load (&interfaceQueriesSlot());
}

// Each entry pairs a script name with a lambda that captures nothing, so it converts to the plain
// function pointer that add() takes. The Content to work on arrives as a parameter, taken from the
// call itself; a new entry must use that c and cannot reach the object that did the registering.
void Content::registerMethods()
{
    using Args = const juce::var::NativeFunctionArgs&;

    // Each native function does nothing but return void when it is called on another object.
    auto add = [this] (const char* methodName, juce::var (*f) (Content&, Args))
    {
        // Only the function pointer is captured, by value. The stored function therefore stays
        // valid after registerMethods() returns and its local add is gone.
        setMethod (methodName, [f] (Args a) -> juce::var
        {
            if (auto* c = asContent (a))
                return f (*c, a);

            return {};
        });
    };

    // The kinds whose classes are not built yet make nothing.
    const auto returnsNothing = [] (Content&, Args) { return juce::var(); };

    // Pattern of the add methods: false lets a call with a name alone stay at (0, 0), and a
    // component that was not made is answered with noObject() instead of a var around a null
    // pointer.
    add ("addButton", [] (Content& c, Args a)
    {
        auto* b = c.addComponentFromScript<ScriptButton> (a, false);
        return b != nullptr ? juce::var (b) : noObject();
    });

    add ("addKnob", [] (Content& c, Args a)
    {
        auto* s = c.addComponentFromScript<ScriptSlider> (a, false);
        return s != nullptr ? juce::var (s) : noObject();
    });

    add ("addLabel", [] (Content& c, Args a)
    {
        auto* l = c.addComponentFromScript<ScriptLabel> (a, false);
        return l != nullptr ? juce::var (l) : noObject();
    });

    add ("addComboBox", [] (Content& c, Args a)
    {
        auto* b = c.addComponentFromScript<ScriptComboBox> (a, false);
        return b != nullptr ? juce::var (b) : noObject();
    });

    add ("addTable", [] (Content& c, Args a)
    {
        auto* t = c.addComponentFromScript<ScriptTable> (a, false);
        return t != nullptr ? juce::var (t) : noObject();
    });

    add ("addImage", [] (Content& c, Args a)
    {
        auto* i = c.addComponentFromScript<ScriptImage> (a, false);
        return i != nullptr ? juce::var (i) : noObject();
    });

    add ("addViewport", [] (Content& c, Args a)
    {
        auto* v = c.addComponentFromScript<ScriptedViewport> (a, false);
        return v != nullptr ? juce::var (v) : noObject();
    });

    add ("addPanel", [] (Content& c, Args a)
    {
        auto* p = c.addComponentFromScript<ScriptPanel> (a, false);
        return p != nullptr ? juce::var (p) : noObject();
    });

    add ("addAudioWaveform", [] (Content& c, Args a)
    {
        auto* w = c.addComponentFromScript<ScriptAudioWaveform> (a, false);
        return w != nullptr ? juce::var (w) : noObject();
    });

    add ("addSliderPack", [] (Content& c, Args a)
    {
        auto* p = c.addComponentFromScript<ScriptSliderPack> (a, false);
        return p != nullptr ? juce::var (p) : noObject();
    });

    // From here on the kinds pass true, so x and y are read from the arguments even when the
    // script gives a name alone.
    add ("addFloatingTile", [] (Content& c, Args a)
    {
        auto* t = c.addComponentFromScript<ScriptFloatingTile> (a, true);
        return t != nullptr ? juce::var (t) : noObject();
    });

    add ("addMultipageDialog", [] (Content& c, Args a)
    {
        auto* d = c.addComponentFromScript<ScriptMultipageDialog> (a, true);
        return d != nullptr ? juce::var (d) : noObject();
    });

    add ("addWebView", [] (Content& c, Args a)
    {
        auto* w = c.addComponentFromScript<ScriptWebView> (a, true);
        return w != nullptr ? juce::var (w) : noObject();
    });

    add ("addDynamicContainer", [] (Content& c, Args a)
    {
        auto* d = c.addComponentFromScript<ScriptDynamicContainer> (a, true);
        return d != nullptr ? juce::var (d) : noObject();
    });

    add ("setContentTooltip",   [] (Content& c, Args a) { c.tooltip = argument (a, 0).toString(); return juce::var(); });
    // The name stays registered, so a script that calls it gets void back and nothing else
    // happens.
    add ("setToolbarProperties", returnsNothing);
    add ("setHeight",           [] (Content& c, Args a) { c.setHeight ((int) argument (a, 0)); return juce::var(); });
    add ("setWidth",            [] (Content& c, Args a) { c.setWidth ((int) argument (a, 0)); return juce::var(); });

    add ("createScreenshot", [] (Content& c, Args a)
    {
        c.createScreenshot (argument (a, 0), argument (a, 1), argument (a, 2));
        return juce::var();
    });

    add ("addVisualGuide", [] (Content& c, Args a) { c.addVisualGuide (argument (a, 0), argument (a, 1)); return juce::var(); });

    // The answer is an array in the order width, height.
    add ("getInterfaceSize", [] (Content& c, Args)
    {
        return juce::var (juce::Array<juce::var> { c.getContentWidth(), c.getContentHeight() });
    });

    add ("makeFrontInterface", [] (Content& c, Args a)
    {
        c.makeFrontInterface ((int) argument (a, 0), (int) argument (a, 1));
        return juce::var();
    });

    add ("makeFullScreenInterface", [] (Content& c, Args) { c.makeFullScreenInterface(); return juce::var(); });

    add ("showModalTextInput", [] (Content& c, Args a)
    {
        c.showModalTextInput (argument (a, 0), argument (a, 1));
        return juce::var();
    });

    add ("setName", [] (Content& c, Args a) { c.name = argument (a, 0).toString(); return juce::var(); });

    // Takes exactly one argument; another count gives void without a search. A name that is not
    // found gives void as well, not the noObject() that the add methods answer.
    add ("getComponent", [] (Content& c, Args a) -> juce::var
    {
        if (a.numArguments != 1)
            return {};

        if (auto* component = c.getComponent (argument (a, 0).toString()))
            return juce::var (component);

        return {};
    });

    add ("getAllComponents", [] (Content& c, Args a) -> juce::var
    {
        if (a.numArguments != 1)
            return {};

        // The names that contain a match of the regular expression, compiled once for the
        // whole list (one that does not compile matches none; a search that passes the bound
        // is a script error that names it).
        const auto pattern = argument (a, 0).toString();
        // The pattern ".*" matches whatever the name is, so it skips both the compiling and the
        // search for each component.
        const auto everyComponent = pattern == ".*";
        juce::Array<juce::var> found;
        PatternSearch searcher;

        // A pattern that cannot be compiled still answers an array, an empty one, so a script can
        // loop over the result without testing it. Only a wrong argument count gives void.
        if (! everyComponent && ! ScriptRegex::setPattern (searcher, pattern))
            return juce::var (found);

        // The search accepts a match anywhere in the name: "Knob" finds "Knob1" and "BigKnob" but
        // not "Button1".
        for (auto* component : c.getComponentsSnapshot())
            if (everyComponent || ScriptRegex::search (searcher, pattern, component->getName().toString()))
                found.add (juce::var (component));

        return juce::var (found);
    });

    // Unlike getComponent, this does not check the argument count, so it answers true or false for
    // further arguments too.
    add ("componentExists", [] (Content& c, Args a)
    {
        return juce::var (c.getComponent (argument (a, 0).toString()) != nullptr);
    });

    add ("setPropertiesFromJSON", [] (Content& c, Args a)
    {
        const auto target = argument (a, 0).toString();

        // An empty target is skipped because it cannot become an Identifier. The loop does not
        // stop at the first hit: each component with that name gets the properties, and a name
        // that nobody has changes nothing.
        if (target.isNotEmpty())
            for (auto* component : c.getComponentsSnapshot())
                if (component->getName() == juce::Identifier (target))
                    component->setPropertiesFromObject (argument (a, 1));

        return juce::var();
    });

    add ("setValuePopupData", [] (Content& c, Args a) { c.valuePopupData = argument (a, 0); return juce::var(); });

    add ("storeAllControlsAsPreset", [] (Content& c, Args a)
    {
        c.storeAllControlsAsPreset (argument (a, 0).toString());
        return juce::var();
    });

    add ("restoreAllControlsFromPreset", [] (Content& c, Args a)
    {
        c.restoreAllControlsFromPreset (argument (a, 0).toString());
        return juce::var();
    });

    // Only the flag is stored here; no component is told about the change.
    add ("setUseHighResolutionForPanels", [] (Content& c, Args a) { c.highResolutionPanels = (bool) argument (a, 0); return juce::var(); });

    // Only a component given as the this-object takes a colour: the content takes none.
    add ("setColour", returnsNothing);

    add ("clear", [] (Content& c, Args) { c.clear(); return juce::var(); });
    // Mouse, keyboard, tooltip and display questions go to the shared queries and not to this
    // content, so the answer does not depend on which Content is asked.
    add ("isCtrlDown", [] (Content&, Args) { return juce::var (getInterfaceQueries()->isCtrlDown()); });

    add ("createPath", [] (Content& c, Args) { return juce::var (new ScriptingObjects::PathObject (c.getScriptProcessor())); });
    add ("createShader", [] (Content& c, Args a)
    {
        auto* shader = new ScriptingObjects::ScriptShader (c.getScriptProcessor());
        // The var takes a reference before the shader is passed on. With a count still at zero,
        // the first temporary reference taken and released by a callee would delete the shader.
        juce::var result (shader);

        // A screenshot of the interface waits for the shader's next fill.
        c.addScreenshotListener (shader);

        // Without a name the shader is returned with no fragment shader set; the script can still
        // keep and use the object.
        if (const auto name = argument (a, 0).toString(); name.isNotEmpty())
            shader->setFragmentShader (name);

        return result;
    });

    add ("setSuspendTimerCallback", [] (Content& c, Args a)
    {
        // A value that is not callable leaves the callback set earlier in place, so passing
        // something else does not clear it.
        if (isCallable (argument (a, 0)))
            c.suspendTimerCallback = WeakCallbackHolder (c.getScriptProcessor(), nullptr, argument (a, 0), 1);

        // A function written in place is held by nothing else.
        c.suspendTimerCallback.holdFunctionStrongly();

        return juce::var();
    });

    add ("setKeyPressCallback", [] (Content& c, Args a)
    {
        c.setKeyPressCallback (argument (a, 0), argument (a, 1));
        return juce::var();
    });

    add ("createMarkdownRenderer", [] (Content& c, Args) { return juce::var (new ScriptingObjects::MarkdownObject (c.getScriptProcessor())); });
    add ("createSVG", [] (Content& c, Args a)
    {
        return juce::var (new ScriptingObjects::SVGObject (c.getScriptProcessor(), argument (a, 0).toString()));
    });

    // The array holds x, y, width and height, in that order. The script's flag is passed on to
    // choose which area of the main display is meant.
    add ("getScreenBounds", [] (Content&, Args a)
    {
        const auto r = getInterfaceQueries()->getMainDisplayArea ((bool) argument (a, 0));
        return juce::var (juce::Array<juce::var> { r.getX(), r.getY(), r.getWidth(), r.getHeight() });
    });

    add ("getCurrentTooltip", [] (Content&, Args) { return juce::var (getInterfaceQueries()->getCurrentTooltip()); });
    add ("createLocalLookAndFeel", [] (Content& c, Args)
    {
        return juce::var (new ScriptingObjects::ScriptedLookAndFeel (c.getScriptProcessor(), false));
    });
    // The state is passed on as getMouseButtonState() gives it, with no reduction to true or false
    // here.
    add ("isMouseDown", [] (Content&, Args) { return juce::var (getInterfaceQueries()->getMouseButtonState()); });
    add ("getComponentUnderMouse", [] (Content&, Args) { return juce::var (getInterfaceQueries()->getComponentUnderMouse()); });

    add ("callAfterDelay", [] (Content& c, Args a)
    {
        // The third argument is read only when exactly three are given; otherwise a void var goes
        // along in its place.
        c.callAfterDelay ((int) argument (a, 0), argument (a, 1), a.numArguments == 3 ? argument (a, 2) : juce::var());
        return juce::var();
    });

    add ("getComponentUnderDrag", [] (Content& c, Args) -> juce::var
    {
        juce::var result;
        // The answer comes back through result, which the call can fill; its return value is not
        // used. A result left void turns into an empty string below, so the script receives a
        // string either way.
        c.sendDragAction (RebuildListener::Query, nullptr, result);
        return result.toString();
    });

    add ("refreshDragImage", [] (Content& c, Args) -> juce::var
    {
        juce::var result;
        // Here it is the other way round from getComponentUnderDrag: the script gets the return
        // value of sendDragAction(), and result is only there to satisfy the call.
        return c.sendDragAction (RebuildListener::Repaint, nullptr, result);
    });
}

} // namespace kobu::ScriptingApi
