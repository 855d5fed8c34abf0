#pragma once

#include "nodegraph/ranges/ParameterRange.h"
#include "nodegraph/routing/GlobalRoutingManager.h"
#include "scripting/api/ConstScriptingObject.h"
#include "scripting/api/RoutingScriptCallback.h"
#include "update/PooledUIUpdater.h"

#include <memory>

namespace kobu
{
class MainController;
}

namespace kobu::ScriptingObjects
{

/** What a script holds of one global cable: the cable value, normalised or in a range the
    script sets on this reference; data messages (any script value, written in the value
    stream form of kobu::ValueStream into the cable's data block); value and data callbacks;
    and connections that make the cable drive a module parameter or a macro control.

    Every reference registers an inert target so that lists of the cable's users show the
    script. Module parameter and macro targets belong to the cable (they stay connected after
    the reference is gone, until a disconnecting call or a new connection for the same
    parameter or macro replaces them).

    Scripts get one from the routing manager's "getCable"; its fourteen script methods call
    these operations, and the functions a script hands in become ScriptRoutingCallback
    objects. Native code and tests make one without a script processor.

    Threads: the operations run on the script thread; targets are called on whatever thread
    sends the cable value (audio, OSC, script or message thread).
*/
class GlobalCableReference : public ConstScriptingObject
{
public:
    static constexpr int SyncNotification = 911;
    static constexpr int AsyncNotification = 912;
    static constexpr int AsyncHiPriorityNotification = 913;

    /** The reference to the cable with the id (made when there is none). */
    GlobalCableReference (vantra::routing::GlobalRoutingManager& manager, const juce::String& cableId,
                          MainController* mc = nullptr, const juce::String& scriptModuleId = {},
                          ProcessorWithScriptingContent* processor = nullptr);
    ~GlobalCableReference() override;

    juce::Identifier getObjectName() const override;

    //==============================================================================
    double getValue() const;
    double getValueNormalised() const;

    /** Converts the value from the range and sends it through the cable; a value that is not
        finite (or has no place in the range) is refused with an error.
    */
    juce::Result setValue (double value);
    juce::Result setValueNormalised (double value);

    /** Writes the value in the value stream form (kobu::ValueStream) into the cable's data
        block and delivers it (not to this reference's own data callbacks). A value that
        nests too deep (or refers to itself) is refused with an error.
    */
    juce::Result sendData (const juce::var& value);

    /** Replace the range; a range without extent, or a middle value outside it, is refused
        with an error and the range is kept.
    */
    juce::Result setRange (double min, double max);
    juce::Result setRangeWithSkew (double min, double max, double middle);
    juce::Result setRangeWithStep (double min, double max, double step);

    const vantra::ParameterRange& getRange() const noexcept { return range; }

    //==============================================================================
    /** A value callback. The mode is read as an integer: 911, or any other integer but 0, 912
        and 913, calls it synchronously on the sending thread (only realtime-safe functions;
        others are kept but never called); 912, 913 and 0 (false) through the message thread
        with the latest value, and only when the value changed (it starts from 0, so a cable
        still at 0 gives no call at registration).
    */
    void registerCallback (std::unique_ptr<RoutingScriptCallback> function, const juce::var& mode);
    void registerDataCallback (std::unique_ptr<RoutingScriptCallback> function);

    /** Removes the first data callback, else the first value callback, of the function. */
    bool deregisterCallback (const juce::var& function);

    /** Makes the cable drive the macro (or with index -1 removes every macro target). */
    void connectToMacroControl (int macroIndex, bool macroIsTarget, bool filterRepetitions);

    /** Makes the cable drive a module's parameter (an index or an id) with the range and
        "SmoothingTime" of the target object; an empty module id with parameter -1 removes
        every module parameter target. An unknown module id ("Can't find module with ID " and
        the id) changes nothing; an unknown parameter id ("Can't find parameter ID " and the
        id) makes the call act as parameter -1: every target of that module is removed and
        nothing is connected. Those two are silent reports, as the product's script objects
        make them: kept as the reference's last one (getLastSilentReport()), shown nowhere,
        and the call succeeds. A range without extent (or not finite) is refused with an
        error and connects nothing.
    */
    juce::Result connectToModuleParameter (const juce::String& moduleId, const juce::var& parameter, const juce::var& targetObject);

    /** Lets the modulator of that id in a global modulator container drive the cable (or
        stops it). An unknown id, or a modulator that is not in a container, does nothing.
    */
    void connectToGlobalModulator (const juce::String& modulatorId, bool shouldAdd);

    vantra::routing::GlobalRoutingManager::Cable* getCable() const noexcept { return cable.get(); }

    /** Delivers pending asynchronous values at once (the message thread does it by itself). */
    void flushAsyncCallbacks();

private:
    class DummyTarget;
    class Callback;
    class DataCallback;

    juce::Result applyRange (const vantra::ParameterRange& newRange);
    void registerScriptMethods();

    vantra::routing::GlobalRoutingManager::Cable::Ptr cable;
    std::unique_ptr<DummyTarget> dummyTarget;
    juce::OwnedArray<Callback> callbacks;
    juce::OwnedArray<DataCallback> dataCallbacks;
    vantra::ParameterRange range;
    bool sendingData = false;
    MainController* mc = nullptr;
    juce::String scriptModuleId;
};

} // namespace kobu::ScriptingObjects
