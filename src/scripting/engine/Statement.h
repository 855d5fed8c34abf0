#pragma once

#include "scripting/engine/ScriptLocation.h"

namespace kobu
{

/** The base of every node of a script tree. A node owns its children and deletes them with
    itself. perform() runs the node and tells its caller how it ended.
*/
struct KobuJavascriptEngine::RootObject::Statement
{
    enum PerformResult
    {
        ok = 0,          ///< ran to its end
        returnHit = 1,   ///< a return ran: the enclosing function stops
        breakHit = 2,    ///< a break ran: the enclosing loop or switch stops
        continueHit = 3  ///< a continue ran: the enclosing loop starts its next pass
    };

    using Ptr = std::unique_ptr<Statement>;

    explicit Statement (const ScriptLocation& l) : location (l) {}
    virtual ~Statement() = default;

    /** Runs the node. A return stores its value through returnValue when that is not null. */
    virtual PerformResult perform (const Scope&, juce::var* returnValue) const;

    virtual bool isConstant() const                         { return false; }
    virtual juce::String getDescription() const             { return {}; }

    /** The children numbered from 0; the first null ends the list. */
    virtual Statement* getChildStatement (int)              { return nullptr; }

    /** Puts the new child in the place of the old one and hands the old one back through the
        handle. False, with nothing changed, when the old one is not a replaceable child.
    */
    virtual bool replaceChildStatement (Ptr&, Statement*)   { return false; }

    ScriptLocation location;

    JUCE_DECLARE_NON_COPYABLE (Statement)
};

} // namespace kobu
