#include "multipage/factory/ui/JavascriptFunction.h"

#include "multipage/ui/Dialog.h"

namespace kobu::multipage::factory
{

JavascriptFunction::JavascriptFunction (Dialog& d, int width, const juce::var& info)
    : ImmediateAction (d, width, info)
{
    if (! infoObject.hasProperty ("Code"))
        if (auto* o = infoObject.getDynamicObject())
            o->setProperty ("Code", "// Enter the code here...");
}

juce::Result JavascriptFunction::onAction()
{
    auto& state = rootDialog.getState();
    auto code = infoObject["Code"].toString();

    if (code.startsWith ("{BIND::"))
    {
        const auto name = code.fromFirstOccurrenceOf ("{BIND::", false, false).upToFirstOccurrenceOf ("}", false, false);
        juce::var args[] = { juce::var (id.toString()), state.globalState };

        try
        {
            state.callCustomCallback (name, juce::var::NativeFunctionArgs (juce::var (new juce::DynamicObject()), args, 2));
        }
        catch (const juce::Result& r)
        {
            return r;
        }

        return juce::Result::ok();
    }

    if (code.startsWith ("${"))
        code = state.loadText (code, true);

    // The engine is shared with the jobs of the state.
    const juce::ScopedLock sl (state.getJavascriptLock());
    return state.createJavascriptEngine().execute (code);
}

} // namespace kobu::multipage::factory
