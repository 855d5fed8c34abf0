#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "core/modules/Processor.h"
#include "core/settings/GlobalSettingManager.h"
#include "frontend/controller/GlobalScriptCompileBroadcaster.h"
#include "frontend/controller/LockFreeDispatcher.h"
#include "resources/expansions/ExpansionHandler.h"
#include "ui/laf/BlackTextButtonLookAndFeel.h"
#include "ui/tiles/FloatingTileContent.h"

#include <memory>

namespace kobu
{

class ScriptContentComponent;

/** The panel "InterfacePanel": the product's interface, the content component of the
    interface script, laid over the whole panel.

    The plug-in editor's root tile holds one. The panel finds the interface script processor
    (the first script MIDI processor of the module tree), builds a ScriptContentComponent for
    it and rebuilds it after every module-tree load. Without an interface script it paints
    "No interface found" at the top (a band at most 40 pixels high) and, when its first
    attempt failed, offers a 200 x 30 "Refresh" button in its centre that tries again.

    With the expansion type "Full", the deletion of the interface script processor removes
    the content until the next load. Message thread only.
*/
class InterfaceContentPanel : public FloatingTileContent,
                              public juce::Component,
                              public GlobalScriptCompileListener,
                              public juce::Button::Listener,
                              public Processor::DeleteListener,
                              public GlobalSettingManager::ScaleFactorListener,
                              public ExpansionHandler::Listener,
                              public LockFreeDispatcher::PresetLoadListener
{
public:
    explicit InterfaceContentPanel (FloatingTile* parentTile);
    ~InterfaceContentPanel() override;

    static juce::Identifier getPanelTypeId()                        { static const juce::Identifier id ("InterfacePanel"); return id; }
    juce::Identifier getTypeId() const override                     { return getPanelTypeId(); }

    /** Builds the content for the interface script processor when there is none; true when
        the panel shows an interface afterwards.
    */
    bool connectToScript();

    /** The content component, or null while not connected. */
    ScriptContentComponent* getContent() const noexcept             { return content.get(); }

    /** The Refresh button (null when the first attempt found an interface). */
    juce::TextButton* getRefreshButton() const noexcept             { return refreshButton.get(); }

    /** The processor the content was built for. */
    Processor* getConnectedProcessor() const noexcept               { return connectedProcessor.get(); }

    void paint (juce::Graphics& g) override;
    void resized() override;

    /** A module tree was loaded: the content is built again (not for the call that registering
        the panel makes, when the content was just built for the current tree).
    */
    void newKobuPresetLoaded() override;

    void scriptWasCompiled (Processor*) override                    {}

    /** Refresh: tries again. */
    void buttonClicked (juce::Button*) override;

    /** With the expansion type "Full" the content of a deleted interface script goes. */
    void processorDeleted (Processor* deletedProcessor) override;

    void rebuildRequested (bool) override                           {}
    void scaleFactorChanged (float) override                        {}
    void expansionPackLoaded (Expansion*) override                  {}

    /** The band at the top in which the text is drawn. */
    static constexpr int textBandHeight = 40;

private:
    BlackTextButtonLookAndFeel refreshButtonLookAndFeel;
    std::unique_ptr<juce::TextButton> refreshButton;
    juce::WeakReference<Processor> connectedProcessor;
    std::unique_ptr<ScriptContentComponent> content;

    // Set only while the constructor registers for preset loads (see newKobuPresetLoaded()).
    bool keepContentOnNextLoad = false;

    JUCE_DECLARE_NON_COPYABLE (InterfaceContentPanel)
};

} // namespace kobu
