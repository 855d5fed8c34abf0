/*
 * Lets a script read and replace the connections between macro controls and parameters as an array
 * of plain objects, and calls it back when they change. Reading and writing share the same
 * property names and range ids, so an array from getMacroDataObject() can be changed and handed
 * back to setMacroDataFromObject(). Writing first clears all macros silently, then adds the
 * entries one by one and sends a single message at the end. The handler listens to the
 * broadcaster, which is the main synth chain. Its messages only trigger an asynchronous update,
 * and that update builds a fresh array for the callback.
 */
#include "scripting/api/ScriptedMacroHandler.h"

#include "core/presets/ConverterTextForm.h"
#include "core/presets/CustomAutomationData.h"
#include "core/presets/ModuleTreeWalk.h"
#include "core/presets/UserPresetHandler.h"
#include "core/synth/ModulatorSynthChain.h"
#include "frontend/controller/MainController.h"
#include "nodegraph/ranges/RangeHelpers.h"
#include "scripting/api/MacroConnectionIds.h"
#include "scripting/processors/ProcessorWithScriptingContent.h"

namespace kobu::ScriptingObjects
{

namespace
{
    using V = const juce::var&;

    // The cast is unchecked and relies on these functions being registered by ScriptedMacroHandler
    // alone.
    ScriptedMacroHandler& macroHandlerOf (ApiClass* o) noexcept   { return static_cast<ScriptedMacroHandler&> (*o); }

    namespace macroHandlerMethods
    {
        juce::var getMacroDataObject (ApiClass* o)          { return macroHandlerOf (o).getMacroDataObject(); }
        // Methods without a result return an empty var, because registered functions share one
        // signature that returns a value.
        juce::var setMacroDataFromObject (ApiClass* o, V d) { macroHandlerOf (o).setMacroDataFromObject (d); return {}; }
        juce::var setUpdateCallback (ApiClass* o, V f)      { macroHandlerOf (o).setUpdateCallback (f); return {}; }
        juce::var setExclusiveMode (ApiClass* o, V b)       { macroHandlerOf (o).setExclusiveMode ((bool) b); return {}; }
    } // namespace macroHandlerMethods

    using MacroRangeIds = vantra::RangeHelpers::IdSet;
} // namespace

//==============================================================================
ScriptedMacroHandler::ScriptedMacroHandler (ProcessorWithScriptingContent* processor)
    : ConstScriptingObject (processor, 0),
      updateCallback (processor, this, {}, 1)
{
    registerMethod0 ("getMacroDataObject", macroHandlerMethods::getMacroDataObject);
    registerMethod1 ("setMacroDataFromObject", macroHandlerMethods::setMacroDataFromObject);
    registerMethod1 ("setUpdateCallback", macroHandlerMethods::setUpdateCallback);
    registerMethod1 ("setExclusiveMode", macroHandlerMethods::setExclusiveMode);

    if (auto* b = getBroadcaster())
        b->addMacroConnectionListener (this);
}

// Stops listening before cancelling, so that no new update can be triggered after the pending one
// has been cancelled.
ScriptedMacroHandler::~ScriptedMacroHandler()
{
    if (auto* b = getBroadcaster())
        b->removeMacroConnectionListener (this);

    cancelPendingUpdate();
}

juce::Identifier ScriptedMacroHandler::getObjectName() const
{
    // Static, so the name is looked up in JUCE's string pool once and not on every call.
    static const juce::Identifier name ("MacroHandler");
    return name;
}

MainController* ScriptedMacroHandler::getController() const
{
    return ProcessorWithScriptingContent::getMainControllerOf (getScriptProcessor());
}

// Looked up on each use instead of being stored. Null without a controller, without a main chain,
// or when the chain is no broadcaster, so each caller has to check it.
MacroControlBroadcaster* ScriptedMacroHandler::getBroadcaster() const
{
    auto* mc = getController();
    return mc != nullptr ? dynamic_cast<MacroControlBroadcaster*> (mc->getMainSynthChain()) : nullptr;
}

//==============================================================================
juce::var ScriptedMacroHandler::getMacroDataObject() const
{
    juce::Array<juce::var> data;
    auto* b = getBroadcaster();
    auto* mc = getController();

    if (b == nullptr || mc == nullptr)
        return data;

    auto& presets = mc->getUserPresetHandler();

    for (int i = 0; i < b->getNumMacroControls(); ++i)
    {
        auto* macro = b->getMacroControlData (i);

        if (macro == nullptr)
            continue;

        macro->forEachParameter ([&] (const MacroControlBroadcaster::MacroControlledParameterData& target)
        {
            juce::var entry (new juce::DynamicObject());
            auto* o = entry.getDynamicObject();
            o->setProperty (MacroConnectionIds::MacroIndex, i);

            // A connection whose module is gone is still listed, but without module and attribute.
            // addConnection() refuses such an entry when it is handed back.
            if (auto* p = target.getProcessor())
            {
                o->setProperty (MacroConnectionIds::Processor, p->getId());

                if (target.isCustomAutomation())
                {
                    // Custom slots are written by their id and not by their index, and
                    // addConnection() finds them again by that text.
                    if (auto slot = presets.getCustomAutomationData (target.getParameter()))
                        o->setProperty (MacroConnectionIds::Attribute, slot->id);
                }
                else
                {
                    o->setProperty (MacroConnectionIds::Attribute, target.getParameterName());
                }
            }

            // Only written when true; a missing member reads as false on the way back.
            if (target.isCustomAutomation())
                o->setProperty (MacroConnectionIds::CustomAutomation, true);

            // Two sets of ids keep both ranges apart in one object: the full range of the
            // parameter and the part of it that the macro covers.
            vantra::RangeHelpers::storeDoubleRangeToObject (entry, { target.getFullRange(), false }, MacroRangeIds::MidiAutomationFull);
            vantra::RangeHelpers::storeDoubleRangeToObject (entry, { target.getMacroRange(), target.isInverted() }, MacroRangeIds::MidiAutomation);
            data.add (entry);
        });
    }

    return data;
}

// Anything but an array returns before a connection is touched. An empty array is valid and
// removes them all.
void ScriptedMacroHandler::setMacroDataFromObject (const juce::var& data)
{
    auto* b = getBroadcaster();

    if (b == nullptr || ! data.isArray())
        return;

    for (int i = 0; i < b->getNumMacroControls(); ++i)
    {
        if (auto* macro = b->getMacroControlData (i))
        {
            // With three connections this collects 0, 1 and 2 and removes them in one call.
            // Removing them one at a time would shift the indices of the rest.
            juce::Array<int> all;

            for (int t = 0; t < macro->getNumParameters(); ++t)
                all.add (t);

            // Silent, like the adding below, so listeners hear of the finished set once and not of
            // each step.
            macro->removeParametersByIndex (all, juce::dontSendNotification);
        }
    }

    for (const auto& element : *data.getArray())
        addConnection (element);

    b->sendMacroConnectionChangeMessageForAll (true);
}

// Makes one connection from one object and answers whether it was made. It does not notify;
// setMacroDataFromObject() does that after the last entry.
bool ScriptedMacroHandler::addConnection (const juce::var& element)
{
    auto* b = getBroadcaster();
    auto* mc = getController();

    if (b == nullptr || mc == nullptr)
        return false;

    // A missing macro index or attribute is noted and reads as undefined: macro 0, parameter 0.
    // Without a module the entry is passed over; the others are made.
    for (auto* id : { &MacroConnectionIds::MacroIndex, &MacroConnectionIds::Processor, &MacroConnectionIds::Attribute })
    {
        if (! element.hasProperty (*id))
        {
            reportSilently ("macro object needs property " + id->toString());

            if (id == &MacroConnectionIds::Processor)
                return false;
        }
    }

    const auto macroIndex = (int) element[MacroConnectionIds::MacroIndex];

    // With eight macros the indices 0 to 7 pass. Texts that are no number read as 0.
    if (! juce::isPositiveAndBelow (macroIndex, b->getNumMacroControls()))
    {
        reportSilently ("macroIndex must be between 0 and " + juce::String (b->getNumMacroControls() - 1));
        return false;
    }

    const auto moduleId = element[MacroConnectionIds::Processor].toString();
    auto* p = ModuleTreeWalk::findById (mc->getMainSynthChain(), moduleId);
    auto* macro = b->getMacroControlData (macroIndex);

    if (p == nullptr)
    {
        reportSilently ("module with ID " + moduleId + " does not exist");
        return false;
    }

    if (macro == nullptr)
        return false;

    const bool custom = (bool) element[MacroConnectionIds::CustomAutomation];
    const auto attribute = element[MacroConnectionIds::Attribute];
    auto& presets = mc->getUserPresetHandler();

    int parameterIndex = 0;
    juce::String parameterName;

    // Text is taken as a name and anything else as an index, and the other half of the pair is
    // looked up. The number 3 with custom automation means the slot at index 3, while the text "3"
    // means the slot with that id. A custom index without a slot becomes -1, which is refused
    // below.
    if (attribute.isString())
    {
        parameterName = attribute.toString();
        parameterIndex = custom ? presets.getCustomAutomationIndex (parameterName)
                                : p->getAttributeIndex (juce::Identifier (parameterName));
    }
    else
    {
        parameterIndex = (int) attribute;

        if (custom)
        {
            if (auto slot = presets.getCustomAutomationData (parameterIndex))
                parameterName = slot->id;
            else
                parameterIndex = -1;
        }
        else
        {
            parameterName = p->getAttributeId (parameterIndex).toString();
        }
    }

    // A custom slot that does not exist would connect the macro to another one.
    if (custom && parameterIndex < 0)
    {
        reportSilently ("Can't find custom automation with ID " + attribute.toString());
        return false;
    }

    // An entry that leaves out "FullStart" and "FullEnd" reads both as 0, and since 0 is not above
    // 0, the macro range serves as the full range too.
    auto fullRange = vantra::RangeHelpers::getDoubleRangeFromObject (element, MacroRangeIds::MidiAutomationFull).range;
    const auto range = vantra::RangeHelpers::getDoubleRangeFromObject (element, MacroRangeIds::MidiAutomation).range;

    // The range reader widens an empty range: the stored numbers tell whether it was one.
    if (! ((double) element["FullEnd"] > (double) element["FullStart"]))
        fullRange = range;

    const auto converter = ConverterTextForm::fromText (element["converter"].toString());
    macro->addParameter (p, parameterIndex, parameterName, converter, fullRange, true, custom, juce::dontSendNotification);

    // The parameter is added with its full range, so a second range is needed only when it
    // deviates in one of the four values. With a full range of 0 to 1, a range of 0.2 to 0.8 is
    // set; an empty or reversed one is left out.
    const bool differs = range.start != fullRange.start || range.end != fullRange.end
                      || range.skew != fullRange.skew || range.interval != fullRange.interval;

    // Addresses the new connection as the last one, so nothing may be added or removed between
    // addParameter() and this call.
    if (differs && range.end > range.start)
        macro->withParameter (macro->getNumParameters() - 1, [&range] (MacroControlBroadcaster::MacroControlledParameterData& t)
        {
            t.setMacroRange (range);
        });

    return true;
}

// Installs the function and calls it at once with the current connections, so a script needs no
// separate first read.
void ScriptedMacroHandler::setUpdateCallback (const juce::var& f)
{
    // Tested in a local holder first, so an invalid value leaves the earlier callback in place.
    WeakCallbackHolder holder (getScriptProcessor(), this, f, 1);

    if (! holder.isValid())
        return;

    updateCallback = std::move (holder);
    updateCallback.holdFunctionStrongly();
    updateCallback.registerAsCallbackSource (this, "onMacroConnectionUpdate");

    const auto current = getMacroDataObject();
    updateCallback.callSync (&current, 1);
}

// The mode belongs to the main controller, so it is shared by all handlers that use the same
// controller.
void ScriptedMacroHandler::setExclusiveMode (bool shouldBeExclusive)
{
    if (auto* mc = getController())
        mc->setExclusiveMacroMode (shouldBeExclusive);
}

//==============================================================================
void ScriptedMacroHandler::macroConnectionChanged (int, Processor*, int, bool)
{
    triggerAsyncUpdate();
}

// The array is built here and not when the change came in, so the script gets the state at the
// time of the call.
void ScriptedMacroHandler::handleAsyncUpdate()
{
    if (updateCallback.isValid())
        updateCallback.callWithOneArgument (getMacroDataObject());
}

} // namespace kobu::ScriptingObjects
