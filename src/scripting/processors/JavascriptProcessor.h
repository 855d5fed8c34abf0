#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include "update/LambdaBroadcaster.h"
#include "frontend/controller/JavascriptThreadPool.h"
#include "frontend/controller/SafeFunctionCall.h"
#include "tools/debug/ApiProviderBase.h"
#include "scripting/api/WeakCallbackHolder.h"
#include "scripting/engine/KobuJavascriptEngine.h"
#include "scripting/processors/ProcessorWithScriptingContent.h"

#include <atomic>
#include <functional>

namespace vantra { class DspNetwork; }

namespace kobu
{

class MainController;
class Processor;

/** The base of every module that runs a script: it owns one code document per callback, the
    script engine of the last compile, and the stored form of the script.

    Compiling builds a fresh engine, registers the module's API objects, creates one callback
    per document and runs every active document's text (onInit runs its code, the other texts
    define their callbacks). It runs through the kill-state handler: at once on the calling
    thread while no audio runs, otherwise on the "Javascript Thread" with the voices stopped.
    The outcome reaches the completion function on the message thread. A failed compile
    leaves the result, the index of the failing callback and its error (with line and column)
    on the console; the audio goes on with the engine that the failure left.

    The script is stored in the module tree's "Script" property: the callback texts merged
    into one text, or "{EXTERNAL_SCRIPT}" followed by the name of a script embedded in the
    product. A module that holds networks stores them in a "Networks" child and gets them
    back before its script compiles, so that the script finds them by id.

    The script tools reach the processor as the holder of its engine's debug entries
    (ApiProviderBase::Holder): a compile rebuilds them under the holder's write lock, with
    the holder suspended, and tells the registered views afterwards. The debugger's hooks:
    - breakpoints that an editor sets; each engine of the processor tells the processor which
      one a script hit (breakpointWasHit()), which marks it, tells the breakpoint editors and
      repaints the holder's views;
    - the popup windows opened for the processor, closed before its engine goes;
    - locations in included files that wait for the next compile, which anchors them to the
      file's document and announces each (file, line) through the location broadcaster.
    The objects that a script keeps callable for the processor are released by every compile.
*/
class JavascriptProcessor : public KobuJavascriptEngine::Breakpoint::Listener,
                            public ApiProviderBase::Holder,
                            public WeakCallbackHolder::CallableObjectManager,
                            public JavascriptThreadPool::TaskTarget
{
public:
    /** The code of one script callback (see SnippetDocument.h). */
    class SnippetDocument;

    /** The outcome of a compile: the result, and the number of callbacks on success or the
        index of the callback whose text failed.
    */
    struct SnippetResult
    {
        juce::Result r = juce::Result::ok();
        int c = 0;
    };

    using ResultFunction = std::function<void (const SnippetResult&)>;

    /** A script file that the last compile included, with the outcome of reading it (or of
        the compile, when its error happened in that file).
    */
    struct WatchedFile
    {
        juce::String path;          ///< the full path, or the name of an embedded script
        juce::String result;        ///< empty when it is fine
        bool isEmbedded = false;
    };

    /** May rewrite a callback's text (callback name, text) before it is run or stored. */
    using TextProcessor = std::function<void (const juce::Identifier&, juce::String&)>;

    using Breakpoint = KobuJavascriptEngine::Breakpoint;

    /** A window that an editor opened for the processor (a watch popup, a code popup). The
        processor holds it weakly and closes it, as its close button would, when the module
        goes: the window implements closeButtonPressed() (a juce::DocumentWindow's does).
    */
    class PopupWindow
    {
    public:
        virtual ~PopupWindow();
        virtual void closeButtonPressed() = 0;

    private:
        JUCE_DECLARE_WEAK_REFERENCEABLE (PopupWindow)
    };

    /** A line of an included file that a tool wants to show: the next compile finds the file
        among the watched files and anchors the location to the file's document, where the
        position follows later edits.
    */
    class Location : public juce::ReferenceCountedObject
    {
    public:
        using Ptr = juce::ReferenceCountedObjectPtr<Location>;

        explicit Location (int lineNumber);
        ~Location() override;

        /** The line (from 0) that the location was made for. */
        const int line;

        bool isAnchored() const noexcept                            { return anchor != nullptr; }

        /** The character position in the document and its line now (-1 before anchoring). */
        int getPosition() const;
        int getLineNumber() const;

    private:
        friend class JavascriptProcessor;
        struct Anchor;
        std::unique_ptr<Anchor> anchor;
    };

    explicit JavascriptProcessor (MainController* mc);
    ~JavascriptProcessor() override;

    int getNumSnippets() const noexcept                             { return callbacks.size(); }
    SnippetDocument* getSnippet (int index) const                   { return callbacks[index]; }

    /** The document of a callback, or null. */
    SnippetDocument* getSnippet (const juce::Identifier& callbackId) const;

    //==============================================================================
    /** Compiles the current script (see the class description). Any thread; the function,
        when given, gets the outcome on the message thread (at once when there is no main
        controller).
    */
    void compileScript (const ResultFunction& onCompiled = {});

    /** Compiles at once on the calling thread, which must be one that may run the compile
        now: no audio runs, or the thread runs a job of the kill-state handler with the voices
        killed (a module-tree load compiles its scripts inside its job this way). The outcome
        reaches the function on the message thread, as with compileScript().
    */
    void compileScriptOnCallingThread (const ResultFunction& onCompiled = {});

    /** The compile itself, on the thread that compileScript() chose. */
    virtual SnippetResult compileInternal();

    /** Puts the module's API objects into the new engine, once per compile. The base puts in
        what every script audio module has: the root object "Content", the objects "Engine",
        "Settings", "FileSystem", "Threads" and "Console", and the root objects "Libraries"
        and "Buffer".
    */
    virtual void registerApiObjects();

    /** Called after a successful compile. */
    virtual void afterCompile()                                     {}

    /** How often the script was compiled. */
    int getNumCompilations() const noexcept                         { return numCompilations.load(); }

    /** True when the last compile succeeded. */
    bool isCompiledOK() const noexcept                              { return compiledOK.load(); }

    /** The result of the last compile or callback run. */
    juce::Result getLastResult() const                              { return lastResult; }
    juce::Result& getLastResultReference() noexcept                 { return lastResult; }

    /** The engine of the current script, or null before the first one was built. */
    KobuJavascriptEngine* getScriptEngine() const noexcept          { return scriptEngine.get(); }

    /** Moves the deadline of the running callback by the milliseconds (which may be
        negative): time that the script spends waiting on other work is not its own.
    */
    void extendTimeLimit (juce::int64 milliseconds);

    /** Runs a function of the current script with the arguments, allowed the time given, every
        failure caught (KobuJavascriptEngine::invokeScriptFunction(): its text goes to errorText
        when one is given, which is empty after a success). False, with nothing run, before the
        first engine was built. What the script's interface components run (a panel's paint
        routine) goes through here, so that they need not know the engine.
    */
    bool invokeScriptFunction (const juce::var& function, const juce::var::NativeFunctionArgs& args,
                               juce::RelativeTime timeAllowed, juce::String* errorText = nullptr);

    /** The same within the time that the engine allows at present, the function's result into
        result (void after a failure). What a widget asks of the script while it draws (the
        text of a value popup) goes through here.
    */
    bool invokeScriptFunction (const juce::var& function, const juce::var::NativeFunctionArgs& args,
                               juce::var& result, juce::String* errorText = nullptr);

    /** Builds a fresh engine for the script, dropping the previous one first (a compilation
        starts so); objects that hold functions of the old script find its engine gone.
    */
    KobuJavascriptEngine& createScriptEngine();

    void addTextProcessor (const TextProcessor& f)                  { textProcessors.push_back (f); }

    //==============================================================================
    /** Writes the script's part of the module tree, in this order: the counts of a module
        that makes its complex data on demand ("NumTables", ... for each kind it holds), a
        "Networks" child (when the module holds networks), a copy of "UIData" (when valid) and
        "Script": "{EXTERNAL_SCRIPT}" and the file reference for a module that runs an external
        script, else the merged callback texts.
    */
    void writeScriptState (juce::ValueTree& moduleTree) const;

    /** For a module that holds networks (a vantra::DspNetwork::Holder) with at least one:
        a "Networks" child with a copy of each network's tree, in the holder's order.
    */
    void saveNetworks (juce::ValueTree& moduleTree) const;

    /** When the tree has a "Networks" child, the module's networks are replaced by the
        stored ones, in their order; the last one made is the active network. A child without
        content names a network that the holder keeps elsewhere (getEmbeddedNetwork()); when
        it cannot be found, the restore of networks ends there. A damaged network is left out.
        Either failure goes to the last result and the console; the networks read stay and the
        rest of the module restores.
    */
    void restoreNetworks (const juce::ValueTree& moduleTree);

    /** What a script audio module adds to its base's state: the content's tree as the last
        child (when there is a content), then the script (writeScriptState()).
    */
    void saveContentAndScript (juce::ValueTree& moduleTree) const;

    /** What a script audio module restores after its base's state: the script, then the
        content's control values from the tree's "Content" child.
    */
    void restoreScriptAndContent (const juce::ValueTree& moduleTree);

    /** True for the front interface while the presets hold the script's own data instead of
        the control values: neither a compile nor a restore of the module's tree keeps or
        restores those values.
    */
    bool usesCustomDataModel() const;

    /** Reads the networks, the script and the interface data back and compiles (see
        restoreScript() in the .cpp for the order). While the main controller builds a module
        tree (or compiles nothing) it only keeps the interface description and the stored
        control values: the tree's loader rebuilds the controls and compiles every script
        afterwards (MainController::compileAllScripts()).
    */
    void restoreScript (const juce::ValueTree& moduleTree);

    /** Installs the interface data of one device (a "ContentProperties" tree) into the
        content; with rebuildNow its controls are removed and made again from the tree's
        "Component" nodes at once, so that the script's add calls of the next compile find
        them (rebuildInterfaceFromDescription()).
    */
    void restoreInterfaceData (const juce::ValueTree& desktopData, bool rebuildNow = true);

    /** Removes the controls of the content and makes them again from its stored description
        (with the values it stores); nothing without content.
    */
    void rebuildInterfaceFromDescription();

    /** Every callback's current text (after the text processors), each followed by the separator. */
    juce::String mergeCallbacksToScript (const juce::String& separator = {}) const;

    /** Splits a merged script at the callback heads, from the last callback backwards, into
        the documents. A missing head ends the split with a failure that names it ("Invalid
        script"), which goes to the console from any thread; the documents stay as they were.
        A text of nothing but white space empties every document.
    */
    juce::Result parseSnippetsFromString (const juce::String& text);

    /** Switches to the embedded script of that name (a ".cjs" name is a compressed script);
        an empty name does nothing. Compiles when asked to.
    */
    void loadExternalScript (const juce::String& reference, bool compile);

    /** The embedded script's name, empty when the script is stored in the module tree. */
    const juce::String& getExternalFileReference() const noexcept   { return externalFileReference; }

    /** Whether the script engine keeps call stacks for its error texts (the "EnableCallstack"
        setting); the engine of every later compile takes it too.
    */
    void setCallStackEnabled (bool shouldBeEnabled);
    bool isCallStackEnabled() const noexcept                        { return callStackEnabled; }

    /** Whether the reference-cycle check is switched on for the script (off from the start):
        the next engine's root gets the setting (RootObject::setCyclicReferenceCheckEnabled()).
    */
    void setCyclicReferenceCheckEnabled (bool shouldBeEnabled) noexcept { cyclicCheckEnabled = shouldBeEnabled; }
    bool isCyclicReferenceCheckEnabled() const noexcept             { return cyclicCheckEnabled; }

    /** Cleans the numeric interface properties (ScriptingApi::Content::getNumericPropertyIds())
        of the tree and its children: each becomes a number through a float, zero, subnormal,
        infinite and NaN values 0.
    */
    static void sanitiseNumericProperties (juce::ValueTree tree);

    /** The script text of a compressed (".cjs") embedded script: JUCE's memory-block base-64
        form (byte count, ".", the bytes) of a zlib stream. Empty for a text that is not such a
        form; the byte count is checked against the text before anything is allocated.
    */
    static juce::String decodeCompressedScript (const juce::String& encoded);

    /** The "UIData" tree of the script's interface. */
    juce::ValueTree getInterfaceData() const                        { return interfaceData; }

    /** The files that the last compile included (set on the message thread by the end of the
        compile). An error message of the compile that begins with a file's name followed by
        " - " becomes that file's result; a message that begins with "Line" belongs to the
        callbacks and marks no file.
    */
    const juce::Array<WatchedFile>& getWatchedFiles() const noexcept { return watchedFiles; }

    /** Replaces the result of every watched file whose path is the file's path. */
    void setFileResult (const juce::String& path, const juce::Result& r);

    /** The "CodeFontSize" setting, at least 14. */
    int getCodeFontSize() const override;

    //==============================================================================
    /** The engine of the current script. */
    ApiProviderBase* getProviderBase() override;

    /** The script services of the main controller (null without one). */
    SharedScriptServices* getProviderService() override;

    //==============================================================================
    /** Sets a breakpoint (an editor does, for a line of a callback or an included file); its
        index becomes its place in the list, which is returned. Message thread.
    */
    int addBreakpoint (Breakpoint breakpoint);
    void removeAllBreakpoints();

    /** A copy of the breakpoints, with the mark of the one hit last. */
    juce::Array<Breakpoint> getBreakpoints() const;

    /** An editor that is told the index of every breakpoint hit (-1: none any more), on the
        thread that ran the script; held weakly.
    */
    void addBreakpointEditor (Breakpoint::Listener* editor);
    void removeBreakpointEditor (Breakpoint::Listener* editor);

    /** Marks the breakpoint of that index as hit and every other one as not, tells the live
        breakpoint editors and, for an index other than -1, repaints the holder's views on the
        message thread. Any thread.
    */
    virtual void onBreakpointHit (int index);
    void breakpointWasHit (int index) override                      { onBreakpointHit (index); }

    //==============================================================================
    /** Registers a popup window (held weakly). */
    void addPopupWindow (PopupWindow* window);
    int getNumPopupWindows() const noexcept                         { return popupWindows.size(); }

    /** Closes every popup window that still exists and empties the list (message thread). */
    void closeAllPopups();

    //==============================================================================
    /** Waits for the next compile: a location in the included file of that name. */
    void addPendingLocation (const juce::String& fileName, int line);

    /** The locations that the last compile anchored. */
    const juce::ReferenceCountedArray<Location>& getAnchoredLocations() const noexcept { return anchoredLocations; }

    /** Sends (file name as identifier, line) for every location that a compile anchors, and
        (empty identifier, -1) when a compile begins.
    */
    LambdaBroadcaster<juce::Identifier, int> locationBroadcaster;

    /** The changes that the engine's optimisation passes made, one "name: count" line per
        pass that changed something, then "Optimization Duration: " and the time in
        milliseconds; kept until a run of the passes changes something again.
    */
    const juce::String& getOptimisationReport() const noexcept      { return optimisationReport; }

    /** True between a restore while a module tree was built and the next good compile. */
    bool isRestoredContentPending() const noexcept                  { return restoredContentPending; }

    static constexpr const char* externalScriptMarker = "{EXTERNAL_SCRIPT}";

protected:
    /** Sets the root property "Content" of the engine to the module's content. */
    void registerContentObject();

    /** Sets the root properties "Libraries" (the DSP libraries) and "Buffer" (the buffer
        factory) of the engine.
    */
    void registerLibrariesAndBuffer();

    /** Appends the document of a callback (done by the constructors of the script modules). */
    void addCallback (const juce::Identifier& callbackId, const juce::String& parameterNames = {});

    /** Drops the engine and the content's script references (first step of a module's
        destructor). It withdraws the module from the script thread first.
    */
    void releaseEngineAndContent();

    /** The start of a module's destruction, which may run on another thread than its script:
        a script of the module that runs now ends at its next step ("Aborted"), then the module
        withdraws from its tasks (JavascriptThreadPool::TaskTarget): those that wait are
        dropped, one that runs on another thread is waited for, and none runs afterwards.
    */
    void withdrawFromScriptThread();

    MainController* getScriptController() const noexcept            { return scriptController; }

    /** Runs the callback at the index when its document has code, with its outcome in the last
        result; what it returned (undefined otherwise). For the callbacks that audio modules run
        on the audio thread: the interpreter may allocate while a script runs, and running the
        module's audio callbacks there is what such a module is for.
    */
    juce::var runCallbackWithCode (int index, const juce::var* arguments, int numArguments);

    /** Runs a callback that prepares the module (its "prepareToPlay") with the engine guard's
        script side. On a thread that is no audio thread it also holds the ScriptLock: a
        compile on the script thread replaces the engine under that lock, and the loading
        thread prepares modules (an added one, a loaded tree) while their compiles run there.
    */
    juce::var runPreparingCallback (int index, const juce::var* arguments, int numArguments);

    /** When the network holds errors (a network the audio path then skips), they become the
        last result, one text per error. Off the audio thread (after preparing the network).
    */
    void reportNetworkErrors (vantra::DspNetwork* network);

private:
    /** Lets go of what the old script kept and gives the job that compiles on the thread that
        runs it and hands the outcome to the message thread.
    */
    SafeFunctionCall::Function prepareCompileJob (const ResultFunction& onCompiled);

    /** The message-thread end of a compile: lists the included files, routes the error to
        its file, tells the compile listeners and the caller.
    */
    void completeCompilation (const SnippetResult& r, const juce::Array<WatchedFile>& includes,
                              const ResultFunction& onCompiled);

    /** The files the current engine included, with their parse results. */
    juce::Array<WatchedFile> collectIncludes() const;

    /** True when, besides, the script asked for its custom data to persist: a compile keeps
        it and the processor's stored state carries it ("CustomJSON").
    */
    bool keepsCustomData() const;

    /** The custom data as the custom data model stores it; invalid when the data cannot be
        asked for now.
    */
    juce::ValueTree exportCustomData() const;

    /** Reports a script failure on the console (any thread). */
    void reportError (const juce::String& message) const;

    /** Runs one callback text of a compile: a hit breakpoint is told to the listeners and
        fails with its text; the optimisation report follows the passes' changes.
    */
    juce::Result executeCallbackText (KobuJavascriptEngine& engine, const juce::String& text, const juce::Identifier& name);

    /** Anchors the pending locations in the documents of the watched files (message thread). */
    void anchorPendingLocations();

    void clearAnchoredLocations();

    MainController* scriptController;
    juce::OwnedArray<SnippetDocument> callbacks;
    std::unique_ptr<KobuJavascriptEngine> scriptEngine;
    std::atomic<int> numCompilations { 0 };
    std::atomic<bool> compiledOK { false };
    std::atomic<bool> abortRequested { false };    // read by the engine's time check
    bool restoredContentPending = false;
    juce::ValueTree pendingCustomData;     // handed to the script after its next good compile
    juce::Result lastResult = juce::Result::ok();
    juce::String externalFileReference;
    bool callStackEnabled = false;
    bool cyclicCheckEnabled = false;

    /** The processor's listener of the instance's call-stack setting. */
    struct CallStackSettingListener
    {
        explicit CallStackSettingListener (JavascriptProcessor& p) noexcept : owner (p) {}
        JavascriptProcessor& owner;
        JUCE_DECLARE_WEAK_REFERENCEABLE (CallStackSettingListener)
    };

    CallStackSettingListener callStackSettingListener { *this };
    juce::ValueTree interfaceData;
    std::vector<TextProcessor> textProcessors;
    juce::Array<WatchedFile> watchedFiles;

    juce::String optimisationReport;
    juce::Array<std::pair<juce::String, Location::Ptr>> pendingLocations;
    juce::ReferenceCountedArray<Location> anchoredLocations;

    juce::SpinLock breakpointLock;
    juce::Array<Breakpoint> breakpoints;
    juce::Array<juce::WeakReference<Breakpoint::Listener>> breakpointEditors;
    juce::Array<juce::WeakReference<PopupWindow>> popupWindows;

    JUCE_DECLARE_NON_COPYABLE (JavascriptProcessor)
};

} // namespace kobu
