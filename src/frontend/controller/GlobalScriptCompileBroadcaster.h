#pragma once

#include <juce_core/juce_core.h>
#include <juce_data_structures/juce_data_structures.h>

#include <utility>
#include <vector>

#include "frontend/controller/ExternalScriptFile.h"
#include "update/LambdaBroadcaster.h"

namespace kobu
{

class Processor;
class WebViewData;

/** Told on the message thread whenever a script processor of the instance has compiled.

    Interface panels and script views register with the main controller (a
    GlobalScriptCompileBroadcaster) in their constructors and remove themselves in their
    destructors. The broadcaster holds them by weak reference, so a listener that is destroyed
    without removing itself is simply dropped.
*/
class GlobalScriptCompileListener
{
public:
    virtual ~GlobalScriptCompileListener()                      { masterReference.clear(); }

    /** The script processor has just compiled. */
    virtual void scriptWasCompiled (Processor* scriptProcessor) = 0;

private:
    JUCE_DECLARE_WEAK_REFERENCEABLE (GlobalScriptCompileListener)
};

//==============================================================================
/** What all script processors of an instance share; a base of the main controller.

    - the compile listeners: two lists (the first one is told first) of the panels that want to
      know when a script processor has compiled;
    - the embedded scripts: the script files that the product ships inside the plug-in, looked up
      by the name under which scripts include them;
    - the external script files that the processors have included (one record per path);
    - the current script look-and-feel object (empty until a script sets one), which any
      thread may set and ask for;
    - a slot that keeps one reference-counted object until the reset hands it on;
    - the web-view data of the script web views, one per identifier, kept until the reset or
      the end of the main controller, so that views of one identifier share one page state
      and the state outlives the views.

    The lists have no lock of their own: listeners and files are added, removed and told on the
    message thread.
*/
class GlobalScriptCompileBroadcaster
{
public:
    GlobalScriptCompileBroadcaster();
    virtual ~GlobalScriptCompileBroadcaster();

    //==============================================================================
    /*  The script look-and-feel object is set and replaced on the thread that compiles the
        script that made it, while the interface asks for it on the message thread. The slot
        sits behind a spin lock that is only ever held to copy or swap the pointer; a
        reference that the slot gives up is released after the lock, on the thread that gave
        it up. The object's destructor takes the write side of the script pool's drawing lock,
        which a compile holds: a thread that must not wait for a compile (the message thread)
        never holds a counted reference of its own, so that it never is the one to release it.
    */

    /** Stores the script look-and-feel object (null to clear it), releasing the previous one
        on the calling thread. Any thread.
    */
    void setScriptLookAndFeelObject (juce::ReferenceCountedObject* newObject);

    /** Clears the slot when it still holds that object (a compile since may have set another
        one), releasing it on the calling thread. Any thread.
    */
    void clearScriptLookAndFeelObjectIf (const juce::ReferenceCountedObject* expected);

    /** A counted reference to the object, or null: for the threads that compile scripts (and
        for the message thread while no script can compile).
    */
    juce::ReferenceCountedObjectPtr<juce::ReferenceCountedObject> getScriptLookAndFeelObject() const;

    /** True while a script look-and-feel object is set. Any thread. */
    bool hasScriptLookAndFeelObject() const noexcept;

    /** The object without a reference, or null. Compare it, or use it only while holding the
        read side of the script pool's drawing lock: the object cannot finish its destructor
        before that is released.
    */
    juce::ReferenceCountedObject* getUncountedScriptLookAndFeelObject() const noexcept;

    //==============================================================================
    /** Registers a listener once in the chosen list (the first list is told first). */
    void addScriptCompileListener (GlobalScriptCompileListener* listener, bool addToFirstList = false);

    /** Removes every reference to the listener from both lists; with null, every reference
        whose listener is gone.
    */
    void removeScriptCompileListener (GlobalScriptCompileListener* listener);

    /** Tells every live listener, first list first, that the processor has compiled; dead
        references are dropped on the way. Nothing happens while compile messages are off.
    */
    void notifyCompileListeners (Processor* scriptProcessor);

    /** Switches the compile messages on or off (on at construction). */
    void setCompileMessagesEnabled (bool shouldBeEnabled) noexcept  { compileMessagesEnabled = shouldBeEnabled; }
    bool areCompileMessagesEnabled() const noexcept                  { return compileMessagesEnabled; }

    int getNumScriptCompileListeners() const noexcept               { return firstListeners.size() + listeners.size(); }

    //==============================================================================
    /** Replaces the embedded scripts: one child per file, with "FileName" (the path under which
        scripts include it) and "Content" (the text).
    */
    void setExternalScriptData (const juce::ValueTree& embeddedScripts)   { externalScripts = embeddedScripts; }
    juce::ValueTree getExternalScriptData() const                         { return externalScripts; }

    /** The text of the embedded script of that name, or an empty text. "{DEVICE}" in the name
        stands for "Desktop"; stored names compare with their backslashes turned into "/".
    */
    juce::String getEmbeddedScriptContent (const juce::String& fileName) const;

    /** The embedded markdown documents ("MarkdownDocs"), which the documentation reads;
        invalid until the start-up restore of the external files sets them.
    */
    void setEmbeddedMarkdownDocs (const juce::ValueTree& docs)           { markdownDocs = docs; }
    juce::ValueTree getEmbeddedMarkdownDocs() const                       { return markdownDocs; }

    //==============================================================================
    /** The record of a path, or null. */
    ExternalScriptFile::Ptr getExternalScriptFile (const juce::String& filePath) const;

    /** The record of a path; a new one (from the file on disk) is appended when none exists. */
    ExternalScriptFile::Ptr getOrCreateExternalScriptFile (const juce::File& file);

    /** Appends a record unless one of its path exists; returns the record that is listed. */
    ExternalScriptFile::Ptr addExternalScriptFile (ExternalScriptFile::Ptr newFile);

    /** Writes every file on disk back from its document (see ExternalScriptFile::writeBackToFile())
        and drops the records whose file no longer exists; embedded scripts stay as they are.
    */
    void writeBackExternalScriptFiles();

    int getNumExternalScriptFiles() const noexcept                  { return externalScriptFiles.size(); }
    ExternalScriptFile::Ptr getExternalScriptFile (int index) const { return externalScriptFiles[index]; }

    /** Releases every record (the reset does it). */
    void clearExternalScriptFiles()                                 { externalScriptFiles.clear(); }

    //==============================================================================
    /** The web-view data registered under the identifier. The first request of an identifier
        makes one (serving "/favicon.ico" as an empty "image", with a resource provider for the
        pooled images, see KobuWebResourceProvider) and registers it. Any thread (the list is
        guarded; the data objects themselves are used as their class says).
    */
    juce::ReferenceCountedObjectPtr<WebViewData> findOrAddWebViewData (const juce::Identifier& id);

    /** Releases every registered web-view data object (the reset does it). */
    void clearWebViewData();

    /** Replaces the registry by the web views of the embedded "WebViewResources" tree (the
        start-up restore of the external files): every data object is released first; then
        each child names one by its "ID" (made when missing), and a child that is itself of the
        type "WebViewResources" fills it with its resources (WebViewData::restoreResources()).
        A child without an "ID" names none. An invalid tree leaves the registry empty.
    */
    void restoreWebViewResources (const juce::ValueTree& storedWebViews);

    int getNumWebViewData() const                                   { const juce::ScopedLock sl (webViewLock); return (int) webViews.size(); }

    /** The folder that stored relative web-view folders resolve against (empty at first);
        each web-view data made afterwards gets it.
    */
    void setWebViewBaseFolder (const juce::String& folder)          { webViewBaseFolder = folder; }
    const juce::String& getWebViewBaseFolder() const noexcept       { return webViewBaseFolder; }

    //==============================================================================
    /** Keeps an object (one at a time) until takeDeferredRelease() hands it on. */
    void setDeferredRelease (juce::ReferenceCountedObject* object)  { deferredRelease = object; }

    /** Takes the object kept by setDeferredRelease(), leaving the slot empty. */
    juce::ReferenceCountedObjectPtr<juce::ReferenceCountedObject> takeDeferredRelease()         { return std::exchange (deferredRelease, nullptr); }

private:
    static void removeFrom (juce::Array<juce::WeakReference<GlobalScriptCompileListener>>& list,
                            GlobalScriptCompileListener* listener);

    static void notify (juce::Array<juce::WeakReference<GlobalScriptCompileListener>>& list, Processor* p);

    juce::ReferenceCountedObjectPtr<juce::ReferenceCountedObject> currentScriptLookAndFeel;
    mutable juce::SpinLock scriptLookAndFeelLock;
    bool compileMessagesEnabled = true;
    juce::ValueTree externalScripts, markdownDocs;
    juce::ReferenceCountedArray<ExternalScriptFile> externalScriptFiles;
    juce::Array<juce::WeakReference<GlobalScriptCompileListener>> firstListeners, listeners;
    juce::ReferenceCountedObjectPtr<juce::ReferenceCountedObject> deferredRelease;

    std::vector<std::pair<juce::Identifier, juce::ReferenceCountedObjectPtr<WebViewData>>> webViews;
    juce::CriticalSection webViewLock;
    juce::String webViewBaseFolder;

    JUCE_DECLARE_NON_COPYABLE (GlobalScriptCompileBroadcaster)
};

} // namespace kobu
