/*
 * Splits a script's request into its parts: the parent's name goes to the base, the callback into
 * a holder.
 */
#include "scripting/components/TextInputData.h"

#include "scripting/graphics/GraphicsObject.h"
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

    // Properties that are no object give null here and, like an object without "alignment", keep
    // the header's default. An "alignment" that is present replaces it, even when empty.
    if (auto* o = properties.getDynamicObject(); o != nullptr && o->hasProperty ("alignment"))
        alignment = kobu::getJustificationFromName (o->getProperty ("alignment").toString()).getFlags();
}

TextInputData::~TextInputData() = default;

} // namespace kobu
