#pragma once

#include <juce_graphics/juce_graphics.h>

#include "frontend/controller/ControlledObject.h"
#include "scripting/api/WeakCallbackHolder.h"
#include "scripting/components/TextInputDataBase.h"

namespace kobu
{

class ProcessorWithScriptingContent;

/** A script's request of a modal text input (Content.showModalTextInput): the properties the
    script gave, the alignment and font of the editor, and the function that the interface
    calls with the outcome (two arguments).

    The content fills it and sends it on its text-input broadcaster; the interface that shows
    the content opens the editor and answers through the callback.
*/
class TextInputData : public ScriptingApi::TextInputDataBase,
                      public ControlledObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<TextInputData>;

    /** Reads "parentComponent" and "alignment" from the properties (a name that is not one
        of the script justification names centres the text); the callback is kept alive while
        it is a callable.
    */
    TextInputData (ProcessorWithScriptingContent* processor, const juce::var& properties, const juce::var& callback);
    ~TextInputData() override;

    int alignment = 36;
    juce::Font font;
    juce::var properties;
    WeakCallbackHolder callback;

private:
    JUCE_DECLARE_NON_COPYABLE (TextInputData)
};

} // namespace kobu
