#pragma once

#include "scripting/engine/KobuJavascriptEngine.h"
#include "scripting/engine/RootObject.h"
#include "scripting/processors/JavascriptProcessor.h"

#include <gtest/gtest.h>

namespace kobu::test
{

/** A script module without a place in a module tree: the processor bases that script objects
    reach, with an engine made by compile().
*/
class ScriptTestProcessor : public JavascriptProcessor,
                            public ProcessorWithScriptingContent
{
public:
    explicit ScriptTestProcessor (MainController* mc = nullptr)
        : JavascriptProcessor (mc), ProcessorWithScriptingContent (mc)
    {
    }

    int getOnControlCallbackIndex() const override { return 0; }

    /** A fresh engine (the previous one ends) that has run the code. */
    KobuJavascriptEngine& compile (const juce::String& code)
    {
        auto& e = createScriptEngine();
        const auto result = e.execute (code);
        EXPECT_TRUE (result.wasOk()) << result.getErrorMessage() << "\nin: " << code;
        return e;
    }

    /** The value of a top-level expression of the current script. */
    juce::var evaluate (const juce::String& expression)
    {
        juce::Result result = juce::Result::ok();
        auto v = getScriptEngine()->evaluate (expression, &result);
        EXPECT_TRUE (result.wasOk()) << result.getErrorMessage();
        return v;
    }
};

} // namespace kobu::test
