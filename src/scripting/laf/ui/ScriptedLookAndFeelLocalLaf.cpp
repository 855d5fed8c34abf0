#include "scripting/laf/ui/ScriptedLookAndFeelLocalLaf.h"

#include "scripting/processors/ProcessorWithScriptingContent.h"

namespace kobu::ScriptingObjects
{

namespace
{
    MainController* localLafControllerOf (ScriptedLookAndFeel* object)
    {
        auto* p = object != nullptr ? object->getScriptProcessor() : nullptr;
        return p != nullptr ? p->getMainControllerOfContent() : nullptr;
    }
} // namespace

ScriptedLookAndFeel::LocalLaf::LocalLaf (ScriptedLookAndFeel* object)
    : Laf (localLafControllerOf (object)),
      weakLaf (object)
{
}

ScriptedLookAndFeel::LocalLaf::~LocalLaf()
{
    releaseWatchedComponents();
    weakLaf = nullptr;
}

ScriptedLookAndFeel* ScriptedLookAndFeel::LocalLaf::get()
{
    return weakLaf.get();
}

std::unique_ptr<juce::LookAndFeel> ScriptedLookAndFeel::LocalLaf::createForComponent (const juce::var& localLookAndFeelValue)
{
    if (auto* object = dynamic_cast<ScriptedLookAndFeel*> (localLookAndFeelValue.getObject()))
        return std::make_unique<LocalLaf> (object);

    return nullptr;
}

} // namespace kobu::ScriptingObjects
