// The preset handler object: its construction and script methods, version checks, the
// callbacks around loading and saving presets and how they are called. Custom automation,
// the components and host parameters, and the preset objects are handled in the other
// ScriptUserPresetHandler*.cpp files.

#include "scripting/api/ScriptUserPresetHandler.h"

#include "complexdata/VersionNumber.h"
#include "core/presets/CustomAutomationData.h"
#include "update/threading/LockHelpers.h"
#include "scripting/api/LambdaValueInformation.h"
#include "scripting/api/ScriptUserPresetHandlerAttachedCallback.h"
#include "scripting/components/ScriptingApiContent.h"
#include "scripting/objects/ScriptFile.h"
#include "scripting/processors/ProcessorWithScriptingContent.h"

#include <kobu_product_settings.h>

#include <memory>

namespace kobu
{

namespace
{
    using V = const juce::var&;

    // One method table serves every object of the class, so the functions in it capture nothing
    // and get their object as the first argument. The cast is unchecked; it holds because only
    // this class registers them.
    ScriptUserPresetHandler& presetHandlerOf (ApiClass* o) noexcept  { return static_cast<ScriptUserPresetHandler&> (*o); }

    namespace presetHandlerMethods
    {
        // The argument is read as text, so the script number 1.2 arrives as "1.2", has two parts
        // instead of three and counts as 0.0.0.
        juce::var isOldVersion (ApiClass* o, V t)               { return presetHandlerOf (o).isOldVersion (t.toString()); }

        juce::var isInternalPresetLoad (ApiClass* o)
        {
            // Without a main controller there is no preset handler to ask, and the script gets
            // false instead of an error.
            auto* mc = presetHandlerOf (o).getMainController();
            return mc != nullptr && mc->getUserPresetHandler().isInternalPresetLoad();
        }

        juce::var isCurrentlyLoadingPreset (ApiClass* o)
        {
            auto* mc = presetHandlerOf (o).getMainController();
            return mc != nullptr && mc->getUserPresetHandler().isCurrentlyLoadingThread();
        }

        juce::var setPostCallback (ApiClass* o, V f)            { presetHandlerOf (o).setPostCallback (f); return {}; }
        juce::var setPostSaveCallback (ApiClass* o, V f)        { presetHandlerOf (o).setPostSaveCallback (f); return {}; }
        juce::var setPreCallback (ApiClass* o, V f)             { presetHandlerOf (o).setPreCallback (f); return {}; }

        juce::var setEnableUserPresetPreprocessing (ApiClass* o, V process, V unpack)
        {
            presetHandlerOf (o).setEnableUserPresetPreprocessing ((bool) process, (bool) unpack);
            return {};
        }

        juce::var setCustomAutomation (ApiClass* o, V slots)    { presetHandlerOf (o).setCustomAutomation (slots); return {}; }

        juce::var setUseCustomUserPresetModel (ApiClass* o, V load, V save, V persistent)
        {
            presetHandlerOf (o).setUseCustomUserPresetModel (load, save, (bool) persistent);
            return {};
        }

        juce::var getAutomationIndex (ApiClass* o, V id)        { return presetHandlerOf (o).getAutomationIndex (id.toString()); }
        // The first argument stays a var because setAutomationValue() tells an id from an index by
        // its type: the text "3" is looked up as an id, the number 3 is used as an index.
        juce::var setAutomationValue (ApiClass* o, V i, V v)    { return presetHandlerOf (o).setAutomationValue (i, (float) v); }

        juce::var attachAutomationCallback (ApiClass* o, V id, V f, V type)
        {
            // Attaching and updating have separate decoders. They agree on 911 to 913 but not on
            // false, which means asynchronous here and no dispatch at all in
            // updateAutomationValues().
            presetHandlerOf (o).attachAutomationCallback (id.toString(), f, ScriptUserPresetHandler::decodeCallbackDispatchType (type));
            return {};
        }

        juce::var clearAttachedCallbacks (ApiClass* o)  { presetHandlerOf (o).clearAttachedCallbacks(); return {}; }

        juce::var updateAutomationValues (ApiClass* o, V data, V type, V useUndo)
        {
            presetHandlerOf (o).updateAutomationValues (data, ScriptUserPresetHandler::decodeValueDispatchType (type), (bool) useUndo);
            return {};
        }

        juce::var setUseUndoForPresetLoading (ApiClass* o, V shouldUse)
        {
            if (auto* mc = presetHandlerOf (o).getMainController())
                mc->getUserPresetHandler().setUseUndoForPresetLoad ((bool) shouldUse);

            return {};
        }

        juce::var createObjectForAutomationValues (ApiClass* o) { return presetHandlerOf (o).createObjectForAutomationValues(); }

        juce::var getSecondsSinceLastPresetLoad (ApiClass* o)
        {
            auto* mc = presetHandlerOf (o).getMainController();
            // The answer 0.0 also stands for a missing main controller, so it does not prove that
            // a preset has just been loaded.
            return mc != nullptr ? mc->getUserPresetHandler().getSecondsSinceLastPresetLoad() : 0.0;
        }

        juce::var updateSaveInPresetComponents (ApiClass* o, V data)
        {
            presetHandlerOf (o).updateSaveInPresetComponents (data);
            return {};
        }

        juce::var updateConnectedComponentsFromModuleState (ApiClass* o)
        {
            presetHandlerOf (o).updateConnectedComponentsFromModuleState();
            return {};
        }

        juce::var createObjectForSaveInPresetComponents (ApiClass* o)
        {
            return presetHandlerOf (o).createObjectForSaveInPresetComponents();
        }

        juce::var runTest (ApiClass* o)
        {
            // A development aid: the report is composed and dropped, as console output is in
            // the plug-in.
            juce::ignoreUnused (presetHandlerOf (o).createTestReport());
            return {};
        }

        juce::var resetToDefaultUserPreset (ApiClass* o)        { presetHandlerOf (o).resetToDefaultUserPreset(); return {}; }
        juce::var setPluginParameterGroupNames (ApiClass* o, V n) { presetHandlerOf (o).setPluginParameterGroupNames (n); return {}; }
        juce::var setParameterGestureCallback (ApiClass* o, V f)  { presetHandlerOf (o).setParameterGestureCallback (f); return {}; }

        juce::var sendParameterGesture (ApiClass* o, V type, V index, V starts)
        {
            return presetHandlerOf (o).sendParameterGesture ((int) type, (int) index, (bool) starts);
        }

        juce::var setPluginParameterSortFunction (ApiClass* o, V f) { presetHandlerOf (o).setPluginParameterSortFunction (f); return {}; }
    } // namespace presetHandlerMethods
} // namespace

//==============================================================================
ScriptUserPresetHandler::ScriptUserPresetHandler (ProcessorWithScriptingContent* processor)
    : PlaceholderApiObject (processor, 0),
      ControlledObject (ProcessorWithScriptingContent::getMainControllerOf (processor)),
      preCallback (processor, this, {}, 1),
      postCallback (processor, this, {}, 1),
      postSaveCallback (processor, this, {}, 1),
      customLoadCallback (processor, this, {}, 1),
      customSaveCallback (processor, this, {}, 1),
      parameterGestureCallback (processor, this, {}, 3)
{
    using namespace presetHandlerMethods;

    // The methods are the same for every object of the class: registered once per process.
    static ClassMethods classMethods;

    // A new script method needs a function in presetHandlerMethods and a line here. The digit
    // counts the script's arguments without the object pointer: setAutomationValue (index, value)
    // goes through registerMethod2.
    useClassMethods (classMethods, [this]
    {
        // The namespace has to be spelled out despite the using directive: inside a member
        // function, a plain isOldVersion would find the class's own method first, which has a
        // different signature.
        registerMethod1 ("isOldVersion", presetHandlerMethods::isOldVersion);
        registerMethod0 ("isInternalPresetLoad", presetHandlerMethods::isInternalPresetLoad);
        registerMethod0 ("isCurrentlyLoadingPreset", presetHandlerMethods::isCurrentlyLoadingPreset);
        registerMethod1 ("setPostCallback", presetHandlerMethods::setPostCallback);
        registerMethod1 ("setPostSaveCallback", presetHandlerMethods::setPostSaveCallback);
        registerMethod1 ("setPreCallback", presetHandlerMethods::setPreCallback);
        registerMethod2 ("setEnableUserPresetPreprocessing", presetHandlerMethods::setEnableUserPresetPreprocessing);
        registerMethod1 ("setCustomAutomation", presetHandlerMethods::setCustomAutomation);
        registerMethod3 ("setUseCustomUserPresetModel", presetHandlerMethods::setUseCustomUserPresetModel);
        registerMethod3 ("attachAutomationCallback", presetHandlerMethods::attachAutomationCallback);
        registerMethod0 ("clearAttachedCallbacks", presetHandlerMethods::clearAttachedCallbacks);
        registerMethod1 ("getAutomationIndex", presetHandlerMethods::getAutomationIndex);
        registerMethod2 ("setAutomationValue", presetHandlerMethods::setAutomationValue);
        registerMethod3 ("updateAutomationValues", presetHandlerMethods::updateAutomationValues);
        registerMethod1 ("updateSaveInPresetComponents", presetHandlerMethods::updateSaveInPresetComponents);
        registerMethod0 ("updateConnectedComponentsFromModuleState", presetHandlerMethods::updateConnectedComponentsFromModuleState);
        registerMethod1 ("setUseUndoForPresetLoading", presetHandlerMethods::setUseUndoForPresetLoading);
        registerMethod0 ("createObjectForSaveInPresetComponents", presetHandlerMethods::createObjectForSaveInPresetComponents);
        registerMethod0 ("createObjectForAutomationValues", presetHandlerMethods::createObjectForAutomationValues);
        registerMethod0 ("getSecondsSinceLastPresetLoad", presetHandlerMethods::getSecondsSinceLastPresetLoad);
        registerMethod0 ("resetToDefaultUserPreset", presetHandlerMethods::resetToDefaultUserPreset);
        registerMethod0 ("runTest", presetHandlerMethods::runTest);
        registerMethod1 ("setParameterGestureCallback", presetHandlerMethods::setParameterGestureCallback);
        registerMethod1 ("setPluginParameterGroupNames", presetHandlerMethods::setPluginParameterGroupNames);
        registerMethod3 ("sendParameterGesture", presetHandlerMethods::sendParameterGesture);
        registerMethod1 ("setPluginParameterSortFunction", presetHandlerMethods::setPluginParameterSortFunction);
    });

    // Listening starts while all holders are still empty. The load and save hooks below test their
    // holder first, so a new object leaves presets unchanged until the script sets a function.
    if (auto* h = getHandler())
        h->addListener (this);
}

// The order matters. Clearing the weak references first makes an undo action that outlives this
// object find null and return false instead of calling into it. The attached callbacks go next,
// while the members they were built from still exist, and the handler is told last.
ScriptUserPresetHandler::~ScriptUserPresetHandler()
{
    masterReference.clear();
    clearAttachedCallbacks();

    if (auto* h = getHandler())
        h->removeListener (this);
}

juce::Identifier ScriptUserPresetHandler::getObjectName() const
{
    static const juce::Identifier name ("UserPresetHandler");
    return name;
}

// Must agree with getNumChildElements(), which promises two rows: 0 is the pre-load function, 1
// the post-load function, and any other index gives null. The other holders have no row.
juce::ReferenceCountedObjectPtr<DebugInformationBase> ScriptUserPresetHandler::getChildElement (int index)
{
    const auto entry = [] (const WeakCallbackHolder& holder, const char* name) -> juce::ReferenceCountedObjectPtr<DebugInformationBase>
    {
        if (holder.isValid())
            return holder.createDebugObject (name);

        // No function: the row is there, with nothing in it.
        return new LambdaValueInformation ([] { return juce::var::undefined(); }, juce::Identifier ("%PARENT%." + juce::String (name)),
                                           {}, DebugInformation::Callback, {});
    };

    if (index == 0)
        return entry (preCallback, "preCallback");

    if (index == 1)
        return entry (postCallback, "postCallback");

    return nullptr;
}

// The const_cast only reaches the non-const getMainController() from const methods; nothing is
// changed through it. The result may be null, so callers test it before use.
MainController::UserPresetHandler* ScriptUserPresetHandler::getHandler() const
{
    auto* mc = const_cast<ScriptUserPresetHandler*> (this)->getMainController();
    return mc != nullptr ? &mc->getUserPresetHandler() : nullptr;
}

//==============================================================================
bool ScriptUserPresetHandler::isOlderThan (const juce::String& versionText, const juce::String& productVersion)
{
    // A text of other than three parts reads as 0.0.0.
    return VersionNumber::parse (versionText) < VersionNumber::parse (productVersion);
}

// With a product version of 2.1.0, "v2.0.9" is old and "2.1.0" is not, since equal versions do not
// compare as less. "2.1" is old too, because it reads as 0.0.0.
bool ScriptUserPresetHandler::isOldVersion (const juce::String& versionText) const
{
    return isOlderThan (versionText, KOBU_PRODUCT_VERSION);
}

// Replaces the whole holder without testing f, so passing a value that is no function also drops
// the function set before. The argument count has to match what the hook later passes.
void ScriptUserPresetHandler::setCallback (WeakCallbackHolder& holder, const juce::var& f, int numArguments,
                                           const juce::Identifier& name)
{
    holder = WeakCallbackHolder (getScriptProcessor(), this, f, numArguments);
    // Has to follow the assignment, since it acts on the new holder. The strong hold keeps a
    // function alive that the script wrote inline and stored nowhere else.
    holder.holdFunctionStrongly();
    holder.registerAsCallbackSource (this, name);
}

// Only stores the flags; prepareForLoad() reads them at the next load. The unpack flag has no
// effect while preprocessing is off or no pre-load function is set.
void ScriptUserPresetHandler::setEnableUserPresetPreprocessing (bool shouldProcess, bool shouldUnpack)
{
    enablePreprocessing = shouldProcess;
    unpackComplexData = shouldUnpack;
}

void ScriptUserPresetHandler::setUseCustomUserPresetModel (const juce::var& loadFunction, const juce::var& saveFunction,
                                                           bool persistent)
{
    // Both functions, or nothing at all.
    if (! loadFunction.isObject() || ! saveFunction.isObject())
        return;

    // Trial holders test both functions before any member is touched. If one of them is not
    // callable, the pair set by an earlier call stays in use as a whole.
    WeakCallbackHolder load (getScriptProcessor(), this, loadFunction, 1);
    WeakCallbackHolder save (getScriptProcessor(), this, saveFunction, 1);

    if (! load.isValid() || ! save.isValid())
        return;

    setCallback (customLoadCallback, loadFunction, 1, "customLoadCallback");
    setCallback (customSaveCallback, saveFunction, 1, "customSaveCallback");

    if (auto* h = getHandler())
    {
        // The model is created only once. A later call, or one from another handler object, keeps
        // the existing state manager and replaces just this object's functions and the persistence
        // flag.
        if (! h->isUsingCustomDataModel())
            h->setCustomDataModel (std::make_unique<MainController::UserPresetHandler::CustomStateManager> (*h));

        // Set after the model is in place and on every call, so the last caller decides for the
        // shared handler.
        h->setPersistentCustomData (persistent);
    }
}

//==============================================================================
juce::ValueTree ScriptUserPresetHandler::prepareForLoad (const juce::ValueTree& preset, const juce::File& presetFile)
{
    // Stored ahead of the early return, so the path is up to date even when no pre-load function
    // is set.
    fileBeingLoaded = presetFile.getFullPathName();

    if (! preCallback.isValid())
        return preset;

    if (enablePreprocessing)
    {
        // The var refers to a shared object, so changes made by the script show up in it after the
        // call and the function's return value is not needed. Both conversions get the unpack
        // flag, so that data unpacked into arrays here is packed again on the way back.
        auto object = convertPresetToObject (preset, unpackComplexData);
        callLocked (preCallback, object);

        // The callback changes the object it was given; anything else loads the tree as it is.
        return object.isObject() ? applyPresetObject (preset, object, unpackComplexData) : preset;
    }

    // Unlike fileArgument(), this does not ask whether the file exists: the function gets a File
    // object in every case.
    const juce::var argument (new ScriptingObjects::ScriptFile (getScriptProcessor(), presetFile));
    callLocked (preCallback, argument);
    return preset;
}

// Uses the queued call instead of callLocked(), so the load does not wait for the script and the
// return value is lost. The file is checked now, not when the function runs.
void ScriptUserPresetHandler::userPresetLoaded (const juce::File& presetFile)
{
    if (postCallback.isValid())
        postCallback.callWithOneArgument (fileArgument (presetFile));
}

// A save that wrote nothing stays silent, so the script can take each call as a preset that
// reached the disk.
void ScriptUserPresetHandler::userPresetSaved (const juce::File& presetFile, bool wasWritten)
{
    if (wasWritten && postSaveCallback.isValid())
        postSaveCallback.callWithOneArgument (fileArgument (presetFile));
}

void ScriptUserPresetHandler::restoreCustomData (const juce::var& data)
{
    if (customLoadCallback.isValid())
        callLocked (customLoadCallback, data);
}

// Two kinds of empty answer are possible: a void var when no save function is set, and undefined
// when the function was called but failed.
juce::var ScriptUserPresetHandler::createCustomData (const juce::String& name)
{
    if (! customSaveCallback.isValid())
        return {};

    return callLocked (customSaveCallback, name);
}

// Blocks until the function has returned, so it suits the hooks that need an answer or a changed
// argument before the load or save can go on.
juce::var ScriptUserPresetHandler::callLocked (WeakCallbackHolder& holder, const juce::var& argument)
{
    auto* mc = getMainController();
    auto* processor = getScriptProcessor();

    if (mc == nullptr || processor == nullptr)
        return {};

    // The lock is taken before the run is announced to the engine guard. Scoped objects end in
    // reverse, so the run is over before the lock is released.
    const LockHelpers::ScopedLock sl (mc->getEngineLocks(), LockHelpers::Type::ScriptLock);
    const ScriptEngineGuard::ScopedScriptRun running (processor->getEngineGuard());

    juce::var result;

    // Whatever a failed call left in result is dropped, so callers never see a half-finished
    // value.
    if (! holder.callSync (&argument, 1, &result).wasOk())
        return juce::var::undefined();

    return result;
}

// An ok result does not prove that the function ran: it is also returned without a controller or
// processor, and when the lock is refused. In those cases the result variable is untouched, so the
// caller should give it a usable value beforehand.
juce::Result ScriptUserPresetHandler::callWithArguments (MainController* mc, ProcessorWithScriptingContent* processor,
                                                         WeakCallbackHolder& holder, const juce::var* arguments, int numArguments,
                                                         juce::var* result, bool runWhenRefused)
{
    if (mc == nullptr || processor == nullptr)
        return juce::Result::ok();

    const LockHelpers::ScopedLock sl (mc->getEngineLocks(), LockHelpers::Type::ScriptLock);

    // Tested before the run is announced, so a call that is turned down never enters the engine
    // guard.
    if (sl.isRefused() && ! runWhenRefused)
        return juce::Result::ok();

    const ScriptEngineGuard::ScopedScriptRun running (processor->getEngineGuard());
    return holder.callSync (arguments, numArguments, result);
}

// Scripts can test the argument for undefined to notice that no preset file is there, for example
// when the path is empty or the file has been deleted.
juce::var ScriptUserPresetHandler::fileArgument (const juce::File& f) const
{
    if (! f.existsAsFile())
        return juce::var::undefined();

    return juce::var (new ScriptingObjects::ScriptFile (getScriptProcessor(), f));
}

// Only the newest text is kept. The member is mutable so that const methods can report as well.
void ScriptUserPresetHandler::reportError (const juce::String& text) const
{
    lastDiagnostic = text;
}

} // namespace kobu
