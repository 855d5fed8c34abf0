#pragma once

#include "scripting/api/ConstScriptingObject.h"

namespace kobu
{
class Processor;
}

namespace kobu::ScriptingObjects
{

/** The script object "SliderPackProcessor": a handle to a module that owns slider packs, which
    hands out "SliderPack" references to them by index. The module is held weakly: once it is
    gone getSliderPack() answers void.
*/
class ScriptSliderPackProcessor : public ConstScriptingObject
{
public:
    ScriptSliderPackProcessor (ProcessorWithScriptingContent* processor, Processor* module);
    ~ScriptSliderPackProcessor() override;

    juce::Identifier getObjectName() const override     { return "SliderPackProcessor"; }

    bool objectDeleted() const override                 { return module.get() == nullptr; }
    bool objectExists() const override                  { return module.get() != nullptr; }

    /** A "SliderPack" reference to the pack at the index (which resolves the index itself),
        or void once the module is gone or when it holds no data.
    */
    juce::var getSliderPack (int sliderPackIndex);

private:
    juce::WeakReference<Processor> module;

    JUCE_DECLARE_NON_COPYABLE (ScriptSliderPackProcessor)
};

} // namespace kobu::ScriptingObjects
