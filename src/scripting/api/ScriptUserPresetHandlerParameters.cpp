// The components saved in presets, the host parameters' groups, order and gestures, and the
// return to the default preset.

#include "scripting/api/ScriptUserPresetHandler.h"

#include "resources/pools/ScriptObjectConversion.h"
#include "scripting/components/ScriptComponent.h"
#include "scripting/processors/ProcessorWithScriptingContent.h"

namespace kobu
{

// Exports the interface as a value tree and hands it out as a script object, without the type of
// each control. updateSaveInPresetComponents() is the way back. Without a processor or content the
// result is an undefined value, not an empty object.
juce::var ScriptUserPresetHandler::createObjectForSaveInPresetComponents() const
{
    auto* processor = getScriptProcessor();
    auto* content = processor != nullptr ? processor->getScriptingContent() : nullptr;

    if (content == nullptr)
        return {};

    auto tree = content->exportAsValueTree();

    // Only the direct children lose their type. It can be dropped because the way back asks the
    // live component with the same id for it.
    for (auto child : tree)
        child.removeProperty ("type", nullptr);

    juce::var result (new juce::DynamicObject());
    valueTreeToScriptObject (result, tree);
    return result;
}

// Rebuilds a "Content" tree from the object and restores the control values from it. Without
// content nothing happens.
void ScriptUserPresetHandler::updateSaveInPresetComponents (const juce::var& data)
{
    auto* processor = getScriptProcessor();
    auto* content = processor != nullptr ? processor->getScriptingContent() : nullptr;

    if (content == nullptr)
        return;

    auto tree = scriptObjectToValueTree (data, "Content");

    // The type has to be back before the restore below. A child whose id matches no component goes
    // on as the data described it.
    for (auto child : tree)
        if (auto* c = content->getComponent (child.getProperty ("id").toString()))
            child.setProperty ("type", c->getPropertyValue ("type"), nullptr);

    content->restoreControlValuesFromTree (tree);
}

void ScriptUserPresetHandler::updateConnectedComponentsFromModuleState()
{
    auto* processor = getScriptProcessor();
    auto* content = processor != nullptr ? processor->getScriptingContent() : nullptr;

    if (content == nullptr)
        return;

    for (int i = 0; i < content->getNumComponents(); ++i)
        if (auto* c = content->getComponent (i))
            c->updateValueFromProcessorConnection();
}

void ScriptUserPresetHandler::setPluginParameterGroupNames (const juce::var& names)
{
    auto* h = getHandler();

    if (h == nullptr)
        return;

    // Anything but an array is reported and leaves the earlier names in place. An array replaces
    // them as a whole, so an empty one clears them.
    auto* a = names.getArray();

    if (a == nullptr)
    {
        reportError ("pluginParameterGroupNames must be an array of strings");
        return;
    }

    // Numbers name a group by their text.
    juce::StringArray groups;

    for (const auto& n : *a)
        groups.add (n.toString());

    h->parameterGroupNames = groups;
}

//==============================================================================
/** The comparison that "setPluginParameterSortFunction" installs: the script function gets
    two objects that describe the parameters (made once and refilled for every pair, so that
    their members always come in the same order) and answers below 0 when the first comes
    first. Without an answer the parameter indices decide.
*/
class ScriptUserPresetHandler::CustomSorter
{
public:
    CustomSorter (ScriptUserPresetHandler& h, const juce::var& f)
        : mc (h.getMainController()),
          processor (h.getScriptProcessor()),
          first (makeArgument()),
          second (makeArgument()),
          function (h.getScriptProcessor(), &h, f, 2)
    {
        // The comparator stays installed after the script call that set it, so the sorter itself
        // has to keep the function alive.
        function.holdFunctionStrongly();
    }

    CustomSorter (const CustomSorter&) = default;
    CustomSorter (CustomSorter&&) = default;

    int operator() (const HostParameterList::Description& a, const HostParameterList::Description& b)
    {
        // The weak reference turns null once the processor is deleted. The list can still be
        // sorted then, by index and without touching the script.
        if (processor == nullptr || ! function.isValid())
            return byParameterIndex (a, b);

        // Both objects are overwritten for the next pair, so a script function that keeps an
        // argument will see its members change.
        fill (first, a);
        fill (second, b);

        const juce::var arguments[] = { first, second };
        juce::var result;
        const auto r = callWithArguments (mc, processor, function, arguments, 2, &result, true);

        if (r.failed() || result.isVoid() || result.isUndefined())
            return byParameterIndex (a, b);

        // The cast cuts off decimals: -1 puts a first, but -0.5 becomes 0 and counts as equal.
        return (int) result;
    }

    // Indices 3 and 7 give -1, 7 and 3 give 1. Comparing instead of subtracting cannot overflow.
    static int byParameterIndex (const HostParameterList::Description& a, const HostParameterList::Description& b)
    {
        return a.parameterIndex < b.parameterIndex ? -1 : (a.parameterIndex > b.parameterIndex ? 1 : 0);
    }

private:
    static juce::var makeArgument()
    {
        auto* o = new juce::DynamicObject();

        // Creating all five members up front fixes their order. Setting an existing member later
        // replaces its value in place, so fill() does not disturb it.
        for (auto* name : { "type", "parameterIndex", "typeIndex", "name", "group" })
            o->setProperty (name, juce::var());

        return juce::var (o);
    }

    // The var is const, but it only refers to the object, whose members can still be changed.
    static void fill (const juce::var& argument, const HostParameterList::Description& d)
    {
        auto* o = argument.getDynamicObject();
        o->setProperty ("type", d.type);
        o->setProperty ("parameterIndex", d.parameterIndex);
        o->setProperty ("typeIndex", d.typeIndex);
        o->setProperty ("name", d.name);
        o->setProperty ("group", d.group);
    }

    // A plain pointer, used only after operator() has found the processor alive.
    MainController* mc;
    juce::WeakReference<ProcessorWithScriptingContent> processor;
    juce::var first, second;
    WeakCallbackHolder function;
};

void ScriptUserPresetHandler::setPluginParameterSortFunction (const juce::var& f)
{
    auto* h = getHandler();
    auto* list = h != nullptr ? h->getHostParameterList() : nullptr;

    if (list == nullptr)
        return;

    // A throwaway holder tests the value. Whatever does not make a valid callback removes the
    // comparator, which is how a script gets back to the list's own order.
    if (! WeakCallbackHolder (getScriptProcessor(), nullptr, f, 2).isValid())
    {
        list->setHostParameterComparator (nullptr);
        return;
    }

    // std::function needs a copyable target: the copies share the argument objects.
    auto sorter = std::make_shared<CustomSorter> (*this, f);

    // The lambda owns the sorter through the shared pointer, so each copy of the std::function
    // calls the same sorter, which lives as long as the last copy.
    list->setHostParameterComparator ([sorter] (const HostParameterList::Description& a, const HostParameterList::Description& b)
    {
        return (*sorter) (a, b);
    });
}

void ScriptUserPresetHandler::setParameterGestureCallback (const juce::var& f)
{
    // Unlike the sort function, an invalid value here changes nothing: the callback set before
    // stays active.
    if (WeakCallbackHolder (getScriptProcessor(), nullptr, f, 3).isValid())
        setCallback (parameterGestureCallback, f, 3, "parameterGestureCallback");
}

// Answers false when there is no handler or no parameter list, otherwise whatever the list
// answers.
bool ScriptUserPresetHandler::sendParameterGesture (int type, int typeIndex, bool starts)
{
    auto* h = getHandler();
    auto* list = h != nullptr ? h->getHostParameterList() : nullptr;
    return list != nullptr && list->sendHostParameterGesture (type, typeIndex, starts);
}

void ScriptUserPresetHandler::hostParameterGesture (bool started, int parameterIndex)
{
    auto* h = getHandler();
    auto* list = h != nullptr ? h->getHostParameterList() : nullptr;
    HostParameterList::Description d;

    // The description is filled in by the last test, so d may only be read once all three have
    // passed.
    if (! parameterGestureCallback.isValid() || list == nullptr || ! list->getHostParameterDescription (parameterIndex, d))
        return;

    // The same order that sendParameterGesture() takes, so a script can pass the three values
    // straight on.
    const juce::var arguments[] = { d.type, d.typeIndex, started };
    const auto r = callWithArguments (getMainController(), getScriptProcessor(), parameterGestureCallback, arguments, 3, nullptr, false);

    if (r.failed())
        reportError (r.getErrorMessage());
}

void ScriptUserPresetHandler::resetToDefaultUserPreset()
{
    auto* h = getHandler();

    if (h == nullptr)
        return;

    auto& manager = h->getDefaultPresetManager();

    // A missing name is a mistake in the script and is reported, while a named default without
    // valid data is passed over silently below.
    if (! manager.hasDefaultPresetName())
    {
        reportError ("You need to set a default user preset in order to user this method");
        return;
    }

    // A default preset that was never stored loads nothing.
    const auto defaultPreset = manager.getDefaultPreset();

    if (! defaultPreset.isValid())
        return;

    // Never through the undo manager, whatever the handler's undo switch says.
    h->loadUserPresetFromValueTree (defaultPreset, h->getCurrentlyLoadedFile(), manager.getDefaultFile(), false);
}

} // namespace kobu
