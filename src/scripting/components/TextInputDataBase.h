#pragma once

#include <juce_core/juce_core.h>

namespace kobu::ScriptingApi
{

//==============================================================================
/** The request of a modal text input that a script interface's content sends to the interface
    that shows it (Content::getTextInputBroadcaster()). The content makes the concrete request
    (TextInputData); the interface shows it once and marks it done.
*/
class TextInputDataBase : public juce::ReferenceCountedObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<TextInputDataBase>;

    explicit TextInputDataBase (const juce::String& parentId) : parentComponentId (parentId) {}
    ~TextInputDataBase() override = default;

    /** The "parentComponent" of the request's properties (empty for the content itself). */
    const juce::String parentComponentId;

    /** True once the input was answered (or given up): it is never shown again. Message
        thread.
    */
    bool isDone() const noexcept                                { return done; }
    void markDone() noexcept                                    { done = true; }

private:
    bool done = false;
};

} // namespace kobu::ScriptingApi
