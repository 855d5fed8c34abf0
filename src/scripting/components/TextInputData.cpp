#include "scripting/components/TextInputData.h"

#include "scripting/processors/ProcessorWithScriptingContent.h"

namespace kobu
{

TextInputData::TextInputData (ProcessorWithScriptingContent* processor, const juce::var& propertiesToUse, const juce::var& callbackFunction)
    : TextInputDataBase (propertiesToUse.getProperty ("parentComponent", juce::String()).toString()),
      ControlledObject (ProcessorWithScriptingContent::getMainControllerOf (processor)),
      properties (propertiesToUse),
      callback (processor, nullptr, callbackFunction, 2)
{
    if (callback.isValid())
        callback.holdFunctionStrongly();

    if (auto* o = properties.getDynamicObject(); o != nullptr && o->hasProperty ("alignment"))
        getJustificationFromName (o->getProperty ("alignment").toString(), alignment);
}

TextInputData::~TextInputData() = default;

bool TextInputData::getJustificationFromName (const juce::String& name, int& flags)
{
    static const std::pair<const char*, int> names[] = {
        { "left", 1 }, { "right", 2 }, { "horizontallyCentred", 4 }, { "top", 8 }, { "bottom", 16 },
        { "verticallyCentred", 32 }, { "horizontallyJustified", 64 }, { "centred", 36 },
        { "centredLeft", 33 }, { "centredRight", 34 }, { "centredTop", 12 }, { "centredBottom", 20 },
        { "topLeft", 9 }, { "topRight", 10 }, { "bottomLeft", 17 }, { "bottomRight", 18 }
    };

    for (auto& [text, value] : names)
    {
        if (name == text)
        {
            flags = value;
            return true;
        }
    }

    return false;
}

} // namespace kobu
