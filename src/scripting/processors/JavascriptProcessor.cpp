#include "scripting/processors/JavascriptProcessor.h"

#include "scripting/processors/JavascriptProcessorHelpers.h"
#include "scripting/engine/RootObject.h"

#include "core/modulation/ExternalDataOwners.h"

#include "complexdata/ComplexDataBase64.h"
#include "core/modules/ProcessorHelpers.h"
#include "core/presets/FrontInterface.h"
#include "core/presets/UserPresetHandler.h"
#include "core/settings/GlobalSettingManager.h"
#include "core/settings/KobuSettingsData.h"
#include "core/synth/ModulatorSynth.h"
#include "frontend/controller/ExternalScriptFile.h"
#include "frontend/controller/JavascriptThreadPool.h"
#include "frontend/controller/MainController.h"
#include "frontend/controller/ScriptComponentSelection.h"
#include "update/PresetHandler.h"
#include "update/threading/LockHelpers.h"
#include "update/threading/ScopedBlockingByDesign.h"
#include "nodegraph/network/DspNetwork.h"
#include "nodegraph/network/DspNetworkHolder.h"
#include "nodegraph/network/NetworkFile.h"
#include "scripting/api/ScriptingApiConsole.h"
#include "scripting/api/ScriptingApiEngine.h"
#include "scripting/api/ScriptingApiFileSystem.h"
#include "scripting/api/ScriptingApiSettings.h"
#include "scripting/api/ScriptingApiThreads.h"
#include "scripting/dsp/DspFactoryLibraryLoader.h"
#include "scripting/engine/Callback.h"
#include "scripting/engine/Error.h"
#include "scripting/engine/KobuJavascriptEngine.h"
#include "scripting/engine/IncludedFile.h"
#include "scripting/engine/KobuSpecialData.h"
#include "scripting/engine/RootObject.h"
#include "scripting/components/ScriptComponent.h"
#include "scripting/processors/SnippetDocument.h"
#include "scripting/processors/VariantBufferFactory.h"

#include <cmath>
#include <optional>
#include <string_view>
#include <utility>

namespace kobu
{

using namespace javascriptProcessorHelpers;

namespace
{
    /** The first sound generator above the module, or null. */
    Processor* findParentSoundGenerator (Processor* p)
    {
        for (auto* parent = p != nullptr ? ProcessorHelpers::findParentProcessor (p) : nullptr; parent != nullptr;
             parent = ProcessorHelpers::findParentProcessor (parent))
        {
            if (dynamic_cast<ModulatorSynth*> (parent) != nullptr)
                return parent;
        }

        return nullptr;
    }
} // namespace

//==============================================================================
struct JavascriptProcessor::Location::Anchor
{
    Anchor (ExternalScriptFile::Ptr f, const juce::CodeDocument::Position& p) : file (std::move (f)), position (p)
    {
        position.setPositionMaintained (true);
    }

    ExternalScriptFile::Ptr file;       // keeps the document alive while the position follows it
    juce::CodeDocument::Position position;
};

JavascriptProcessor::Location::Location (int lineNumber) : line (lineNumber) {}
JavascriptProcessor::Location::~Location() = default;

int JavascriptProcessor::Location::getPosition() const
{
    return anchor != nullptr ? anchor->position.getPosition() : -1;
}

int JavascriptProcessor::Location::getLineNumber() const
{
    return anchor != nullptr ? anchor->position.getLineNumber() : -1;
}

JavascriptProcessor::PopupWindow::~PopupWindow()
{
    masterReference.clear();
}

juce::String JavascriptProcessor::decodeCompressedScript (const juce::String& encoded)
{
    juce::MemoryBlock compressed;

    if (! ComplexDataBase64::decode (encoded, compressed) || compressed.isEmpty())
        return {};

    juce::MemoryInputStream source (compressed, false);
    juce::GZIPDecompressorInputStream inflater (&source, false, juce::GZIPDecompressorInputStream::zlibFormat);
    return inflater.readEntireStreamAsString();
}

JavascriptProcessor::JavascriptProcessor (MainController* mc)
    : scriptController (mc),
      callStackEnabled (mc != nullptr && mc->getCodeSettings().isCallStackEnabled())
{
    interfaceData = juce::ValueTree ("UIData");
    juce::ValueTree desktop ("ContentProperties");
    desktop.setProperty ("DeviceType", "Desktop", nullptr);
    interfaceData.addChild (desktop, -1, nullptr);

    // The setting as it changes later; the listener goes with the processor.
    if (mc != nullptr)
        mc->getCodeSettings().getCallStackBroadcaster().addListener (callStackSettingListener,
            [] (CallStackSettingListener& l, bool enabled) { l.owner.setCallStackEnabled (enabled); }, false);
}

JavascriptProcessor::~JavascriptProcessor()
{
    clearAnchoredLocations();
    closeAllPopups();
    scriptEngine.reset();
}

void JavascriptProcessor::withdrawFromScriptThread()
{
    abortRequested.store (true);
    withdrawFromTasks();
}

void JavascriptProcessor::releaseEngineAndContent()
{
    withdrawFromScriptThread();

    // A popup may still read the engine while it closes.
    closeAllPopups();
    clearAnchoredLocations();

    // The selected components may be this module's.
    if (scriptController != nullptr)
        scriptController->getScriptComponentSelection().clear();

    if (auto* p = dynamic_cast<ProcessorWithScriptingContent*> (this))
        if (auto* content = p->getScriptingContent())
            content->clearComponentScriptReferences();

    scriptEngine.reset();
}

KobuJavascriptEngine& JavascriptProcessor::createScriptEngine()
{
    scriptEngine.reset();
    scriptEngine = std::make_unique<KobuJavascriptEngine> (this, scriptController);
    scriptEngine->addBreakpointListener (this);

    if (auto* root = scriptEngine->getRootObject())
    {
        root->setCallStackEnabled (callStackEnabled);
        root->setCyclicReferenceCheckEnabled (cyclicCheckEnabled);
        root->setAbortRequest (&abortRequested);

        // A script that the scripting thread runs when the instance stops it ends there.
        if (auto* pool = scriptController != nullptr ? scriptController->getJavascriptThreadPoolIfExists() : nullptr)
            root->setStopRequest (pool->getStopRequest());
    }

    return *scriptEngine;
}

void JavascriptProcessor::setCallStackEnabled (bool shouldBeEnabled)
{
    callStackEnabled = shouldBeEnabled;

    if (scriptEngine != nullptr)
        if (auto* root = scriptEngine->getRootObject())
            root->setCallStackEnabled (shouldBeEnabled);
}

ApiProviderBase* JavascriptProcessor::getProviderBase()
{
    return scriptEngine.get();
}

SharedScriptServices* JavascriptProcessor::getProviderService()
{
    return scriptController;
}

//==============================================================================
int JavascriptProcessor::addBreakpoint (Breakpoint breakpoint)
{
    const juce::SpinLock::ScopedLockType sl (breakpointLock);
    breakpoint.index = breakpoints.size();
    breakpoint.hit = false;
    breakpoints.add (std::move (breakpoint));
    return breakpoints.size() - 1;
}

void JavascriptProcessor::removeAllBreakpoints()
{
    juce::Array<Breakpoint> released;

    {
        const juce::SpinLock::ScopedLockType sl (breakpointLock);
        released.swapWith (breakpoints);
    }
}

juce::Array<JavascriptProcessor::Breakpoint> JavascriptProcessor::getBreakpoints() const
{
    const juce::SpinLock::ScopedLockType sl (breakpointLock);
    return breakpoints;
}

void JavascriptProcessor::addBreakpointEditor (Breakpoint::Listener* editor)
{
    const juce::SpinLock::ScopedLockType sl (breakpointLock);

    if (editor != nullptr && ! breakpointEditors.contains (editor))
        breakpointEditors.add (editor);
}

void JavascriptProcessor::removeBreakpointEditor (Breakpoint::Listener* editor)
{
    const juce::SpinLock::ScopedLockType sl (breakpointLock);

    for (int i = breakpointEditors.size(); --i >= 0;)
        if (breakpointEditors.getReference (i) == editor || breakpointEditors.getReference (i) == nullptr)
            breakpointEditors.remove (i);
}

void JavascriptProcessor::onBreakpointHit (int index)
{
    juce::Array<juce::WeakReference<Breakpoint::Listener>> editors;

    {
        const juce::SpinLock::ScopedLockType sl (breakpointLock);

        for (int i = 0; i < breakpoints.size(); ++i)
            breakpoints.getReference (i).hit = i == index;

        editors = breakpointEditors;
    }

    for (auto& e : editors)
        if (auto* editor = e.get())
            editor->breakpointWasHit (index);

    if (index == -1)
        return;

    getRepaintUpdater().pendingIndex = index;
    getRepaintUpdater().triggerAsyncUpdate();
}

//==============================================================================
void JavascriptProcessor::addPopupWindow (PopupWindow* window)
{
    if (window != nullptr && ! popupWindows.contains (window))
        popupWindows.add (window);
}

void JavascriptProcessor::closeAllPopups()
{
    // A window may delete itself, or open another one, while it closes.
    const auto windows = std::exchange (popupWindows, {});

    for (auto w : windows)
        if (auto* window = w.get())
            window->closeButtonPressed();
}

void JavascriptProcessor::addPendingLocation (const juce::String& fileName, int line)
{
    pendingLocations.add ({ fileName, new Location (line) });
}

void JavascriptProcessor::clearAnchoredLocations()
{
    while (! anchoredLocations.isEmpty())
        anchoredLocations.removeLast();
}

void JavascriptProcessor::anchorPendingLocations()
{
    for (const auto& [fileName, location] : pendingLocations)
    {
        for (const auto& w : watchedFiles)
        {
            if (w.path.fromLastOccurrenceOf ("/", false, false).fromLastOccurrenceOf ("\\", false, false) != fileName)
                continue;

            auto file = scriptController != nullptr ? scriptController->getExternalScriptFile (w.path) : nullptr;

            if (file == nullptr)
                continue;

            // At the end of the line (at most 99 characters in), following the later edits.
            auto& document = file->getDocument();
            const auto lineLength = document.getLine (location->line).length();
            location->anchor = std::make_unique<Location::Anchor> (file, juce::CodeDocument::Position (document, location->line,
                                                                                                         juce::jmin (99, lineLength)));

            locationBroadcaster.sendMessage (locationBroadcaster.getNumListeners() > 0 ? juce::sendNotificationAsync
                                                                                        : juce::dontSendNotification,
                                             juce::Identifier (fileName), location->line);
            anchoredLocations.add (location);
            break;
        }
    }

    pendingLocations.clearQuick();
}

JavascriptProcessor::SnippetDocument* JavascriptProcessor::getSnippet (const juce::Identifier& callbackId) const
{
    for (auto* d : callbacks)
        if (d->getCallbackName() == callbackId)
            return d;

    return nullptr;
}

void JavascriptProcessor::addCallback (const juce::Identifier& callbackId, const juce::String& parameterNames)
{
    callbacks.add (new SnippetDocument (callbackId, parameterNames));
}

void JavascriptProcessor::reportError (const juce::String& message) const
{
    if (scriptController != nullptr)
        scriptController->getConsoleHandler().addConsoleMessage (message, MainController::CodeHandler::Error,
                                                                 dynamic_cast<const Processor*> (this));
}

//==============================================================================
juce::String JavascriptProcessor::mergeCallbacksToScript (const juce::String& separator) const
{
    juce::String merged;

    for (int i = 0; i < callbacks.size(); ++i)
    {
        auto text = callbacks[i]->getCurrentText();

        for (auto& f : textProcessors)
            f (callbacks[i]->getCallbackName(), text);

        merged << text << separator;
    }

    return merged;
}

juce::Result JavascriptProcessor::parseSnippetsFromString (const juce::String& text)
{
    // No text at all (a tree without a script, a file that is not embedded) is the empty
    // script: every callback goes back to its empty template, and nothing is wrong with it.
    if (text.containsOnly ("\t\n\v\f\r "))
    {
        for (auto* d : callbacks)
            d->replaceContentWithoutUndo ({});

        return juce::Result::ok();
    }

    // Every head is looked for before any document changes, so that a script without one of
    // them leaves all documents as they were.
    // Each callback's part runs from the last head of its own in what the later ones left
    // to the next part: the heads are searched backwards in the text's bytes, and each part
    // is copied once.
    juce::StringArray parts;
    const auto bytes = std::string_view (text.toRawUTF8(), text.getNumBytesAsUTF8());
    auto end = bytes.size();

    const auto partOf = [&bytes] (size_t from, size_t to)
    {
        return juce::String (juce::CharPointer_UTF8 (bytes.data() + from), juce::CharPointer_UTF8 (bytes.data() + to));
    };

    for (int n = callbacks.size(); --n >= 1;)
    {
        const auto head = "function " + callbacks[n]->getCallbackName().toString() + "(";
        const auto headBytes = std::string_view (head.toRawUTF8(), head.getNumBytesAsUTF8());
        const auto index = bytes.substr (0, end).rfind (headBytes);

        if (index == std::string_view::npos)
        {
            const auto text = "The script you are trying to load is not a valid KOBU script file.\n"
                              "The callback " + head + " is not defined.";
            const auto message = "Invalid script: " + text;
            reportError (message);

            // Someone who loads a script by hand is told at once; a split on a worker (a tree
            // being restored) leaves the console line only.
            if (juce::MessageManager::existsAndIsCurrentThread())
                PresetHandler::showMessageWindow ("Invalid script", text, PresetHandler::Error);

            return juce::Result::fail (message);
        }

        parts.insert (0, partOf (index, end));
        end = index;
    }

    if (callbacks.isEmpty())
        return juce::Result::ok();

    parts.insert (0, partOf (0, end));

    for (int i = 0; i < callbacks.size(); ++i)
        callbacks[i]->replaceContentWithoutUndo (parts[i]);

    return juce::Result::ok();
}

void JavascriptProcessor::loadExternalScript (const juce::String& reference, bool compile)
{
    if (reference.isEmpty())
        return;

    externalFileReference = reference;

    auto text = scriptController != nullptr ? scriptController->getEmbeddedScriptContent (reference) : juce::String();

    if (reference.endsWith (".cjs"))
        text = decodeCompressedScript (text);

    if (text.isEmpty())
        reportError ("The script " + reference + " is not embedded in the product");

    parseSnippetsFromString (text);

    if (compile)
        compileScript();

    // Views of the module show the script of the file now.
    if (auto* module = asModule (this))
        module->getDispatcher().getOtherSender().sendChangeMessage ((uint8_t) Processor::CustomContentChanged, dispatch::dispatchAsync);
}

void JavascriptProcessor::sanitiseNumericProperties (juce::ValueTree tree)
{
    const auto& names = ScriptingApi::Content::getNumericPropertyIds();
    juce::Array<juce::Identifier> ids;

    for (int i = 0; i < tree.getNumProperties(); ++i)
        if (names.contains (tree.getPropertyName (i)))
            ids.add (tree.getPropertyName (i));

    for (const auto& id : ids)
    {
        const auto stored = tree.getProperty (id);
        const auto f = (float) (double) stored;
        const auto clean = std::fpclassify (f) == FP_NORMAL ? (double) f : 0.0;

        // A var compares doubles within an epsilon, so 1e-40 "equals" 0: the property is
        // replaced, not set, whenever the stored value is not exactly the clean number (in its
        // place, so that the order of the properties stays).
        if (! stored.isDouble() || (double) stored != clean)
        {
            tree.setProperty (id, juce::var(), nullptr);
            tree.setProperty (id, clean, nullptr);
        }
    }

    for (auto child : tree)
        sanitiseNumericProperties (child);
}

void JavascriptProcessor::restoreInterfaceData (const juce::ValueTree& desktopData, bool rebuildNow)
{
    auto* withContent = dynamic_cast<ProcessorWithScriptingContent*> (this);
    auto* content = withContent != nullptr ? withContent->getScriptingContent() : nullptr;

    if (content == nullptr || ! desktopData.isValid())
        return;

    // The components are made from the stored description before the script compiles, so
    // that the script's add calls find them.
    content->removeUpdateWatcher();
    content->setPropertyTree (desktopData);
    content->attachUpdateWatcher();

    if (rebuildNow)
        rebuildInterfaceFromDescription();
}

void JavascriptProcessor::rebuildInterfaceFromDescription()
{
    auto* withContent = dynamic_cast<ProcessorWithScriptingContent*> (this);
    auto* content = withContent != nullptr ? withContent->getScriptingContent() : nullptr;

    if (content == nullptr)
        return;

    content->clearComponentScriptReferences();
    content->removeAllComponents();
    content->rebuildComponentsFromPropertyTree();
}

void JavascriptProcessor::saveContentAndScript (juce::ValueTree& moduleTree) const
{
    if (auto* withContent = dynamic_cast<const ProcessorWithScriptingContent*> (this))
        if (auto* c = withContent->getScriptingContent())
            moduleTree.addChild (c->exportAsValueTree(), -1, nullptr);

    writeScriptState (moduleTree);
}

void JavascriptProcessor::restoreScriptAndContent (const juce::ValueTree& moduleTree)
{
    restoreScript (moduleTree);

    if (auto* withContent = dynamic_cast<ProcessorWithScriptingContent*> (this))
        withContent->restoreContent (moduleTree);
}

juce::var JavascriptProcessor::runCallbackWithCode (int index, const juce::var* arguments, int numArguments)
{
    auto* d = getSnippet (index);
    auto* engine = getScriptEngine();

    if (d == nullptr || engine == nullptr || ! d->isActive())
        return {};

    const ScopedBlockingByDesign blocking ("script audio module callback");
    return engine->runRootCallback (index, arguments, numArguments, &lastResult);
}

juce::var JavascriptProcessor::runPreparingCallback (int index, const juce::var* arguments, int numArguments)
{
    std::optional<LockHelpers::ScopedLock> scriptLock;

    if (scriptController != nullptr)
    {
        auto& locks = scriptController->getEngineLocks();

        // An audio thread never waits; a compile prepares its module holding the lock already.
        // A thread that the order refuses the lock runs the callback without it.
        if (locks.classifyCurrentThread() != TargetThread::AudioThread && ! locks.currentThreadHoldsLock (LockHelpers::Type::ScriptLock))
            scriptLock.emplace (locks, LockHelpers::Type::ScriptLock);
    }

    std::optional<ScriptEngineGuard::ScopedScriptRun> running;

    if (auto* withContent = dynamic_cast<ProcessorWithScriptingContent*> (this))
        running.emplace (withContent->getEngineGuard());

    return runCallbackWithCode (index, arguments, numArguments);
}

void JavascriptProcessor::reportNetworkErrors (vantra::DspNetwork* network)
{
    if (network == nullptr || ! network->getErrorHandler().stopsProcessing())
        return;

    lastResult = juce::Result::fail ("Network " + network->getId() + ": "
                                     + network->getErrorHandler().getAllErrorTexts().joinIntoString ("\n"));
}

void JavascriptProcessor::saveNetworks (juce::ValueTree& moduleTree) const
{
    auto* holder = dynamic_cast<const vantra::DspNetwork::Holder*> (this);

    if (holder == nullptr || holder->getNumNetworks() == 0)
        return;

    juce::ValueTree stored ("Networks");

    for (int i = 0; i < holder->getNumNetworks(); ++i)
        if (auto* network = holder->getNetwork (i))
            stored.appendChild (network->getValueTree().createCopy(), nullptr);

    moduleTree.appendChild (stored, nullptr);
}

void JavascriptProcessor::restoreNetworks (const juce::ValueTree& moduleTree)
{
    auto* holder = dynamic_cast<vantra::DspNetwork::Holder*> (this);
    const auto stored = moduleTree.getChildWithName ("Networks");

    if (holder == nullptr || ! stored.isValid())
        return;

    holder->clearAllNetworks();

    juce::StringArray errors;

    for (const auto child : stored)
    {
        auto tree = child;
        const auto id = child["ID"].toString();

        // A child without content names a network stored elsewhere; one that cannot be found
        // ends the restore, the networks before it stay.
        if (child.getNumChildren() == 0)
        {
            tree = holder->getEmbeddedNetwork (id);

            if (! tree.isValid())
            {
                errors.add ("the stored network '" + id + "' cannot be found");
                break;
            }
        }

        tree = tree.createCopy();

        // A damaged network is left out; the others come back.
        if (const auto r = vantra::NetworkFile::validate (tree); r.failed())
        {
            errors.add ("the stored network '" + id + "' is damaged: " + r.getErrorMessage());
            continue;
        }

        holder->addNetwork (tree);
    }

    if (! errors.isEmpty())
    {
        lastResult = juce::Result::fail ("Networks: " + errors.joinIntoString ("\n"));
        reportError (lastResult.getErrorMessage());
    }
}

void JavascriptProcessor::writeScriptState (juce::ValueTree& moduleTree) const
{
    // A module that makes its complex data on demand stores how many of each kind it holds,
    // so that the restore makes them before the script asks for them.
    if (auto* data = dynamic_cast<const ProcessorWithDynamicExternalData*> (this))
        data->saveComplexDataTypeAmounts (moduleTree);

    saveNetworks (moduleTree);

    if (interfaceData.isValid())
    {
        // The script thread may write component properties meanwhile: the content copies
        // under its property lock.
        auto* withContent = dynamic_cast<const ProcessorWithScriptingContent*> (this);
        auto* content = withContent != nullptr ? withContent->getScriptingContent() : nullptr;
        moduleTree.addChild (content != nullptr ? content->createStoredCopy (interfaceData) : interfaceData.createCopy(), -1, nullptr);
    }

    if (keepsCustomData())
        if (auto custom = exportCustomData(); custom.isValid())
            moduleTree.addChild (custom, -1, nullptr);

    if (externalFileReference.isNotEmpty())
        moduleTree.setProperty ("Script", juce::String (externalScriptMarker) + externalFileReference, nullptr);
    else
        moduleTree.setProperty ("Script", mergeCallbacksToScript(), nullptr);
}

void JavascriptProcessor::restoreScript (const juce::ValueTree& moduleTree)
{
    // Whoever builds the tree (or holds the compiles back) rebuilds the controls and compiles
    // every script when the tree stands.
    const bool compiledLater = scriptController != nullptr
                                && (scriptController->isBuildingModuleTree() || ! scriptController->isScriptCompilationEnabled());

    // The data objects the stored state counted exist before the script asks for them.
    if (auto* data = dynamic_cast<ProcessorWithDynamicExternalData*> (this))
        data->restoreComplexDataTypes (moduleTree);

    restoreNetworks (moduleTree);

    // Stored custom data waits for the compile that sets up the script's model.
    pendingCustomData = moduleTree.getChildWithName ("CustomJSON").createCopy();

    const auto script = moduleTree.getProperty ("Script").toString();
    const auto legacy = moduleTree.getChildWithName ("ContentProperties");
    const auto uiData = moduleTree.getChildWithName ("UIData");

    if (legacy.isValid())
    {
        interfaceData = juce::ValueTree ("UIData");
        auto copy = legacy.createCopy();
        sanitiseNumericProperties (copy);
        copy.setProperty ("DeviceType", "Desktop", nullptr);
        interfaceData.addChild (copy, -1, nullptr);
        restoreInterfaceData (copy, ! compiledLater);
    }

    if (uiData.isValid())
    {
        // A copy of its own: the stored tree may go on another thread (a tree load drops its
        // copy while the script thread rebuilds and compiles), and a change of the
        // description would walk up into it.
        interfaceData = uiData.createCopy();
        sanitiseNumericProperties (interfaceData);

        auto desktop = interfaceData.getChildWithProperty ("DeviceType", "Desktop");
        restoreInterfaceData (desktop.isValid() ? desktop : interfaceData.getChild (0), ! compiledLater);
    }

    if (script.startsWith (externalScriptMarker))
        loadExternalScript (script.fromFirstOccurrenceOf (externalScriptMarker, false, false), false);
    else
        parseSnippetsFromString (script);

    if (findParentSoundGenerator (asModule (this)) == nullptr)
        return;

    if (compiledLater)
    {
        // That compile keeps the stored values.
        if (auto* withContent = dynamic_cast<ProcessorWithScriptingContent*> (this))
            withContent->setSavedValues (moduleTree.getChildWithName ("Content"));

        restoredContentPending = true;
        return;
    }

    compileScript();
}

void JavascriptProcessor::extendTimeLimit (juce::int64 milliseconds)
{
    if (auto* engine = getScriptEngine())
        if (auto* root = engine->getRootObject())
            root->extendTimeLimit (milliseconds);
}

bool JavascriptProcessor::invokeScriptFunction (const juce::var& function, const juce::var::NativeFunctionArgs& args,
                                                juce::RelativeTime timeAllowed, juce::String* errorText)
{
    if (auto* engine = getScriptEngine())
        engine->setMaximumExecutionTime (timeAllowed);

    juce::var unusedResult;
    return invokeScriptFunction (function, args, unusedResult, errorText);
}

bool JavascriptProcessor::invokeScriptFunction (const juce::var& function, const juce::var::NativeFunctionArgs& args,
                                                juce::var& result, juce::String* errorText)
{
    auto* engine = getScriptEngine();

    if (engine == nullptr)
        return false;

    result = engine->invokeScriptFunction (function, args, errorText);
    return true;
}

} // namespace kobu
