#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include "scripting/processors/ProcessorWithScriptingContent.h"

#include <atomic>
#include <functional>

namespace vantra { class DspNetwork; }

namespace kobu
{

class KobuJavascriptEngine;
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
*/
class JavascriptProcessor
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

    explicit JavascriptProcessor (MainController* mc);
    virtual ~JavascriptProcessor();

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
    void saveScript (juce::ValueTree& moduleTree) const;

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
        child (when there is a content), then the script (saveScript()).
    */
    void saveContentAndScript (juce::ValueTree& moduleTree) const;

    /** What a script audio module restores after its base's state: the script, then the
        content's control values from the tree's "Content" child.
    */
    void restoreScriptAndContent (const juce::ValueTree& moduleTree);

    /** Reads the networks, the script and the interface data back and compiles (see
        restoreScript() in the .cpp for the order). While the main controller builds a module tree it only keeps the
        stored control values: the tree's loader compiles every script afterwards.
    */
    void restoreScript (const juce::ValueTree& moduleTree);

    /** Installs the interface data of one device (a "ContentProperties" tree) into the
        content: its controls are removed and made again from the tree's "Component" nodes, so
        that the script's add calls of the next compile find them.
    */
    void restoreInterfaceData (const juce::ValueTree& desktopData);

    /** Every callback's current text (after the text processors), joined by the separator. */
    juce::String mergeCallbacksToScript (const juce::String& separator = {}) const;

    /** Splits a merged script at the callback heads, from the last callback backwards, into
        the documents. A missing head ends the split with a failure that names it ("Invalid
        script"), which goes to the console from any thread; the documents stay as they were.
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
    int getCodeFontSize() const;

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
        destructor).
    */
    void releaseEngineAndContent();

    MainController* getScriptController() const noexcept            { return scriptController; }

    /** Runs the callback at the index when its document has code, with its outcome in the last
        result; what it returned (undefined otherwise). For the callbacks that audio modules run
        on the audio thread: the interpreter may allocate while a script runs, and running the
        module's audio callbacks there is what such a module is for.
    */
    juce::var runCallbackWithCode (int index, const juce::var* arguments, int numArguments);

    /** When the network holds errors (a network the audio path then skips), they become the
        last result, one text per error. Off the audio thread (after preparing the network).
    */
    void reportNetworkErrors (vantra::DspNetwork* network);

private:
    /** The message-thread end of a compile: lists the included files, routes the error to
        its file, tells the compile listeners and the caller.
    */
    void completeCompilation (const SnippetResult& r, const juce::Array<WatchedFile>& includes,
                              const ResultFunction& onCompiled);

    /** The files the current engine included, with their parse results. */
    juce::Array<WatchedFile> collectIncludes() const;

    /** True for the front interface while the presets hold the script's own data instead of
        the control values: the compile then neither keeps nor restores those values.
    */
    bool usesCustomDataModel() const;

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

    MainController* scriptController;
    juce::OwnedArray<SnippetDocument> callbacks;
    std::unique_ptr<KobuJavascriptEngine> scriptEngine;
    std::atomic<int> numCompilations { 0 };
    std::atomic<bool> compiledOK { false };
    bool restoredContentPending = false;
    juce::ValueTree pendingCustomData;     // handed to the script after its next good compile
    juce::Result lastResult = juce::Result::ok();
    juce::String externalFileReference;
    bool callStackEnabled = false;
    juce::ValueTree interfaceData;
    std::vector<TextProcessor> textProcessors;
    juce::Array<WatchedFile> watchedFiles;

    JUCE_DECLARE_NON_COPYABLE (JavascriptProcessor)
};

} // namespace kobu
