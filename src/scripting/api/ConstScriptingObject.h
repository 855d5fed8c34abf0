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

    /** The script engine reports here each place where a script calls one of the object's
        methods or assigns one of its properties: the member and the location of the call (the
        included file, empty for the main script, and the byte position in its text). An object that shows
        its call sites records them and answers true for a new one; the default records
        nothing. Called on the thread that runs the script, for every evaluation of the call,
        so an override keeps it cheap.
    */
    virtual bool recordCallLocation (const juce::Identifier& /*methodId*/, const Location& /*callLocation*/)
    {
        return false;
    }

    /** True when the object exists and was not deleted. */
    bool ensureObjectExists() const                                 { return objectExists() && ! objectDeleted(); }

    /** A silent error report of a method: the text is kept as the object's last report, but
        neither thrown, printed nor logged (the product keeps these reports silent), so the
        script goes on. Any thread.
    */
    void reportSilently (const juce::String& message) const;

    /** The text of the last silent report of a method of this object (empty when none). */
    juce::String getLastSilentReport() const;

protected:
    void setInstanceName (const juce::Identifier& newName)          { instanceName = newName; }

private:
    juce::Identifier instanceName;

    mutable juce::SpinLock silentReportLock;
    mutable juce::String lastSilentReport;

    JUCE_DECLARE_WEAK_REFERENCEABLE (ConstScriptingObject)
    JUCE_DECLARE_NON_COPYABLE (ConstScriptingObject)
};

/** The report of a method that works only inside one callback of the script, called outside
    it: "Call of getEffect() outside of onInit callback".
*/
juce::String makeCallOutsideCallbackMessage (const juce::String& callName, const juce::String& callbackName);

} // namespace kobu
