#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "core/modules/Processor.h"
#include "frontend/controller/GlobalScriptCompileBroadcaster.h"
#include "scripting/components/ScreenshotListener.h"
#include "scripting/components/ScriptingApiContent.h"
#include "scripting/components/ui/ScriptCreatedComponentWrapper.h"
#include "scripting/components/ui/ScriptModalOverlay.h"
#include "scripting/components/ui/ScriptTextInputPopup.h"
#include "scripting/components/ui/ScriptValuePopup.h"
#include "ui/css/CSSRootComponent.h"
#include "ui/laf/GlobalKobuLookAndFeel.h"
#include "ui/tiles/ScriptInterfaceMarker.h"
#include "update/SafeChangeBroadcaster.h"
#include "update/ui/DummyProfiledComponent.h"

#include <atomic>
#include <functional>
#include <memory>

namespace kobu
{

class ProcessorWithScriptingContent;

//==============================================================================
/**
    The on-screen face of a script processor's interface: the component that shows the
    widgets of the processor's content.

    For every script component, in the content's order, it makes one wrapper (through the
    wrapper registry, ScriptCreatedComponentWrapper::create()), places the wrapper's widget
    in the widget of the component's parent component (or in itself) and numbers the widgets
    of plug-in parameters ("AAXPluginParameterIndex" 0, 1, ... in list order). Wrapper i
    belongs to component i. It rebuilds everything when the script is compiled again or the
    content announces a rebuild (always on the message thread, one rebuild for any number of
    requests), and gives a wrapper the component's value when the component sends its change
    message. Key presses that the script registered with Content.setKeyPressCallback() go to
    the script.

    It paints the interface background (0xFF252525); while a rebuild is announced and not yet
    done it veils the interface with "Rebuilding...". Its name is "Content".

    A change of the "other" kind that the processor announces brings every widget in line
    with its component again (refreshAllWrappers()). A text input that the script asks for
    (Content.showModalTextInput()) opens in the widget its request names, or in this
    component; a popup panel shows over a darkened interface (getPopupOverlay()).

    It is the drag-and-drop container and target of the internal drags that script panels
    start (ScriptPanel.startInternalDrag()): one drag at a time (ComponentDragInfo), whose
    image the script paints, whose targets are the widgets under the mouse and whose end the
    script hears through the drag's callback.

    It is the CSS root of its widgets: their style sheets find the instance's fonts and pool
    images through a ControlledDataProvider, and every rebuild drops the cached styles.

    The interface panel of the plug-in's editor makes one for the interface script processor.
    Message thread, except prepareForScreenshot() and repaintForScreenshot() (any thread).
*/
class ScriptContentComponent : public juce::Component,
                               public SafeChangeListener,
                               public GlobalScriptCompileListener,
                               public ScriptingApi::Content::RebuildListener,
                               public Processor::DeleteListener,
                               public ScreenshotListener,
                               public juce::DragAndDropContainer,
                               public juce::DragAndDropTarget,
                               public dummy::DummyProfiledComponent,
                               public simple_css::CSSRootComponent,
                               public ScriptInterfaceMarker,
                               public ScriptCreatedComponentWrapper::Holder
{
public:
    using Content = ScriptingApi::Content;
    using ScriptComponent = ScriptingApi::Content::ScriptComponent;

    /** Builds the interface of the script processor (held by weak reference). */
    explicit ScriptContentComponent (Processor* scriptProcessor);
    ~ScriptContentComponent() override;

    //==============================================================================
    /** Replaces every wrapper by new ones for the content (null: removes them all). */
    void setNewContent (Content* newContent);

    /** Deletes the wrappers, last first. */
    void removeAllWrappers();

    /** Brings every widget in line with its component: visibility, enablement, bounds,
        parent and value.
    */
    void refreshAllWrappers();

    /** Moves the widget of the wrapper into the widget that its "parentComponent" names
        (or back into this component for an empty name), at the property bounds.
    */
    void updateParentComponent (ScriptCreatedComponentWrapper* wrapper) override;

    //==============================================================================
    /** The script processor, or null when it is gone. */
    Processor* getScriptProcessor() const noexcept override;

    /** The content shown, or null. */
    Content* getContent() const noexcept override                   { return content.get(); }

    /** The look of the value popups of the current build (null before the first build). */
    ScriptValuePopupProperties* getValuePopupProperties() const noexcept override { return popupProperties.get(); }

    int getNumWrappers() const noexcept                             { return wrappers.size(); }
    ScriptCreatedComponentWrapper* getWrapper (int index) const     { return wrappers[index]; }

    /** The widget of the component of that name, or null. */
    juce::Component* getWidgetFor (const juce::Identifier& componentName) const;

    /** The lock of the content's property trees (null before the first build). */
    std::shared_ptr<juce::CriticalSection> getSharedPropertyLock() const noexcept override { return propertyLock; }

    /** How many builds of the interface have run (setNewContent() with a content). */
    int getNumBuilds() const noexcept                               { return numBuilds; }

    bool isRebuildingMessageShown() const noexcept                  { return showRebuildingMessage; }

    /** The text input that the content asked for last (null when none). */
    Content::TextInputDataBase* getActiveTextInput() const noexcept { return activeTextInput.get(); }

    /** The editor of the open text input, or null. */
    ScriptTextInputPopup* getTextInputEditor() const noexcept       { return textInputEditor.get(); }

    //==============================================================================
    /** The veil behind a modal popup panel (see ScriptModalOverlay). */
    using ModalOverlay = ScriptModalOverlay;

    ModalOverlay& getPopupOverlay() noexcept override               { return popupOverlay; }

    /** The wrappers' widgets and value popups lie in this component, which is their CSS root. */
    juce::Component& getWidgetContainer() noexcept override         { return *this; }
    simple_css::CSSRootComponent& getStyleSheetRoot() noexcept override { return *this; }

    //==============================================================================
    void paint (juce::Graphics& g) override;
    void paintOverChildren (juce::Graphics& g) override;
    void resized() override;
    bool keyPressed (const juce::KeyPress& key) override;
    std::unique_ptr<juce::ComponentTraverser> createKeyboardFocusTraverser() override;

    //==============================================================================
    void onContentRebuilt() override;

    /** True while a rebuild is pending: the widgets go at once and the veil shows. */
    void contentRebuildStateChanged (bool isRebuilding) override;

    void scriptWasCompiled (Processor* scriptProcessor) override;
    void changeListenerCallback (SafeChangeBroadcaster* source) override;

    void processorDeleted (Processor* deletedProcessor) override;
    void rebuildRequested (bool) override                           {}

    //==============================================================================
    /** Repaints before a screenshot. Any thread: off the message thread it tries the message
        manager's lock in short steps and gives up after screenshotLockTimeoutMs (the message
        thread may be waiting for the script lock that the caller holds); true when it
        repainted.
    */
    bool repaintForScreenshot();

    /** The time repaintForScreenshot() tries the message manager's lock. */
    static constexpr int screenshotLockTimeoutMs = 2000;

    void prepareForScreenshot() override                            { repaintForScreenshot(); }

    /** Renders the area into a PNG file (posted to the message thread). */
    void makeScreenshot (const juce::File& target, juce::Rectangle<float> area) override;

    /** The same, at once (message thread); false when the file could not be written. */
    bool makeScreenshotNow (const juce::File& target, juce::Rectangle<float> area);

    void visualGuidesChanged() override;

    //==============================================================================
    class ComponentDragInfo;

    /** Start (any thread): a drag of the source with the description, unless one runs;
        Repaint: the drag image is painted again; Query: the component under the drag (its
        name into the data). Any other action: false.
    */
    bool onDragAction (int action, ScriptComponent* source, juce::var& data) override;

    /** While the drag runs: whether the component under the mouse accepts it (the
        description's "isValid" function, asked once per new target under the script lock;
        without one every component does, empty space never).
    */
    bool isInterestedInDragSource (const SourceDetails& details) override;

    /** Makes the component at the position (in this component) the drag's target, asks
        "isValid" when the target changed and answers whether the target takes the drop.
        Message thread.
    */
    bool updateDropTarget (ComponentDragInfo& drag, juce::Point<int> position);

    /** A drop on the interface ends the drag. */
    void itemDropped (const SourceDetails& details) override;

    /** Any end of the drag ends the drag info (a modulation drag repaints its sliders). */
    void dragOperationEnded (const SourceDetails& details) override;

    /** The drag of the interface (running, or ended and not yet replaced), or null. */
    ComponentDragInfo* getCurrentDrag() const;

    /** The instance's fonts and pool images for the style sheets. */
    std::unique_ptr<simple_css::StyleSheet::Collection::DataProvider> createDataProvider() override;

    /** True while a screenshot renders (any content component of the process). */
    static bool isScreenshotInProgress() noexcept                   { return screenshotInProgress.load(); }

private:
    class ContentRebuildNotifier : public juce::AsyncUpdater
    {
    public:
        explicit ContentRebuildNotifier (ScriptContentComponent& o) : owner (o) {}
        ~ContentRebuildNotifier() override                          { cancelPendingUpdate(); }

        void notifyRebuild (Content* newContent);
        void handleAsyncUpdate() override;

    private:
        ScriptContentComponent& owner;
        juce::WeakReference<Content> contentToShow;
    };

    /** Brings the widgets in line when the processor announces a change of the "other" kind. */
    class Updater : public Processor::OtherListener
    {
    public:
        Updater (ScriptContentComponent& o, Processor& p) : OtherListener (p, 0), owner (o) {}
        ~Updater() override                                         { removeOtherListener(); }

        void onOtherChange (Processor*) override                    { owner.refreshAllWrappers(); }

    private:
        ScriptContentComponent& owner;
    };

    /** The weakly held owner of the content component's text-input listener. */
    struct TextInputTarget
    {
        explicit TextInputTarget (ScriptContentComponent& o) : owner (o) {}
        ~TextInputTarget()                                          { masterReference.clear(); }

        ScriptContentComponent& owner;
        JUCE_DECLARE_WEAK_REFERENCEABLE (TextInputTarget)
    };

    /** The global font of the main controller, for the widgets' look-and-feels. */
    void applyGlobalFont (const juce::Font& f);

    void stopListeningToComponents();
    void listenToTextInputs (Content& c);
    void showTextInput (Content::TextInputDataBase::Ptr input);
    void closeTextInputEditor();

    static std::atomic<bool> screenshotInProgress;

    // The framework's look of the widgets (knobs, buttons, combo boxes), for every widget of
    // the interface that has no look of its own. Declared first: it outlives the widgets.
    GlobalKobuLookAndFeel widgetLookAndFeel;

    // Instead of it, while the main controller holds a global script look-and-feel object
    // when the content component is made: the look that draws through its paint functions.
    std::unique_ptr<juce::LookAndFeel> scriptedWidgetLookAndFeel;
    Content::TextInputDataBase::Ptr activeTextInput;
    std::unique_ptr<ScriptTextInputPopup> textInputEditor;
    TextInputTarget textInputTarget { *this };
    std::unique_ptr<Updater> processorUpdater;
    ModalOverlay popupOverlay;
    ContentRebuildNotifier rebuildNotifier { *this };
    bool showRebuildingMessage = false;
    bool processorGoing = false;
    juce::WeakReference<Content> content;
    ProcessorWithScriptingContent* scriptingProcessor = nullptr;
    juce::WeakReference<Processor> ownerProcessor;
    std::shared_ptr<juce::CriticalSection> propertyLock;
    juce::OwnedArray<ScriptCreatedComponentWrapper> wrappers;
    juce::ReferenceCountedArray<ScriptComponent> listenedComponents;
    ScriptValuePopupProperties::Ptr popupProperties;
    int numBuilds = 0;

    // Created on the thread of the script's request, deleted on the message thread only.
    juce::CriticalSection dragLock;
    std::unique_ptr<ComponentDragInfo> currentDrag;

    /** Paints the image of a new drag, or starts a drag that has nothing to paint it with an
        empty image (on the message thread). */
    void startDragInfo (ComponentDragInfo& d);

    /** Deletes a drag info on the message thread. */
    static void disposeDragInfo (std::unique_ptr<ComponentDragInfo> d);

    JUCE_DECLARE_NON_COPYABLE (ScriptContentComponent)
};

} // namespace kobu
