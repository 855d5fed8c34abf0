#pragma once

#include "scripting/engine/RootObject.h"

namespace kobu
{

/** A pass that replaces statements of a parsed tree by cheaper equivalents. The root data
    owns its passes and applies each to every tree of the script after parsing, before the
    new code runs.
*/
class KobuJavascriptEngine::RootObject::OptimizationPass
{
public:
    /** What applying a pass to some trees did. */
    struct OptimisationResult
    {
        juce::String passName;
        int numOptimizedStatements = 0;
    };

    virtual ~OptimizationPass() = default;

    virtual juce::String getPassName() const = 0;

    /** The statement that should stand in the child's place: the child itself for no change,
        or a new statement that the caller takes over.
    */
    virtual Statement* getOptimizedStatement (Statement* parent, Statement* child) = 0;

    /** Walks the tree in pre-order: each statement's children are offered for replacement
        before the walk descends into them (into the replacement, when one was made).
    */
    OptimisationResult executePass (Statement* root);

    /** Applies the pass to the body of a function value (an inline function or a script
        function); the count of replacements, 0 for any other value or a function without a
        body.
    */
    int applyToFunctionValue (const juce::var& value);
};

} // namespace kobu
