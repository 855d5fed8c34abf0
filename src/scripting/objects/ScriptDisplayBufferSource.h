#pragma once

#include "complexdata/ExternalDataHolder.h"
#include "scripting/api/ConstScriptingObject.h"

namespace kobu::ScriptingObjects
{

/** The script object "DisplayBufferSource" (Synth.getDisplayBufferSource()): a module that owns
    display buffers, which hands out one "DisplayBuffer" reference per buffer. It follows its
    holder weakly.
*/
class ScriptDisplayBufferSource : public ConstScriptingObject
{
public:
    ScriptDisplayBufferSource (ProcessorWithScriptingContent* processor, brel::ExternalDataHolder* holder);
    ~ScriptDisplayBufferSource() override;

    juce::Identifier getObjectName() const override     { return "DisplayBufferSource"; }

    bool objectDeleted() const override                 { return holder.get() == nullptr; }
    bool objectExists() const override                  { return holder.get() != nullptr; }

    /** A reference to the display buffer at the index, or void outside the holder's buffers
        ("Can't find buffer at index " and the index).
    */
    juce::var getDisplayBuffer (int index);

private:
    juce::WeakReference<brel::ExternalDataHolder> holder;

    JUCE_DECLARE_NON_COPYABLE (ScriptDisplayBufferSource)
};

} // namespace kobu::ScriptingObjects
