#pragma once

#include "scripting/engine/Expression.h"
#include "scripting/engine/JavascriptNamespace.h"

namespace kobu
{

/** A constant of a namespace, by its index in the namespace's table. The namespace is held
    weakly: once it is gone the constant reads as void. Assigning is a script error and leaves
    the constant as it was.
*/
struct KobuJavascriptEngine::RootObject::ConstReference : public Expression
{
    ConstReference (const ScriptLocation& l, JavascriptNamespace* n, int constIndex)
        : Expression (l), ns (n), index (constIndex) {}

    juce::var evaluate (const Scope&) const override;
    void assign (const Scope&, const juce::var&) const override;
    bool isConstant() const override;
    juce::Identifier getVariableName() const override;
    juce::String getDescription() const override        { return getVariableName().toString(); }

    juce::WeakReference<JavascriptNamespace> ns;
    int index;
};

} // namespace kobu
