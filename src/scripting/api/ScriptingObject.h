#pragma once

#include <juce_core/juce_core.h>

namespace kobu
{

class Processor;
class ProcessorWithScriptingContent;

/** The link of a script-visible native object to the script processor whose script made it.

    The processor is held weakly (a processor may go while scripts still hold its objects)
    and also seen as a module; both are null for an object made without a processor.
*/
class ScriptingObject
{
public:
    explicit ScriptingObject (ProcessorWithScriptingContent* processor);
    virtual ~ScriptingObject();

    /** The processor, or null when there was none or it is gone. */
    ProcessorWithScriptingContent* getScriptProcessor() const noexcept;

    /** The processor as a module, or null. */
    Processor* getOwnerProcessor() const noexcept                   { return ownerProcessor; }

private:
    juce::WeakReference<ProcessorWithScriptingContent> scriptProcessor;
    Processor* ownerProcessor = nullptr;

    JUCE_DECLARE_NON_COPYABLE (ScriptingObject)
};

} // namespace kobu
