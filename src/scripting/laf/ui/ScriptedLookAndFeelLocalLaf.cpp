/*
 * Ties a look-and-feel to one script object, whose script processor supplies the main controller;
 * get() answers through the weak reference.
 */
#include "scripting/laf/ui/ScriptedLookAndFeelLocalLaf.h"

#include "scripting/processors/ProcessorWithScriptingContent.h"

namespace kobu::ScriptingObjects
{

namespace
{
    MainController* localLafControllerOf (ScriptedLookAndFeel* object)
    {
        return ProcessorWithScriptingContent::getMainControllerOf (object != nullptr ? object->getScriptProcessor() : nullptr);
    }
} // namespace

ScriptedLookAndFeel::LocalLaf::LocalLaf (ScriptedLookAndFeel* object)
    : Laf (localLafControllerOf (object)),
      weakLaf (object)
{
}

ScriptedLookAndFeel::LocalLaf::~LocalLaf()
{
    // Must precede clearing weakLaf, after which get() answers null.
    releaseWatchedComponents();
    weakLaf = nullptr;
}

ScriptedLookAndFeel* ScriptedLookAndFeel::LocalLaf::get()
{
    return weakLaf.get();
}

} // namespace kobu::ScriptingObjects
