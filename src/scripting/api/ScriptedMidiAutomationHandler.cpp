/*
 * Gives scripts array access to the MIDI controller mappings held by the main controller's
 * automation handler. Script calls pass through the free functions in midiHandlerMethods, which
 * cast the object, convert simple arguments and forward to the members. Mappings are not cached
 * here: reads export the handler's tree and writes restore it, while the popup and mode setters
 * write the handler's fields directly. In the other direction, the handler's change broadcast
 * triggers the script callback with a newly built array. Without a main controller the handler
 * pointer is null, and each member that uses it checks this first.
 */
#include "scripting/api/ScriptedMidiAutomationHandler.h"

#include "frontend/controller/MainController.h"
#include "resources/pools/ScriptObjectConversion.h"
#include "scripting/processors/ProcessorWithScriptingContent.h"

namespace kobu::ScriptingObjects
{

namespace
{
    using V = const juce::var&;

    // The cast has no type check. It holds because these wrappers are registered only in this
    // class's constructor, so o is such an object.
    ScriptedMidiAutomationHandler& midiHandlerOf (ApiClass* o) noexcept { return static_cast<ScriptedMidiAutomationHandler&> (*o); }

    MidiControllerAutomationHandler* midiAutomationOf (ProcessorWithScriptingContent* p)
    {
        auto* mc = ProcessorWithScriptingContent::getMainControllerOf (p);
        return mc != nullptr ? &mc->getMidiControllerAutomationHandler() : nullptr;
    }

    namespace midiHandlerMethods
    {
        juce::var getAutomationDataObject (ApiClass* o)         { return midiHandlerOf (o).getAutomationDataObject(); }
        juce::var setAutomationDataFromObject (ApiClass* o, V d) { midiHandlerOf (o).setAutomationDataFromObject (d); return juce::var::undefined(); }
        juce::var setControllerNumbersInPopup (ApiClass* o, V n) { midiHandlerOf (o).setControllerNumbersInPopup (n); return juce::var::undefined(); }
        juce::var setExclusiveMode (ApiClass* o, V b)           { midiHandlerOf (o).setExclusiveMode ((bool) b); return juce::var::undefined(); }
        juce::var setUpdateCallback (ApiClass* o, V f)          { midiHandlerOf (o).setUpdateCallback (f); return juce::var::undefined(); }
        juce::var setConsumeAutomatedControllers (ApiClass* o, V b) { midiHandlerOf (o).setConsumeAutomatedControllers ((bool) b); return juce::var::undefined(); }

        juce::var setControllerNumberNames (ApiClass* o, V label, V names)
        {
            midiHandlerOf (o).setControllerNumberNames (label.toString(), names);
            return juce::var::undefined();
        }
    } // namespace midiHandlerMethods
} // namespace

//==============================================================================
ScriptedMidiAutomationHandler::ScriptedMidiAutomationHandler (ProcessorWithScriptingContent* processor)
    : ConstScriptingObject (processor, 0),
      handler (midiAutomationOf (processor)),
      updateCallback (processor, this, {}, 1)
{
    // The digit in each registerMethod call must match the number of script arguments that the
    // wrapper takes after the object pointer.
    registerMethod0 ("getAutomationDataObject", midiHandlerMethods::getAutomationDataObject);
    registerMethod1 ("setAutomationDataFromObject", midiHandlerMethods::setAutomationDataFromObject);
    registerMethod1 ("setControllerNumbersInPopup", midiHandlerMethods::setControllerNumbersInPopup);
    registerMethod1 ("setExclusiveMode", midiHandlerMethods::setExclusiveMode);
    registerMethod1 ("setUpdateCallback", midiHandlerMethods::setUpdateCallback);
    registerMethod1 ("setConsumeAutomatedControllers", midiHandlerMethods::setConsumeAutomatedControllers);
    registerMethod2 ("setControllerNumberNames", midiHandlerMethods::setControllerNumberNames);

    if (handler != nullptr)
        handler->addChangeListener (this);
}

ScriptedMidiAutomationHandler::~ScriptedMidiAutomationHandler()
{
    // Balances the constructor's registration, so that the handler keeps no pointer to a destroyed
    // listener. The handler must still exist at this point.
    if (handler != nullptr)
        handler->removeChangeListener (this);
}

juce::Identifier ScriptedMidiAutomationHandler::getObjectName() const
{
    static const juce::Identifier name ("MidiAutomationHandler");
    return name;
}

//==============================================================================
juce::var ScriptedMidiAutomationHandler::getAutomationDataObject() const
{
    juce::Array<juce::var> data;

    // The result is an array even without a handler, so a script's loop over it needs no special
    // case.
    if (handler == nullptr)
        return data;

    for (const auto& child : handler->exportAsValueTree())
    {
        auto* o = new juce::DynamicObject();

        // Properties are copied by whatever names the child has, so a property added to the
        // exported tree reaches scripts without a change here.
        for (int i = 0; i < child.getNumProperties(); ++i)
        {
            const auto name = child.getPropertyName (i);
            o->setProperty (name, child.getProperty (name));
        }

        // DynamicObject is reference counted, and the var holds the reference that keeps the new
        // object alive.
        data.add (juce::var (o));
    }

    return data;
}

void ScriptedMidiAutomationHandler::setAutomationDataFromObject (const juce::var& data)
{
    if (handler == nullptr)
        return;

    handler->restoreFromValueTree (ValueTreeHelpers::createFlatTreeFromArray (data, "MidiAutomation", "Controller"));
}

void ScriptedMidiAutomationHandler::setControllerNumbersInPopup (const juce::var& numbers)
{
    if (handler == nullptr)
        return;

    // Used as a set of controller numbers: duplicates set the same bit, and an empty array or a
    // value that is not an array leaves it empty.
    juce::BigInteger offered;

    // The upper bound is exclusive, so 0 to numControllers + 1 are accepted and other numbers are
    // dropped silently.
    if (auto* a = numbers.getArray())
        for (const auto& n : *a)
            if (const int number = (int) n; juce::isPositiveAndBelow (number, MidiControllerAutomationHandler::numControllers + 2))
                offered.setBit (number);

    handler->popupControllers = offered;
}

void ScriptedMidiAutomationHandler::setControllerNumberNames (const juce::String& label, const juce::var& names)
{
    if (handler == nullptr)
        return;

    handler->controllerLabel = label;

    // The whole list is replaced. Names that are not an array clear it, although the label has
    // been set by then.
    juce::StringArray list;

    if (auto* a = names.getArray())
        for (const auto& n : *a)
            list.add (n.toString());

    handler->controllerNameList = list;
}

void ScriptedMidiAutomationHandler::setExclusiveMode (bool shouldBeExclusive)
{
    if (handler != nullptr)
        handler->oneMappingPerController = shouldBeExclusive;
}

void ScriptedMidiAutomationHandler::setConsumeAutomatedControllers (bool shouldConsume)
{
    if (handler != nullptr)
        handler->consumeMappedControllers = shouldConsume;
}

void ScriptedMidiAutomationHandler::setUpdateCallback (const juce::var& f)
{
    // Built and tested as a local first, so an invalid f leaves the previous callback in place.
    WeakCallbackHolder holder (getScriptProcessor(), this, f, 1);

    if (! holder.isValid())
        return;

    updateCallback = std::move (holder);
    updateCallback.holdFunctionStrongly();
    updateCallback.registerAsCallbackSource (this, "onMidiAutomationUpdate");

    // The first call happens before this method returns, so a script can set up its display from
    // the callback alone.
    const auto current = getAutomationDataObject();
    updateCallback.callSync (&current, 1);
}

void ScriptedMidiAutomationHandler::changeListenerCallback (SafeChangeBroadcaster*)
{
    // Testing the holder first avoids exporting the tree when no script listens. The array shows
    // the mappings at the time of the notification, not when the queued call runs.
    if (updateCallback.isValid())
        updateCallback.callWithOneArgument (getAutomationDataObject());
}

} // namespace kobu::ScriptingObjects
