/*
 * Connects a script to one global cable: values and data go out through the cable, and come back
 * through target objects registered with it. The cable carries normalised values; the range
 * belongs to this reference and is applied on the way in and out, so two references can read one
 * cable in different units. Value callbacks run either on the sending thread or from a timer, data
 * callbacks through an asynchronous call. The callback targets are owned here and unregister
 * themselves when deleted, so they must go before the cable pointer is cleared. A null cable is
 * tolerated throughout: reads give 0 and connections do nothing.
 */
#include "scripting/api/GlobalCableReference.h"

#include "update/json/ValueStream.h"
#include "core/modulation/GlobalModulationLinks.h"
#include "core/modules/Processor.h"
#include "core/modules/ProcessorHelpers.h"
#include "frontend/controller/MainController.h"
#include "nodegraph/ranges/RangeHelpers.h"
#include "nodegraph/routing/CableRange.h"
#include "scripting/api/MacroCableTarget.h"
#include "scripting/api/ProcessorParameterTarget.h"
#include "scripting/api/ScriptRoutingCallback.h"
#include "scripting/processors/JavascriptMidiProcessor.h"
#include "scripting/processors/ProcessorWithScriptingContent.h"

#include <cmath>

namespace kobu::ScriptingObjects
{

using Manager = vantra::routing::GlobalRoutingManager;
using vantra::routing::CableRange;

//==============================================================================
class GlobalCableReference::DummyTarget : public Manager::CableTargetBase
{
public:
    explicit DummyTarget (GlobalCableReference& p) : parent (p) {}
    juce::String getTargetId() const override   { return parent.scriptModuleId + ".GlobalCable (Script Reference)"; }
    void sendValue (double) override            {}
    juce::Path getTargetIcon() const override   { return JavascriptMidiProcessor::createScriptIcon(); }

    // The parent owns this target, so the reference stays valid for the target's whole life.
    GlobalCableReference& parent;
};

//==============================================================================
class GlobalCableReference::Callback : public Manager::CableTargetBase,
                                       public PooledUIUpdater::SimpleTimer
{
public:
    // The function must not be null, because its name is read below; registerCallback() turns null
    // away first. The timer base is told not to start by itself.
    Callback (GlobalCableReference& p, std::unique_ptr<RoutingScriptCallback> f, bool sync)
        : SimpleTimer (p.mc != nullptr ? p.mc->getGlobalUIUpdater() : nullptr, false),
          parent (p), function (std::move (f)), synchronous (sync)
    {
        // Built once and stored, so getTargetId() needs no access to the function.
        id = parent.scriptModuleId + "." + function->getDebugName();

        // Started once it is whole: the message thread may tick it as soon as it runs.
        if (! synchronous)
            start();
    }

    ~Callback() override
    {
        // The timer stops first, so that no new tick is asked for while the target is being taken
        // apart.
        stop();

        // Needs the parent's cable pointer, which is why the parent's destructor deletes its
        // callbacks before clearing that pointer.
        if (parent.cable != nullptr)
            parent.cable->removeTarget (this);
    }

    juce::String getTargetId() const override   { return id; }
    juce::Path getTargetIcon() const override   { return JavascriptMidiProcessor::createScriptIcon(); }

    void sendValue (double v) override
    {
        // Converted at sending time: a pending value keeps the range it was sent under, and a
        // later setRange() alone triggers no call.
        const auto x = CableRange::toRange (parent.range, v);

        if (synchronous)
        {
            const juce::var arg (x);
            // Runs on the thread that sent the value, so registerCallback() never adds a function
            // here that is not realtime-safe.
            function->callSync (&arg, 1);
        }
        else
        {
            // Only a change is delivered: the same value again (or the cable's value at
            // registration while it is still 0) gives no call.
            const auto f = (float) x;
            // The comparison is made in float, so two doubles that round to the same float count
            // as one value. Something that is not a number always counts as a change.
            const auto last = lastValue.load();

            if (f != last || std::isnan (f) || std::isnan (last))
            {
                // The value is stored before the flag is raised, so a tick that sees the flag
                // finds this value or a newer one. Several sends between two ticks collapse into
                // one call: 0.2, 0.5, 0.7 deliver only 0.7.
                lastValue.store (f);
                pending.store (true);
            }
        }
    }

    void timerCallback() override
    {
        // The flag is cleared before the value is read. A value arriving in between raises it
        // again and is delivered at the next tick; clearing it afterwards could lose that value.
        if (pending.exchange (false))
        {
            const juce::var arg ((double) lastValue.load());
            function->callAsync (&arg, 1);
        }
    }

    GlobalCableReference& parent;
    std::unique_ptr<RoutingScriptCallback> function;
    const bool synchronous;
    std::atomic<bool> pending { false };
    std::atomic<float> lastValue { 0.0f };
    juce::String id;
};

//==============================================================================
class GlobalCableReference::DataCallback : public Manager::CableTargetBase
{
public:
    DataCallback (GlobalCableReference& p, std::unique_ptr<RoutingScriptCallback> f)
        : parent (p), function (std::move (f))
    {
        // The fixed part of the id tells a data callback from a value callback of the same
        // function in the lists of the cable's targets.
        id = parent.scriptModuleId + ".dataCallback" + function->getDebugName();
    }

    ~DataCallback() override
    {
        // As with value callbacks, this must run while the parent still holds its cable.
        if (parent.cable != nullptr)
            parent.cable->removeTarget (this);
    }

    juce::String getTargetId() const override   { return id; }
    void sendValue (double) override            {}
    juce::Path getTargetIcon() const override   { return JavascriptMidiProcessor::createScriptIcon(); }

    void sendData (const void* data, size_t numBytes) override
    {
        // The flag belongs to one reference, so only the sender's own data callbacks are skipped;
        // those of other references to the same cable still receive the block.
        if (parent.sendingData || data == nullptr || numBytes == 0)
            return;

        // Blocks that hold no value of the stream form (written by other means than a
        // reference) are not for scripts.
        juce::var value;

        // The bytes are decoded during the call, since sendData() passes a buffer that lives only
        // until its delivery ends.
        if (ValueStream::read (data, numBytes, value).failed())
            return;

        function->callAsync (&value, 1);
    }

    GlobalCableReference& parent;
    std::unique_ptr<RoutingScriptCallback> function;
    juce::String id;
};

//==============================================================================
namespace
{
    using V = const juce::var&;

    // The unchecked cast holds because these functions are registered only by
    // registerScriptMethods(), on an object of this class.
    GlobalCableReference& cableOf (ApiClass* o) noexcept     { return static_cast<GlobalCableReference&> (*o); }

    /** A refused value or range becomes a script error. */
    juce::var doneOrThrow (const juce::Result& r)
    {
        // Throws the message text itself, a juce::String, so the script call ends here instead of
        // returning a value.
        if (r.failed())
            throw r.getErrorMessage();

        return juce::var::undefined();
    }

    std::unique_ptr<RoutingScriptCallback> scriptFunction (GlobalCableReference& c, V function)
    {
        return ScriptRoutingCallback::make (c.getScriptProcessor(), &c, function, 1, ScriptRoutingCallback::Priority::high);
    }
} // namespace

// The cast gives null when the slot is no cable, which is why the other methods test the pointer.
// The slot returned by the manager lives until the end of the initialiser, long enough for the
// member to take its own reference.
GlobalCableReference::GlobalCableReference (Manager& manager, const juce::String& cableId, MainController* m, const juce::String& moduleId,
                                            ProcessorWithScriptingContent* processor)
    : ConstScriptingObject (processor, 0),
      cable (dynamic_cast<Manager::Cable*> (manager.getSlotBase (cableId, Manager::SlotType::Cable).get())),
      mc (m),
      scriptModuleId (moduleId)
{
    // Made in the body, when scriptModuleId is already set, because the target builds its id from
    // it.
    dummyTarget = std::make_unique<DummyTarget> (*this);

    if (cable != nullptr)
        cable->addTarget (dummyTarget.get());

    registerScriptMethods();
}

juce::Identifier GlobalCableReference::getObjectName() const
{
    static const juce::Identifier id ("GlobalCable");
    return id;
}

// Each entry is a function without captures that finds its object through the first argument and
// converts the script values itself. The conversions are those of juce::var: a text such as "abc"
// becomes 0.0 and is not refused.
void GlobalCableReference::registerScriptMethods()
{
    registerMethod0 ("getValue", [] (ApiClass* o) { return juce::var (cableOf (o).getValue()); });
    registerMethod0 ("getValueNormalised", [] (ApiClass* o) { return juce::var (cableOf (o).getValueNormalised()); });
    registerMethod1 ("setValue", [] (ApiClass* o, V value) { return doneOrThrow (cableOf (o).setValue ((double) value)); });
    registerMethod1 ("setValueNormalised", [] (ApiClass* o, V value) { return doneOrThrow (cableOf (o).setValueNormalised ((double) value)); });
    registerMethod1 ("sendData", [] (ApiClass* o, V value) { return doneOrThrow (cableOf (o).sendData (value)); });
    registerMethod2 ("setRange", [] (ApiClass* o, V min, V max) { return doneOrThrow (cableOf (o).setRange ((double) min, (double) max)); });

    registerMethod3 ("setRangeWithSkew", [] (ApiClass* o, V min, V max, V middle)
    {
        return doneOrThrow (cableOf (o).setRangeWithSkew ((double) min, (double) max, (double) middle));
    });

    registerMethod3 ("setRangeWithStep", [] (ApiClass* o, V min, V max, V step)
    {
        return doneOrThrow (cableOf (o).setRangeWithStep ((double) min, (double) max, (double) step));
    });

    // A value that is no function adds nothing.
    registerMethod2 ("registerCallback", [] (ApiClass* o, V function, V mode)
    {
        auto& c = cableOf (o);

        if (auto f = scriptFunction (c, function))
            c.registerCallback (std::move (f), mode);

        return juce::var::undefined();
    });

    registerMethod1 ("registerDataCallback", [] (ApiClass* o, V function)
    {
        auto& c = cableOf (o);

        if (auto f = scriptFunction (c, function))
            c.registerDataCallback (std::move (f));

        return juce::var::undefined();
    });

    // Tells the script whether a callback was found and removed.
    registerMethod1 ("deregisterCallback", [] (ApiClass* o, V function) { return juce::var (cableOf (o).deregisterCallback (function)); });

    registerMethod3 ("connectToMacroControl", [] (ApiClass* o, V macroIndex, V macroIsTarget, V filterRepetitions)
    {
        cableOf (o).connectToMacroControl ((int) macroIndex, (bool) macroIsTarget, (bool) filterRepetitions);
        return juce::var::undefined();
    });

    registerMethod2 ("connectToGlobalModulator", [] (ApiClass* o, V modulatorId, V shouldAdd)
    {
        cableOf (o).connectToGlobalModulator (modulatorId.toString(), (bool) shouldAdd);
        return juce::var::undefined();
    });

    // An unknown module or parameter is a silent report (see connectToModuleParameter()); a
    // range that is refused goes to the console. The script goes on either way.
    registerMethod3 ("connectToModuleParameter", [] (ApiClass* o, V moduleId, V parameter, V targetObject)
    {
        auto& c = cableOf (o);

        if (auto r = c.connectToModuleParameter (moduleId.toString(), parameter, targetObject); r.failed() && c.mc != nullptr)
            c.mc->getConsoleHandler().addConsoleMessage (r.getErrorMessage(), MainController::CodeHandler::Error, c.getOwnerProcessor());

        return juce::var::undefined();
    });
}

GlobalCableReference::~GlobalCableReference()
{
    // Deleting a callback unregisters it through the cable pointer, so both lists are emptied
    // while that pointer is still set.
    while (! callbacks.isEmpty())
        callbacks.removeLast();

    while (! dataCallbacks.isEmpty())
        dataCallbacks.removeLast();

    // The target is taken off the cable before it is deleted, or the cable would be left with a
    // dangling pointer.
    if (cable != nullptr)
        cable->removeTarget (dummyTarget.get());

    dummyTarget.reset();
    // Gives up only this reference's share in the cable. Module parameter and macro targets are
    // owned by the cable and are not touched here.
    cable = nullptr;
}

double GlobalCableReference::getValue() const
{
    // With a plain range of 0 to 200, a cable value of 0.25 reads as 50.
    return CableRange::toRange (range, getValueNormalised());
}

double GlobalCableReference::getValueNormalised() const
{
    return cable != nullptr ? cable->getValue() : 0.0;
}

juce::Result GlobalCableReference::setValue (double value)
{
    // The finite test follows the conversion, so it also catches a value that the range turns into
    // something not finite.
    return setValueNormalised (CableRange::fromRange (range, value));
}

juce::Result GlobalCableReference::setValueNormalised (double value)
{
    // Tested before the cable, so a bad value is an error even without one. Only infinity and NaN
    // are refused: 1.5 is passed on as it is.
    if (! std::isfinite (value))
        return juce::Result::fail ("The value is not a finite number");

    if (cable != nullptr)
        cable->sendValue (nullptr, value);

    return juce::Result::ok();
}

juce::Result GlobalCableReference::sendData (const juce::var& value)
{
    // Without a cable the value is not even written, so no error can arise from its form.
    if (cable == nullptr)
        return juce::Result::ok();

    juce::MemoryOutputStream bytes;

    // Written completely before anything is sent, so a refused value never reaches a target in
    // part.
    if (auto r = ValueStream::write (bytes, value); r.failed())
        return r;

    // Raised only around the delivery and restored on leaving the scope. DataCallback::sendData()
    // reads it to drop the echo of this reference's own message.
    const juce::ScopedValueSetter<bool> svs (sendingData, true);
    cable->sendData (bytes.getData(), bytes.getDataSize());
    return juce::Result::ok();
}

// The common end of the three range setters: the new range is checked before it is stored, so a
// refusal leaves the old one in force.
juce::Result GlobalCableReference::applyRange (const vantra::ParameterRange& newRange)
{
    if (CableRange::isEmpty (newRange))
        return juce::Result::fail ("Illegal range: the range is empty or not a finite number");

    range = newRange;
    // Must follow the assignment, as it works on the stored range.
    range.checkIfIdentity();
    return juce::Result::ok();
}

juce::Result GlobalCableReference::setRange (double min, double max)
{
    // Starts from a fresh range, so an earlier skew or step does not survive a plain setRange().
    vantra::ParameterRange r;
    r.range.start = min;
    r.range.end = max;
    return applyRange (r);
}

juce::Result GlobalCableReference::setRangeWithSkew (double min, double max, double middle)
{
    vantra::ParameterRange r;
    r.range.start = min;
    r.range.end = max;
    // Chooses the skew that puts the middle value at 0.5. For 0 to 100 with middle 25, log(0.5) /
    // log(0.25) is 0.5, and reading back, 0.5 to the power 1 / 0.5 is 0.25, which is 25. A middle
    // at or beyond either end gives no positive finite skew, and applyRange() has to judge the
    // result.
    r.range.skew = std::log (0.5) / std::log ((middle - min) / (max - min));
    return applyRange (r);
}

juce::Result GlobalCableReference::setRangeWithStep (double min, double max, double step)
{
    // A step of -0.5 is stored as 0.5, and an infinite one as 0, which leaves the range without
    // steps instead of refusing it.
    vantra::ParameterRange r;
    r.range.start = min;
    r.range.end = max;
    // The step cuts each value by its remainder (fmod), which a step's sign does not change:
    // a negative step steps as its size does. One that is not a number steps nothing.
    r.range.interval = std::isfinite (step) ? std::abs (step) : 0.0;
    return applyRange (r);
}

void GlobalCableReference::registerCallback (std::unique_ptr<RoutingScriptCallback> function, const juce::var& mode)
{
    if (function == nullptr)
        return;

    // The mode is an integer, as the engine reads modes: the notification constants, and any
    // other number as a switch (anything but 0 is synchronous).
    const int m = (int) mode;
    // Traced: 911 and 1 (a script's true) are synchronous; 912, 913 and 0 (false) are not.
    const bool sync = m == SyncNotification || (m != AsyncNotification && m != AsyncHiPriorityNotification && m != 0);

    // Asked before the next line moves the function away, after which the pointer is null.
    const bool neverCalled = sync && ! function->isRealtimeSafe();
    // The array owns the callback from here on; the cable only gets a plain pointer, which the
    // callback's destructor takes back.
    auto* c = callbacks.add (new Callback (*this, std::move (function), sync));

    // A synchronous function that may not run on the audio thread is kept, but never called.
    if (! neverCalled && cable != nullptr)
        cable->addTarget (c);
}

void GlobalCableReference::registerDataCallback (std::unique_ptr<RoutingScriptCallback> function)
{
    if (function == nullptr)
        return;

    // Owned by the array in the same way, and kept even when there is no cable to add it to.
    auto* c = dataCallbacks.add (new DataCallback (*this, std::move (function)));

    if (cable != nullptr)
        cable->addTarget (c);
}

bool GlobalCableReference::deregisterCallback (const juce::var& function)
{
    // Data callbacks are searched first. A function registered both ways, or twice, needs one call
    // for each registration.
    for (int i = 0; i < dataCallbacks.size(); ++i)
    {
        if (auto* f = dataCallbacks.getUnchecked (i)->function.get(); f != nullptr && f->holds (function))
        {
            // Deletes the callback, whose destructor also takes it off the cable. Returning at
            // once avoids going on with an index into the shortened array.
            dataCallbacks.remove (i);
            return true;
        }
    }

    for (int i = 0; i < callbacks.size(); ++i)
    {
        if (auto* f = callbacks.getUnchecked (i)->function.get(); f != nullptr && f->holds (function))
        {
            callbacks.remove (i);
            return true;
        }
    }

    return false;
}

void GlobalCableReference::flushAsyncCallbacks()
{
    // Takes the same path as a timer tick. Since the pending flag is cleared there, a value
    // delivered here is not delivered again by the next tick, and a callback with nothing pending
    // is not called.
    for (auto* c : callbacks)
        if (! c->synchronous)
            c->timerCallback();
}

void GlobalCableReference::connectToMacroControl (int macroIndex, bool macroIsTarget, bool filterRepetitions)
{
    // With macroIsTarget false, existing macro targets stay as they are.
    if (cable == nullptr || ! macroIsTarget)
        return;

    // Removing first keeps one target for each macro, so connecting again replaces the settings
    // instead of driving the macro twice. Index -1 matches every macro target.
    cable->removeTargetsIf ([macroIndex] (Manager::CableTargetBase& t)
    {
        auto* m = dynamic_cast<MacroCableTarget*> (&t);
        return m != nullptr && (macroIndex == -1 || m->getMacroIndex() == macroIndex);
    });

    // Reached after the removal: -1 ends here as a pure disconnection, and without a main
    // controller there is nothing to connect to.
    if (macroIndex == -1 || mc == nullptr)
        return;

    // The cable takes ownership, so the connection does not depend on the life of this reference.
    cable->addOwnedTarget (std::make_unique<MacroCableTarget> (*mc, macroIndex, filterRepetitions));
}

void GlobalCableReference::connectToGlobalModulator (const juce::String& modulatorId, bool shouldAdd)
{
    // Nothing about the link is kept in this object; ending it takes another call with the same id
    // and shouldAdd false.
    if (cable != nullptr)
        GlobalModulationLinks::connectCableToGlobalModulator (mc, modulatorId, cable.get(), shouldAdd);
}

juce::Result GlobalCableReference::connectToModuleParameter (const juce::String& moduleId, const juce::var& parameter, const juce::var& targetObject)
{
    auto isParameterTarget = [] (Manager::CableTargetBase& t) { return dynamic_cast<ProcessorParameterTarget*> (&t) != nullptr; };

    // No module and parameter -1: every module parameter target goes (the module look-up
    // that follows finds nothing and is reported).
    if (moduleId.isEmpty() && (int) parameter == -1 && cable != nullptr)
        cable->removeTargetsIf (isParameterTarget);

    // An empty id skips the look-up and counts as an unknown module.
    auto* module = mc != nullptr && moduleId.isNotEmpty() ? ProcessorHelpers::getFirstProcessorWithId (mc->getMainSynthChain(), moduleId) : nullptr;

    if (module == nullptr)
    {
        reportSilently ("Can't find module with ID " + moduleId);
        return juce::Result::ok();
    }

    int index;

    if (parameter.isString())
    {
        // An id the module does not have is reported, and the call goes on as a disconnection
        // of every parameter of the module.
        const auto parameterId = parameter.toString();
        // An empty text is not looked up and gives -1, the same index that stands for all
        // parameters below.
        index = parameterId.isNotEmpty() ? module->getAttributeIndex (juce::Identifier (parameterId)) : -1;

        if (index < 0)
            reportSilently ("Can't find parameter ID " + parameterId);
    }
    else
    {
        index = (int) parameter;
    }

    // Comes after the look-ups, so unknown ids are reported even without a cable.
    if (cable == nullptr)
        return juce::Result::ok();

    // Clears the way for the new connection: a given index removes only the target of that
    // parameter, -1 removes all targets of this module. Targets of other modules stay.
    cable->removeTargetsIf ([module, index] (Manager::CableTargetBase& t)
    {
        auto* p = dynamic_cast<ProcessorParameterTarget*> (&t);
        return p != nullptr && p->getProcessor() == module && (index == -1 || p->getParameterIndex() == index);
    });

    // A negative index asks only for disconnection, so the target object is not read.
    if (index < 0)
        return juce::Result::ok();

    const auto r = vantra::RangeHelpers::getDoubleRangeFromObject (targetObject);

    // The old target is already gone at this point, so after a refused range the parameter is no
    // longer driven by this cable. A range flagged as the unit range is accepted by that flag
    // alone.
    if (CableRange::isEmpty (r) && ! r.isUnitRange)
        return juce::Result::fail ("Illegal range: the range is empty or not a finite number");

    double smoothing = 0.0;

    // A target that is no object, or has no such property, leaves the smoothing at 0.
    if (auto* o = targetObject.getDynamicObject(); o != nullptr && o->hasProperty ("SmoothingTime"))
        smoothing = (double) o->getProperty ("SmoothingTime");

    cable->addOwnedTarget (std::make_unique<ProcessorParameterTarget> (*module, index, r, smoothing));
    return juce::Result::ok();
}

} // namespace kobu::ScriptingObjects
