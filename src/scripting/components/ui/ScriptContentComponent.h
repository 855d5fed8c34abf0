#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "core/modules/Processor.h"
#include "frontend/controller/GlobalScriptCompileBroadcaster.h"
#include "scripting/components/ScreenshotListener.h"
#include "scripting/components/ScriptingApiContent.h"
#include "scripting/components/ui/ScriptCreatedComponentWrapper.h"
#include "scripting/components/ui/ScriptValuePopup.h"
#include "ui/laf/GlobalKobuLookAndFeel.h"
#include "update/SafeChangeBroadcaster.h"

#include <atomic>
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

    The interface panel of the plug-in's editor makes one for the interface script processor.
    Message thread, except prepareForScreenshot() (any thread).
*/
class ScriptContentComponent : public juce::Component,
                               public SafeChangeListener,
                               public GlobalScriptCompileListener,
                               public ScriptingApi::Content::RebuildListener,
                               public Processor::DeleteListener,
                               public ScreenshotListener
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
    void updateParentComponent (ScriptCreatedComponentWrapper* wrapper);

    //==============================================================================
    /** The script processor, or null when it is gone. */
    Processor* getScriptProcessor() const noexcept;

    /** The content shown, or null. */
    Content* getContent() const noexcept                            { return content.get(); }

    /** The look of the value popups of the current build (null before the first build). */
    ScriptCreatedComponentWrapper::ValuePopup::Properties* getValuePopupProperties() const noexcept { return popupProperties.get(); }

    int getNumWrappers() const noexcept                             { return wrappers.size(); }
    ScriptCreatedComponentWrapper* getWrapper (int index) const     { return wrappers[index]; }

    /** The widget of the component of that name, or null. */
    juce::Component* getWidgetFor (const juce::Identifier& componentName) const;

    /** How many builds of the interface have run (setNewContent() with a content). */
    int getNumBuilds() const noexcept                               { return numBuilds; }

    bool isRebuildingMessageShown() const noexcept                  { return showRebuildingMessage; }

    //==============================================================================
    void paint (juce::Graphics& g) override;
    void paintOverChildren (juce::Graphics& g) override;
    void resized() override;
    bool keyPressed (const juce::KeyPress& key) override;
    std::unique_ptr<juce::ComponentTraverser> createKeyboardFocusTraverser() override;

    //==============================================================================
    void onContentRebuilt() override;

    /** True while a rebuild is pending: the widgets go at once and the veil shows. */
    void contentRebuildStateChanged (bool isRebuilding);

    void scriptWasCompiled (Processor* scriptProcessor) override;
    void changeListenerCallback (SafeChangeBroadcaster* source) override;

    void processorDeleted (Processor* deletedProcessor) override;
    void childListChanged (bool) override                           {}

    //==============================================================================
    /** Repaints before a screenshot. Any thread: off the message thread it tries the message
        manager's lock in short steps and gives up after screenshotLockTimeoutMs (the message
        thread may be waiting for the script lock that the caller holds); true when it
        repainted.
    */
    bool prepareForScreenshot();

    /** The time prepareForScreenshot() tries the message manager's lock. */
    static constexpr int screenshotLockTimeoutMs = 2000;

    void beginScreenshot() override                                 { prepareForScreenshot(); }

    /** Renders the area into a PNG file (posted to the message thread). */
    void writeScreenshot (const juce::File& target, juce::Rectangle<float> area) override;

    /** The same, at once (message thread); false when the file could not be written. */
    bool writeScreenshotNow (const juce::File& target, juce::Rectangle<float> area);

    void onVisualGuidesChanged() override;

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

    void stopListeningToComponents();

    static std::atomic<bool> screenshotInProgress;

    // The framework's look of the widgets (knobs, buttons, combo boxes), for every widget of
    // the interface that has no look of its own. Declared first: it outlives the widgets.
    GlobalKobuLookAndFeel widgetLookAndFeel;
    ContentRebuildNotifier rebuildNotifier { *this };
    bool showRebuildingMessage = false;
    juce::WeakReference<Content> content;
    ProcessorWithScriptingContent* scriptingProcessor = nullptr;
    juce::WeakReference<Processor> ownerProcessor;
    std::shared_ptr<juce::CriticalSection> propertyLock;
    juce::OwnedArray<ScriptCreatedComponentWrapper> wrappers;
    juce::ReferenceCountedArray<ScriptComponent> listenedComponents;
    ScriptCreatedComponentWrapper::ValuePopup::Properties::Ptr popupProperties;
    int numBuilds = 0;

    JUCE_DECLARE_NON_COPYABLE (ScriptContentComponent)
};

} // namespace kobu
