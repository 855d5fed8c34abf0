#pragma once

#include "core/presets/CustomAutomationData.h"
#include "core/presets/HostParameterList.h"
#include "core/presets/UserPresetHandler.h"
#include "frontend/controller/ControlledObject.h"
#include "scripting/api/PlaceholderApiObject.h"
#include "scripting/api/WeakCallbackHolder.h"

#include <juce_core/juce_core.h>

namespace kobu
{

/** The script object "UserPresetHandler" ("Engine.createUserPresetHandler()"): lets the
    interface script take part in loading and saving user presets.

    Every call of the Engine method makes a new object; each is a listener of the main
    controller's user preset handler of its own (held weakly there) and takes part in every
    load and save until it goes.

    - "setPreCallback" (f): called at once on the thread that asks for a load, before the
      voices stop, with a File object for the preset being loaded, or, after
      "setEnableUserPresetPreprocessing" (true, unpack), with the preset as an object that
      it may change (see convertPresetToObject());
    - "setPostCallback" (f) and "setPostSaveCallback" (f): queued after a load has finished or
      a save was written, with a File object for the current preset (undefined when there is
      no such file);
    - "setUseCustomUserPresetModel" (load, save, persistent): with two functions, switches the
      custom data model on for the life of the controller: the save function returns the
      object to store in the preset ("CustomJSON"), the load function gets it back when a
      preset loads (on the loading thread, under the script lock); anything else does
      nothing;
    - "setCustomAutomation" (slots): the custom automation slots (see
      MainController::UserPresetHandler::CustomAutomationData), which need the custom data
      model; a slot with a connection that cannot be made is a script error at the call
      and installs no list at all (the slots before stay); "getAutomationIndex" (id), "setAutomationValue" (index or id, value) and
      "createObjectForAutomationValues" () read and set them, "updateAutomationValues" (data,
      dispatch type, undo) sets several at once; "attachAutomationCallback" (id, f, dispatch
      type) calls f with (index, value) when a slot changes, "clearAttachedCallbacks" ()
      removes those functions;
    - "isOldVersion" (text): whether the version text is older than the product's version;
    - "setUseUndoForPresetLoading" (bool), "isInternalPresetLoad" (), "isCurrentlyLoadingPreset"
      (), "getSecondsSinceLastPresetLoad" () and "resetToDefaultUserPreset" () pass through to
      the user preset handler;
    - "createObjectForSaveInPresetComponents" (), "updateSaveInPresetComponents" (data) and
      "updateConnectedComponentsFromModuleState" () read and set the interface values that
      presets store;
    - "setPluginParameterGroupNames" (array) names the groups of the host parameters (every
      element read as text);
    - "setPluginParameterSortFunction" (f) orders the host parameters, when the plug-in builds
      them next, with f (a, b): below 0 when a comes first; a and b have "type", "parameterIndex",
      "typeIndex", "name" and "group". A pair for which f answers nothing (or fails) keeps the
      order of the parameter indices, as does a value that is no function;
    - "setParameterGestureCallback" (f) calls f (type, typeIndex, starts) at once whenever a
      gesture starts or ends on a host parameter; "sendParameterGesture" (type, typeIndex,
      starts) starts or ends one itself (false when no host parameter has that type and index).

    The debug view shows the pre-load and the post-load function ("preCallback",
    "postCallback").

    A refused call keeps its error text (getLastDiagnostic()) and prints nothing, as every
    script object of the plug-in does; the method then changes nothing. Errors of the script's
    own functions that the hooks call are not reported either: the hook goes on as if the
    function had returned nothing.
*/
class ScriptUserPresetHandler : public ScriptingApi::PlaceholderApiObject,
                                public ControlledObject,
                                public MainController::UserPresetHandler::Listener
{
public:
    explicit ScriptUserPresetHandler (ProcessorWithScriptingContent* processor);
    ~ScriptUserPresetHandler() override;

    juce::Identifier getObjectName() const override;

    int getNumChildElements() const override                { return 2; }
    juce::ReferenceCountedObjectPtr<DebugInformationBase> getChildElement (int index) override;

    /** The text of the last call that was refused (empty when none was). */
    const juce::String& getLastDiagnostic() const noexcept  { return lastDiagnostic; }

    //==============================================================================
    /** True when the product version is greater than the version text. A text is read as
        major.minor.patch after every "v" is taken out; anything but three parts reads as
        0.0.0.
    */
    static bool isOlderThan (const juce::String& versionText, const juce::String& productVersion);

    bool isOldVersion (const juce::String& versionText) const;

    void setPreCallback (const juce::var& f)                 { setCallback (preCallback, f, 1, "preCallback"); }
    void setPostCallback (const juce::var& f)                { setCallback (postCallback, f, 1, "postCallback"); }
    void setPostSaveCallback (const juce::var& f)            { setCallback (postSaveCallback, f, 1, "postSaveCallback"); }

    void setEnableUserPresetPreprocessing (bool shouldProcess, bool shouldUnpack);
    void setUseCustomUserPresetModel (const juce::var& loadFunction, const juce::var& saveFunction, bool persistent);

    void setCustomAutomation (const juce::var& slotDescriptions);
    int getAutomationIndex (const juce::String& id) const;
    bool setAutomationValue (const juce::var& indexOrId, float value);
    juce::var createObjectForAutomationValues() const;

    /** The dispatch type of "attachAutomationCallback": SyncNotification, AsyncNotification,
        AsyncHiPriorityNotification (911 ... 913), else true synchronous and false asynchronous.
    */
    static int decodeCallbackDispatchType (const juce::var& type);

    /** Calls the function with (slot index, value) whenever the slot's value changes,
        replacing an earlier function for the slot; a value that is no function only removes
        the earlier one. "id not found" for an unknown slot.
    */
    void attachAutomationCallback (const juce::String& id, const juce::var& f, int dispatchType);
    void clearAttachedCallbacks();

    /** The dispatch type of a script value: SyncNotification, AsyncNotification,
        AsyncHiPriorityNotification (911 ... 913), else true synchronous and false none.
    */
    static int decodeValueDispatchType (const juce::var& type);

    /** Sets the slots named in an array of {"id", "value"} objects (in slot order), or, for a
        number, lets every slot read its value from that connection again. With useUndo the
        change becomes a step of the control undo manager.
    */
    void updateAutomationValues (const juce::var& data, int dispatchType, bool useUndo);

    /** The values of the components that presets store: an array of {"id", "value"} objects
        (one component: {"Control": {...}}; none: {}).
    */
    juce::var createObjectForSaveInPresetComponents() const;

    /** Gives the components the values of data shaped as createObjectForSaveInPresetComponents()
        returns it (components marked for presets that it does not name go to their default).
    */
    void updateSaveInPresetComponents (const juce::var& data);

    /** Every component takes its value from the module parameter it is connected to. */
    void updateConnectedComponentsFromModuleState();

    void setPluginParameterGroupNames (const juce::var& names);

    /** Keeps the function (anything else is ignored). */
    void setParameterGestureCallback (const juce::var& f);
    bool sendParameterGesture (int type, int typeIndex, bool starts);
    void setPluginParameterSortFunction (const juce::var& f);

    /** The text of "runTest" (): statistics, warnings about connected components that presets
        would not restore, a save-load-save check of the custom data (which calls the custom
        save and load functions) and the module states that presets carry.
    */
    juce::String createTestReport();

    /** A statistic of the report, as text: "allComponents" (the script's components),
        "saveInPreset" (those saved in presets), "automationID" (the custom automation slots),
        "moduleStates" (the modules whose states presets carry); "unknown" for any other name.
    */
    juce::String collectTestStatistic (const juce::String& name);

    void resetToDefaultUserPreset();

    //==============================================================================
    /** The preset as the pre-load function sees it with preprocessing on: "version",
        "Content" (one object per stored control), "Modules", "MidiAutomation" and "MPEData".
        With unpack, "JSON" values are parsed and table and slider-pack data become arrays.
    */
    static juce::var convertPresetToObject (const juce::ValueTree& preset, bool unpack);

    /** A copy of the preset with the controls and the three parts of the object; those three
        end as the last children, in that order.
    */
    static juce::ValueTree applyPresetObject (const juce::ValueTree& preset, const juce::var& object, bool unpack);

    //==============================================================================
    void userPresetLoaded (const juce::File& presetFile) override;
    void userPresetSaved (const juce::File& presetFile, bool wasWritten) override;
    void userPresetListChanged() override                    {}
    juce::ValueTree prepareForLoad (const juce::ValueTree& preset, const juce::File& presetFile) override;
    void restoreCustomData (const juce::var& data) override;
    juce::var createCustomData (const juce::String& name) override;
    void hostParameterGesture (bool started, int parameterIndex) override;

private:
    struct AutomationValueUndoAction;
    class AttachedCallback;
    class CustomSorter;

    MainController::UserPresetHandler* getHandler() const;

    void setCallback (WeakCallbackHolder& holder, const juce::var& f, int numArguments, const juce::Identifier& name);

    /** Calls the holder at once under the script lock; the result is the function's, undefined
        when it failed (the failure is not reported).
    */
    juce::var callLocked (WeakCallbackHolder& holder, const juce::var& argument);

    /** As callLocked(), with several arguments. When the calling thread may not take the
        script lock now, the function runs without it only with runWhenRefused (the thread that
        builds the plug-in owns the whole instance meanwhile), else not at all. The result
        carries a failure of the call.
    */
    static juce::Result callWithArguments (MainController* mc, ProcessorWithScriptingContent* processor,
                                           WeakCallbackHolder& holder, const juce::var* arguments, int numArguments,
                                           juce::var* result, bool runWhenRefused);

    /** A File object for the file, or undefined when there is no such file. */
    juce::var fileArgument (const juce::File& f) const;

    void reportError (const juce::String& text) const;

    bool enablePreprocessing = false;
    bool unpackComplexData = false;

    WeakCallbackHolder preCallback, postCallback, postSaveCallback;
    WeakCallbackHolder customLoadCallback, customSaveCallback;
    WeakCallbackHolder parameterGestureCallback;

    juce::String fileBeingLoaded;
    mutable juce::String lastDiagnostic;
    juce::ReferenceCountedArray<AttachedCallback> attachedCallbacks;

    JUCE_DECLARE_WEAK_REFERENCEABLE (ScriptUserPresetHandler)
    JUCE_DECLARE_NON_COPYABLE (ScriptUserPresetHandler)
};

} // namespace kobu
