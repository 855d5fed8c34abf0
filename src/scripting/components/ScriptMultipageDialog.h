#pragma once

#include "update/LambdaBroadcaster.h"
#include "scripting/api/WeakCallbackHolder.h"
#include "scripting/components/ScriptComponent.h"

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

namespace kobu::ScriptingApi
{

//==============================================================================
/**
    A multi-page dialog (a wizard of pages with input elements and background actions) on a
    script interface ("ScriptMultipageDialog", made by Content.addMultipageDialog).

    The script describes the dialog as a tree of element objects: pages (addPage(),
    addModalPage()) and elements inside them (add(), each a JSON object with a "Type" of the
    dialog's factory), binds script functions to elements and then shows the dialog. The
    component keeps the tree and the bound functions, and owns the dialog state (values,
    assets, the "Tasks" job thread), made on first use, which the dialogs that show the
    component share. The dialog can be written as a monolith whether or not it is shown.

    @code
    const var d = Content.addMultipageDialog ("Setup", 0, 0);
    const var page = d.addPage();
    d.add (page, d.types.TextInput, { "ID": "name", "Text": "Name", "Callback": onName });
    d.show (true);
    @endcode

    Script threads never touch the widgets: show, refresh and close travel as messages to the
    backdrops that show the component (one per open interface) on the message thread, and the
    calls that act on an open dialog (navigate(), setElementProperty(), showModalPage() ...)
    are posted to the dialog hosts, held weakly.

    A function bound for queued calls (and any bound function called from the "Tasks" thread)
    runs on the script thread; one bound for synchronous calls runs at once on the message
    thread.
*/
class Content::ScriptMultipageDialog : public Content::ScriptComponent
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<ScriptMultipageDialog>;

    class Backdrop;

    enum Properties
    {
        Font = ScriptComponent::numProperties,
        FontSize,
        EnableConsoleOutput,
        DialogWidth,
        DialogHeight,
        UseViewport,
        StyleSheet,
        ConfirmClose,
        numDialogProperties
    };

    /** What the component asks of its backdrops. */
    enum class BackdropMessage
    {
        close = 0,      ///< delete the dialog
        show,           ///< build the dialog anew and show it
        refresh         ///< repaint and rebuild the current page
    };

    /** How a bound function is called (see bindCallback()). */
    enum DispatchMode
    {
        synchronous = 2,
        queued = 3,
        synchronousHighPriority = 4
    };

    /** One function bound to an element id. */
    struct CallbackEntry
    {
        juce::String id;
        std::shared_ptr<WeakCallbackHolder> callback;
        int mode = queued;

        /** Calls the function: queued for the script thread in the queued mode or off the
            message thread (the "Tasks" thread), at once otherwise.
        */
        void call (const juce::var* arguments, int numArguments) const;
    };

    /** The dialog state as the component uses it: the dialog engine's multi-page state (its
        values, page index, assets and "Tasks" job thread). The component makes it on first use
        (create()), and the dialogs that show the component show that state.
    */
    class StateLink : public juce::ReferenceCountedObject
    {
    public:
        using Ptr = juce::ReferenceCountedObjectPtr<StateLink>;

        ~StateLink() override = default;

        /** A new state with an empty values object (made where the dialog engine is known). */
        static Ptr create();

        /** Stops the jobs and empties the values; the shutdown follows on the message thread. */
        virtual void reset() = 0;

        /** Stops the jobs, fires "onFinish" and tells the dialogs (message thread). */
        virtual void shutDown() = 0;

        virtual juce::var getValues() const = 0;
        virtual void setValues (const juce::var& newValues) = 0;
        virtual void setValue (const juce::Identifier& id, const juce::var& newValue) = 0;
        virtual void setCurrentPageIndex (int newIndex) = 0;

        /** True while a dialog shows the state. */
        virtual bool isShown() const = 0;

        /** Writes the dialog as a monolith with the state's assets: the description of the
            first dialog that shows the state, else the given one. Shown dialogs are read on the
            message thread.
        */
        virtual juce::Result writeMonolith (juce::OutputStream& out, const juce::var& description) = 0;

        /** The same into a file, replaced only when the whole monolith was written. */
        virtual juce::Result writeMonolith (const juce::File& target, const juce::var& description) = 0;
    };

    /** The interface side of an open dialog (a backdrop): what posted calls ask of it. The
        host registers itself with addDialogHost(); every call comes on the message thread.
    */
    class DialogHost
    {
    public:
        virtual ~DialogHost() = default;

        /** Shows the page; with submit, the page before it is checked and left forward. */
        virtual void navigateTo (int pageIndex, bool submit) = 0;

        /** The element's property changed: refresh as much of the dialog as it needs. */
        virtual void elementPropertyChanged (const juce::var& element, const juce::Identifier& property) = 0;

        /** The element's value changed in the state: the element shows it again. */
        virtual void elementValueChanged (const juce::var& element) = 0;

        /** Shows the page as a modal popup over the dialog, with the state value as its data;
            when it is finished, the finish function of showModalPage() gets (index, value).
        */
        virtual void showModalPage (int index, const juce::var& page, const juce::var& stateValue) = 0;

    private:
        JUCE_DECLARE_WEAK_REFERENCEABLE (DialogHost)
    };


    ScriptMultipageDialog (ProcessorWithScriptingContent* processor, const juce::Identifier& name, int x, int y);
    ~ScriptMultipageDialog() override;

    static juce::Identifier getStaticObjectName()           { static const juce::Identifier name ("ScriptMultipageDialog"); return name; }
    juce::Identifier getObjectName() const override         { return getStaticObjectName(); }

    //==============================================================================
    void resetDialog();
    int addPage();
    int addModalPage();

    /** Adds an element below the element at the parent index; -1 for an invalid parent or
        properties that are no object. A function under "Callback" is bound under its name
        and replaced by its "Code" text.
    */
    int add (int parentIndex, const juce::String& type, const juce::var& properties);

    /** Binds a function to the id (911 or true: synchronous, 913 synchronous with high
        priority, anything else queued) and returns its "Code" text "{BIND::id}".
    */
    juce::String bindCallback (const juce::String& id, const juce::var& function, const juce::var& notification);

    void show (bool clearState);
    void showModalPage (int elementIndex, const juce::var& stateValue, const juce::var& finishFunction);
    bool navigate (int pageIndex, bool submit);
    void cancel()                                           { sendClose(); }
    void setElementProperty (int elementIndex, const juce::String& propertyName, const juce::var& value);
    void setElementValue (int elementIndex, const juce::var& value);

    /** A property of the element object (as the script set it), or void for an invalid index. */
    juce::var getElementProperty (int elementIndex, const juce::String& propertyName) const;
    juce::var getState();
    void loadFromDataFile (const juce::var& file);

    /** Writes the dialog as a monolith: into the file of a script file object (replacing it
        only when the whole monolith was written) or, for anything else, into the Base64 text
        of its bytes ("size.data"). The description is that of the dialog that shows the
        state, or, when none does, the one that the component gives a dialog. A failure is a
        script error.
    */
    juce::var exportAsMonolith (const juce::var& target);

    //==============================================================================
    /** The dialog state (see StateLink), made on first use; it lives as long as the component
        (and the dialogs that show it).
    */
    StateLink::Ptr getOrCreateStateLink();

    /** The description of the dialog as the component defines it: the pages it collected (or
        the data file's description) with the component's layout, style and properties. Void
        when the data file can't be read; the error says why.
    */
    juce::var createDialogDescription (juce::String& error) const;

    /** A colour property as the dialog's style reads it: "0xAARRGGBB". */
    static juce::String getColourText (const juce::var& colour);

    /** The page that a dialog shows first (navigate() sets it). */
    int getCurrentPageIndex() const noexcept                { return currentPageIndex.load(); }

    void sendClose()                                        { sendBackdropMessage (BackdropMessage::close); }
    void sendBackdropMessage (BackdropMessage message);

    /** The message sent last (close before any). */
    BackdropMessage getLastMessage() const                  { return std::get<0> (messageBroadcaster.getLastValue()); }

    LambdaBroadcaster<BackdropMessage>& getMessageBroadcaster() noexcept { return messageBroadcaster; }

    /** Calls the finish function of the last showModalPage() with (index, value), queued. */
    void callModalFinish (int elementIndex, const juce::var& value) const;

    void addDialogHost (DialogHost& host);
    void removeDialogHost (DialogHost& host);

    //==============================================================================
    /** Copies of the lists, taken under the component's lock (the backdrop reads them). */
    juce::Array<juce::var> getPages() const;
    juce::Array<juce::var> getModalPages() const;
    juce::Array<juce::var> getElements() const;
    std::vector<CallbackEntry> getBoundCallbacks() const;
    juce::String getDataFilePath() const;

    /** The element types of the dialog's factory, in its order (the "types" constant). */
    static const juce::StringArray& getElementTypeNames();

    //==============================================================================
    void setScriptObjectPropertyWithChangeMessage (const juce::Identifier& id, juce::var newValue,
                                                   juce::NotificationType notify = juce::sendNotification) override;

    juce::StringArray getOptionsForProperty (const juce::Identifier& id) const override;
    juce::var getValue() const override                     { return {}; }
    void setValue (juce::var) override                      {}
    void sendRepaintMessage() override;
    void preRecompileCallback() override;

    /** The properties whose change rebuilds a shown dialog. */
    static bool rebuildsShownDialog (const juce::Identifier& id);

protected:
    void deactivateDefaultProperties() override;

private:
    void onBackdropMessage (BackdropMessage message);
    bool isValidIndex (int index) const noexcept            { return (unsigned int) index < (unsigned int) elements.size(); }
    void forEachHost (const std::function<void (DialogHost&)>& f);

    juce::String dataFile;
    std::unique_ptr<CallbackEntry> modalFinish;
    std::vector<CallbackEntry> boundCallbacks;
    juce::Array<juce::var> modalPages, pages, elements;
    LambdaBroadcaster<BackdropMessage> messageBroadcaster;
    std::atomic<int> currentPageIndex { 0 };
    StateLink::Ptr stateLink;

    mutable juce::CriticalSection dataLock;
    juce::Array<juce::WeakReference<DialogHost>> hosts;
    bool settingVisibilityFromMessage = false;

    JUCE_DECLARE_WEAK_REFERENCEABLE (ScriptMultipageDialog)
    JUCE_DECLARE_NON_COPYABLE (ScriptMultipageDialog)
};

} // namespace kobu::ScriptingApi
