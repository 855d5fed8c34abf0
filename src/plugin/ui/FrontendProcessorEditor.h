#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "frontend/ui/CustomFontLookAndFeel.h"
#include "core/settings/GlobalSettingManager.h"
#include "frontend/controller/MainController.h"
#include "scripting/components/ui/ContentDesktopQueries.h"
#include "ui/tiles/FloatingTile.h"
#include "ui/widgets/ModalBaseWindow.h"
#include "ui/widgets/QuasiModalDialogHandler.h"
#include "ui/widgets/ThreadWithQuasiModalProgressWindow.h"
#include "ui/widgets/TopLevelWindowWithOptionalOpenGL.h"

#include <memory>

namespace kobu
{

class FrontendProcessor;
class DebugLoggerComponent;
class DeactiveOverlay;
class ScriptErrorOverlay;

/** The component that holds every part of the editor. It carries the scale of the editor
    as its transform, so that its children are laid out in interface units.
*/
class FrontendEditorHolder : public juce::Component
{
public:
    FrontendEditorHolder() = default;
    ~FrontendEditorHolder() override = default;

    JUCE_DECLARE_NON_COPYABLE (FrontendEditorHolder)
};

//==============================================================================
/** The editor window that the host opens for the plug-in.

    It shows the product's interface in a root floating tile whose content is the interface
    panel, with the overlay that tells why the interface script failed (ScriptErrorOverlay),
    the overlay that blocks it while a problem needs the user (DeactiveOverlay) and the
    progress overlay of background tasks over it and the debug logger's strip at the bottom. Everything sits in a holder that is scaled by the user's scale factor, so
    the editor is the interface size times the scale. The editor follows the interface size
    of the interface script, keeps the processor's count of open editors (which suspends the
    interface timers while none is open), checks at opening that the samples are in place
    and answers the host's queries about which component controls a parameter.

    While it exists, its look-and-feel is the desktop's default one: fonts that name a
    registered custom font find it. It shows the framework's message boxes and questions
    (PresetHandler) quasi-modally over its interface, on a dark backdrop, while it is the
    editor that installed its dialog handler last.
*/
class FrontendProcessorEditor : public juce::AudioProcessorEditor,
                                public juce::Timer,
                                public ModalBaseWindow,
                                public ComponentWithBackendConnection,
                                public GlobalSettingManager::ScaleFactorListener,
                                public TopLevelWindowWithOptionalOpenGL,
                                public MainController::LockFreeDispatcher::PresetLoadListener,
                                public EditorRootLink::Owner
{
public:
    explicit FrontendProcessorEditor (FrontendProcessor& processor);
    ~FrontendProcessorEditor() override;

    //==============================================================================
    /** Fills the editor with opaque black. */
    void paint (juce::Graphics& g) override;

    /** Lays the parts out in interface units; the holder's transform scales them. */
    void resized() override;

    /** Marks the component that controls the host parameter: its "AAXPluginParameterColour"
        becomes the colour's ARGB value when highlighted, 0 otherwise.
    */
    void setControlHighlight (ParameterControlHighlightInfo info) override;

    /** The host parameter that the component controls ("AAXPluginParameterIndex", limited to
        the processor's parameter count), or -1.
    */
    int getControlParameterIndex (juce::Component& component) override;

    FloatingTile* getInterfaceTile() override                       { return rootTile.get(); }

    /** The root tile, which the main controller keeps while the editor is open. */
    juce::Component* getEditorRootComponent() override              { return rootTile.get(); }

    /** Dialogs are shown in the holder, in interface units at the editor's scale. */
    juce::Component* getModalParent() override                      { return holder.get(); }

    /** The processor's controller: dialogs shown on this editor take this instance's look. */
    MainController* getWindowMainController() const override;

    void timerCallback() override                                   {}

    /** Follows the interface size again after a preset load (full-instrument products only). */
    void newKobuPresetLoaded() override;

    /** The user changed the global scale factor. */
    void scaleFactorChanged (float newScaleFactor) override;

    /** Scales the editor: a scale of 0.2 or less is ignored, and so is the current one unless
        forced.
    */
    void setScale (bool force, float newScale);

    float getScale() const noexcept                                 { return scale; }
    int getInterfaceWidth() const noexcept                          { return interfaceWidth; }
    int getInterfaceHeight() const noexcept                         { return interfaceHeight; }

    FrontendEditorHolder* getHolder() const noexcept                { return holder.get(); }
    DebugLoggerComponent* getLoggerStrip() const noexcept           { return loggerStrip.get(); }
    DeactiveOverlay* getDeactiveOverlay() const noexcept            { return deactiveOverlay.get(); }
    ScriptErrorOverlay* getScriptErrorOverlay() const noexcept      { return scriptErrorOverlay.get(); }
    ThreadWithQuasiModalProgressWindow::Overlay* getProgressOverlay() const noexcept { return progressOverlay.get(); }
    ThreadWithQuasiModalProgressWindow::Holder& getProgressWindows() noexcept       { return progressWindows; }
    QuasiModalDialogHandler& getDialogHandler() noexcept            { return dialogHandler; }

    /** The difference between the main display's user area and the editor's height at or
        below which the editor opens at 0.85.
    */
    static constexpr int smallScreenMargin = 39;

    /** Height of the logger strip in interface units. */
    static constexpr int loggerStripHeight = 90;

private:
    /** Listens to the interface size broadcaster of the interface script's content (the
        processor's stand-in without an interface script); called at once with the current
        size.
    */
    void followInterfaceSize();

    /** The content of the interface script (the first script MIDI processor), or null. */
    ScriptingApi::Content* getInterfaceContent() const;

    /** The interface size that the editor opens at. */
    juce::Point<int> getCurrentInterfaceSize() const;

    void checkSamples();

    /** Makes the interface's parts and registers the editor with the processor. */
    void buildInterface();

    /** Hands back what buildInterface() took, as far as it got. */
    void tearDown();

    FrontendProcessor& frontendProcessor;
    CustomFontLookAndFeel lookAndFeel;

    std::unique_ptr<FrontendEditorHolder> holder;
    std::unique_ptr<FloatingTile> rootTile;
    std::unique_ptr<ScriptErrorOverlay> scriptErrorOverlay;
    std::unique_ptr<DeactiveOverlay> deactiveOverlay;
    std::unique_ptr<ThreadWithQuasiModalProgressWindow::Overlay> progressOverlay;
    ThreadWithQuasiModalProgressWindow::Holder progressWindows;
    std::unique_ptr<DebugLoggerComponent> loggerStrip;
    QuasiModalDialogHandler dialogHandler { *this };

    int interfaceWidth = 0, interfaceHeight = 0;
    float scale = 1.0f;

    // Whether the processor counts this editor among the open ones.
    bool countedAsOpen = false;

    // While an editor exists, the script contents' desktop queries have their answers.
    juce::SharedResourcePointer<ScriptingApi::ContentDesktopQueries> desktopQueries;

    JUCE_DECLARE_NON_COPYABLE (FrontendProcessorEditor)
};

} // namespace kobu
