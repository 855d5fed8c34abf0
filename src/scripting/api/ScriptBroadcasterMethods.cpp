// The methods that a broadcaster offers scripts.

#include "scripting/api/ScriptBroadcaster.h"

#include "scripting/api/broadcaster/ComplexDataListener.h"
#include "scripting/api/broadcaster/ComponentPropertyItem.h"
#include "scripting/api/broadcaster/ContextMenuListener.h"
#include "scripting/api/broadcaster/ComponentPropertyListener.h"
#include "scripting/api/broadcaster/ComponentRefreshItem.h"
#include "scripting/api/broadcaster/ComponentValueItem.h"
#include "scripting/api/broadcaster/ComponentValueListener.h"
#include "scripting/api/broadcaster/ComponentVisibilityListener.h"
#include "scripting/api/broadcaster/DelayedFunction.h"
#include "scripting/api/broadcaster/DelayedItem.h"
#include "scripting/api/broadcaster/EqListener.h"
#include "scripting/api/broadcaster/InterfaceSizeListener.h"
#include "scripting/api/broadcaster/ModuleParameterListener.h"
#include "scripting/api/broadcaster/ModuleParameterSyncer.h"
#include "scripting/api/broadcaster/MouseEventListener.h"
#include "scripting/api/broadcaster/NonRealtimeSource.h"
#include "scripting/api/broadcaster/OtherBroadcasterListener.h"
#include "scripting/api/broadcaster/OtherBroadcasterTarget.h"
#include "scripting/api/broadcaster/ProcessingSpecSource.h"
#include "scripting/api/broadcaster/RadioGroupListener.h"
#include "scripting/api/broadcaster/RoutingMatrixListener.h"
#include "scripting/api/broadcaster/SamplemapListener.h"
#include "scripting/api/broadcaster/ScriptTarget.h"
#include "scripting/components/ScriptComponent.h"
#include "scripting/processors/ProcessorWithScriptingContent.h"

namespace kobu::ScriptingObjects
{

namespace
{
    /** The object of a method call (never null: the call node holds it). */
    ScriptBroadcaster& asBroadcaster (ApiClass* b)      { return static_cast<ScriptBroadcaster&> (*b); }
}

//==============================================================================
void ScriptBroadcaster::registerScriptMethods()
{
    registerMethod3 ("addListener", [] (ApiClass* b, const juce::var& object, const juce::var& m, const juce::var& f)
    {
        return juce::var (ScriptTarget::add (asBroadcaster (b), object, m, f));
    });

    registerMethod4 ("addDelayedListener", [] (ApiClass* b, const juce::var& delay, const juce::var& object, const juce::var& m, const juce::var& f)
    {
        return juce::var (DelayedItem::add (asBroadcaster (b), (int) delay, object, m, f));
    });

    registerMethod3 ("addModuleParameterSyncer", [] (ApiClass* b, const juce::var& moduleId, const juce::var& parameter, const juce::var& m)
    {
        return juce::var (ModuleParameterSyncer::add (asBroadcaster (b), moduleId.toString(), parameter, m));
    });

    registerMethod1 ("removeListener", [] (ApiClass* b, const juce::var& m)
    {
        return juce::var (asBroadcaster (b).removeTarget (m));
    });

    registerMethod1 ("removeSource", [] (ApiClass* b, const juce::var& m)
    {
        return juce::var (asBroadcaster (b).removeSource (m));
    });

    registerMethod0 ("removeAllListeners", [] (ApiClass* b)
    {
        auto& bc = asBroadcaster (b);

        while (bc.getNumTargets() > 0)
        {
            const ReadWriteSpinLock::ScopedWriteLock sl (bc.argumentLock);
            bc.retireTarget (bc.targets.removeAndReturn (bc.targets.size() - 1));
        }

        return juce::var::undefined();
    });

    registerMethod0 ("removeAllSources", [] (ApiClass* b)
    {
        asBroadcaster (b).sources.clear();
        return juce::var::undefined();
    });

    registerMethod0 ("reset", [] (ApiClass* b)
    {
        auto& bc = asBroadcaster (b);
        bc.dispatchToTargets (bc.defaultValues);
        return juce::var::undefined();
    });

    registerMethod2 ("sendMessage", [] (ApiClass* b, const juce::var& values, const juce::var& isSync)
    {
        asBroadcaster (b).sendMessageInternal (values, (bool) isSync);
        return juce::var::undefined();
    });

    registerMethod2 ("sendMessageWithDelay", [] (ApiClass* b, const juce::var& values, const juce::var& delay)
    {
        asBroadcaster (b).sendMessageWithDelay (values, (int) delay);
        return juce::var::undefined();
    });

    registerMethod1 ("sendAsyncMessage", [] (ApiClass* b, const juce::var& values)
    {
        asBroadcaster (b).sendMessageInternal (values, false);
        return juce::var::undefined();
    });

    registerMethod1 ("sendSyncMessage", [] (ApiClass* b, const juce::var& values)
    {
        asBroadcaster (b).sendMessageInternal (values, true);
        return juce::var::undefined();
    });

    registerMethod2 ("attachToRoutingMatrix", [] (ApiClass* b, const juce::var& moduleIds, const juce::var& m)
    {
        RoutingMatrixListener::attach (asBroadcaster (b), moduleIds, m);
        return juce::var::undefined();
    });

    registerMethod3 ("attachToEqEvents", [] (ApiClass* b, const juce::var& moduleIds, const juce::var& eventTypes, const juce::var& m)
    {
        EqListener::attach (asBroadcaster (b), moduleIds, eventTypes, m);
        return juce::var::undefined();
    });

    registerMethod3 ("attachToSampleMap", [] (ApiClass* b, const juce::var& samplerIds, const juce::var& eventTypes, const juce::var& m)
    {
        SamplemapListener::attach (asBroadcaster (b), samplerIds, eventTypes, m);
        return juce::var::undefined();
    });

    registerMethod4 ("attachToComplexData", [] (ApiClass* b, const juce::var& typeAndEvent, const juce::var& moduleIds, const juce::var& indexes, const juce::var& m)
    {
        ComplexDataListener::attach (asBroadcaster (b), typeAndEvent, moduleIds, indexes, m);
        return juce::var::undefined();
    });

    registerMethod4 ("addComponentPropertyListener", [] (ApiClass* b, const juce::var& componentIds, const juce::var& propertyIds, const juce::var& m, const juce::var& f)
    {
        return juce::var (ComponentPropertyItem::add (asBroadcaster (b), componentIds, propertyIds, m, f));
    });

    registerMethod3 ("addComponentValueListener", [] (ApiClass* b, const juce::var& componentIds, const juce::var& m, const juce::var& f)
    {
        return juce::var (ComponentValueItem::add (asBroadcaster (b), componentIds, m, f));
    });

    registerMethod3 ("addComponentRefreshListener", [] (ApiClass* b, const juce::var& componentIds, const juce::var& mode, const juce::var& m)
    {
        return juce::var (ComponentRefreshItem::add (asBroadcaster (b), componentIds, mode, m));
    });

    registerMethod3 ("attachToComponentProperties", [] (ApiClass* b, const juce::var& componentIds, const juce::var& propertyIds, const juce::var& m)
    {
        ComponentPropertyListener::attach (asBroadcaster (b), componentIds, propertyIds, m);
        return juce::var::undefined();
    });

    registerMethod2 ("attachToComponentVisibility", [] (ApiClass* b, const juce::var& componentIds, const juce::var& m)
    {
        ComponentVisibilityListener::attach (asBroadcaster (b), componentIds, m);
        return juce::var::undefined();
    });

    registerMethod2 ("attachToComponentValue", [] (ApiClass* b, const juce::var& componentIds, const juce::var& m)
    {
        ComponentValueListener::attach (asBroadcaster (b), componentIds, m);
        return juce::var::undefined();
    });

    registerMethod2 ("attachToRadioGroup", [] (ApiClass* b, const juce::var& radioGroup, const juce::var& m)
    {
        RadioGroupListener::attach (asBroadcaster (b), radioGroup, m);
        return juce::var::undefined();
    });

    registerMethod3 ("attachToComponentMouseEvents", [] (ApiClass* b, const juce::var& componentIds, const juce::var& level, const juce::var& m)
    {
        MouseEventListener::attach (asBroadcaster (b), componentIds, level, m);
        return juce::var::undefined();
    });

    registerMethod5 ("attachToContextMenu", [] (ApiClass* b, const juce::var& componentIds, const juce::var& stateFunction, const juce::var& items, const juce::var& m, const juce::var& leftClick)
    {
        ContextMenuListener::attach (asBroadcaster (b), componentIds, stateFunction, items, m, (bool) leftClick);
        return juce::var::undefined();
    });

    registerMethod0 ("refreshContextMenuState", [] (ApiClass* b)
    {
        for (auto* s : asBroadcaster (b).sources)
            if (auto* menu = dynamic_cast<ContextMenuListener*> (s))
                menu->refreshMenuState();

        return juce::var::undefined();
    });

    registerMethod1 ("attachToInterfaceSize", [] (ApiClass* b, const juce::var& m)
    {
        InterfaceSizeListener::attach (asBroadcaster (b), m);
        return juce::var::undefined();
    });

    registerMethod3 ("attachToModuleParameter", [] (ApiClass* b, const juce::var& moduleIds, const juce::var& parameterIds, const juce::var& m)
    {
        ModuleParameterListener::attach (asBroadcaster (b), moduleIds, parameterIds, m);
        return juce::var::undefined();
    });

    registerMethod1 ("attachToNonRealtimeChange", [] (ApiClass* b, const juce::var& m)
    {
        NonRealtimeSource::attach (asBroadcaster (b), m);
        return juce::var::undefined();
    });

    registerMethod4 ("attachToOtherBroadcaster", [] (ApiClass* b, const juce::var& others, const juce::var& transform, const juce::var& sync, const juce::var& m)
    {
        OtherBroadcasterListener::attach (asBroadcaster (b), others, transform, (bool) sync, m);
        return juce::var::undefined();
    });

    registerMethod1 ("attachToProcessingSpecs", [] (ApiClass* b, const juce::var& m)
    {
        ProcessingSpecSource::attach (asBroadcaster (b), m);
        return juce::var::undefined();
    });

    registerMethod3 ("callWithDelay", [] (ApiClass* b, const juce::var& delay, const juce::var& argArray, const juce::var& f)
    {
        DelayedFunction::callWithDelay (asBroadcaster (b), (int) delay, argArray, f);
        return juce::var::undefined();
    });

    registerMethod1 ("setReplaceThisReference", [] (ApiClass* b, const juce::var& shouldReplace)
    {
        asBroadcaster (b).replaceThisReference = (bool) shouldReplace;
        return juce::var::undefined();
    });

    registerMethod1 ("setEnableQueue", [] (ApiClass* b, const juce::var& shouldQueue)
    {
        asBroadcaster (b).setEnableQueue ((bool) shouldQueue);
        return juce::var::undefined();
    });

    registerMethod1 ("setRealtimeMode", [] (ApiClass* b, const juce::var& shouldBeRealtime)
    {
        asBroadcaster (b).setRealtimeMode ((bool) shouldBeRealtime);
        return juce::var::undefined();
    });

    registerMethod1 ("resendLastMessage", [] (ApiClass* b, const juce::var& syncSelector)
    {
        asBroadcaster (b).resendLastMessage (syncSelector);
        return juce::var::undefined();
    });

    registerMethod3 ("setBypassed", [] (ApiClass* b, const juce::var& shouldBeBypassed, const juce::var& resend, const juce::var& sync)
    {
        asBroadcaster (b).setBypassed ((bool) shouldBeBypassed, (bool) resend, (bool) sync);
        return juce::var::undefined();
    });

    registerMethod0 ("isBypassed", [] (ApiClass* b)
    {
        return juce::var (asBroadcaster (b).isBypassed());
    });

    registerMethod1 ("setSendMessageForUndefinedArgs", [] (ApiClass* b, const juce::var& shouldSend)
    {
        asBroadcaster (b).sendForUndefinedArgs = (bool) shouldSend;
        return juce::var::undefined();
    });

    registerMethod1 ("setForceSynchronousExecution", [] (ApiClass* b, const juce::var& shouldForce)
    {
        asBroadcaster (b).setForceSynchronousExecution ((bool) shouldForce);
        return juce::var::undefined();
    });
}

} // namespace kobu::ScriptingObjects
