#pragma once

#include "scripting/api/ApiClass.h"
#include "scripting/api/ScriptingObject.h"

namespace kobu
{

/** The usual base of objects that scripts hold: the link to the script processor and the
    tables of constants and methods, with an instance name for the debugger.

    A handle to something that can go away (a module, say) overrides objectExists() and
    objectDeleted(); its methods call ensureObjectExists() first and skip their work when it
    answers false.
*/
class ConstScriptingObject : public ScriptingObject,
                             public ApiClass
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<ConstScriptingObject>;

    ConstScriptingObject (ProcessorWithScriptingContent* processor, int numConstants);
    ~ConstScriptingObject() override;

    juce::Identifier getObjectName() const override = 0;

    /** The instance name when one was set, else the type name. */
    juce::Identifier getInstanceName() const override;

    virtual bool objectDeleted() const                              { return false; }
    virtual bool objectExists() const                               { return false; }

    /** Lets an object note where a script called one of its methods; false when it does not. */
    virtual bool recordCallLocation (const juce::Identifier&, const Location&) { return false; }

    /** True when the object exists and was not deleted. */
    bool ensureObjectExists() const                                 { return objectExists() && ! objectDeleted(); }

protected:
    void setInstanceName (const juce::Identifier& newName)          { instanceName = newName; }

private:
    juce::Identifier instanceName;

    JUCE_DECLARE_WEAK_REFERENCEABLE (ConstScriptingObject)
    JUCE_DECLARE_NON_COPYABLE (ConstScriptingObject)
};

} // namespace kobu
