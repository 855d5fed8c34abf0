/*
 * Binds a script object to its processor and its member tables, and keeps its last silent report
 * behind a spin lock, as reports may come from several threads.
 */
#include "scripting/api/ConstScriptingObject.h"

namespace kobu
{

ConstScriptingObject::ConstScriptingObject (ProcessorWithScriptingContent* processor, int numConstants)
    : ScriptingObject (processor), ApiClass (numConstants)
{
}

ConstScriptingObject::~ConstScriptingObject()
{
    // Weak references read null from here on, before the members are destroyed.
    masterReference.clear();
    instanceName = {};
}

juce::Identifier ConstScriptingObject::getInstanceName() const
{
    return instanceName.isNull() ? getObjectName() : instanceName;
}

void ConstScriptingObject::reportSilently (const juce::String& message) const
{
    const juce::SpinLock::ScopedLockType sl (silentReportLock);
    lastSilentReport = message;
}

juce::String ConstScriptingObject::getLastSilentReport() const
{
    // The caller's copy is made before the lock is released.
    const juce::SpinLock::ScopedLockType sl (silentReportLock);
    return lastSilentReport;
}

juce::String makeCallOutsideCallbackMessage (const juce::String& callName, const juce::String& callbackName)
{
    return "Call of " + callName + " outside of " + callbackName + " callback";
}

} // namespace kobu
