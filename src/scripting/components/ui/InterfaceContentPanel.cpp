/*
 * Hosts the script interface and replaces it when another module tree is loaded. connectToScript()
 * is the one place that builds the content; the constructor, the Refresh button and preset loads
 * all go through it. It leaves existing content alone, so a rebuild has to reset the content
 * first. The panel listens to several broadcasters reached through the main controller, and its
 * destructor leaves them before the content goes.
 */
#include "scripting/components/ui/InterfaceContentPanel.h"

#include "frontend/controller/MainController.h"
#include "identifiers/StaticTypefaces.h"
#include "resources/expansions/FullInstrumentExpansion.h"
#include "scripting/components/ui/ScriptContentComponent.h"
#include "scripting/processors/JavascriptMidiProcessor.h"

namespace kobu
{

InterfaceContentPanel::InterfaceContentPanel (FloatingTile* parentTile)
    : FloatingTileContent (parentTile)
{
    // The button is made only if this first attempt fails. A later success hides it but does not
    // delete it.
    if (! connectToScript())
    {
        refreshButton = std::make_unique<juce::TextButton> ("Refresh", "Refresh");
        refreshButton->setButtonText ("Refresh");
        addAndMakeVisible (*refreshButton);
        refreshButton->setLookAndFeel (&refreshButtonLookAndFeel);
        refreshButton->setColour (juce::TextButton::textColourOnId, juce::Colours::white);
        refreshButton->setColour (juce::TextButton::textColourOffId, juce::Colours::white);
        refreshButton->addListener (this);
    }

    if (auto* mc = getMainController())
    {
        if (auto* settings = dynamic_cast<GlobalSettingManager*> (mc))
            settings->addScaleFactorListener (this);

        mc->addScriptCompileListener (this, false);

        if (auto* expansions = mc->getExpansionHandler())
            expansions->addListener (this);

        // Registering calls newKobuPresetLoaded() at once; the content built above already
        // shows the current module tree, so that first call keeps it rather than building it
        // a second time.
        keepContentOnNextLoad = content != nullptr;
        mc->getLockFreeDispatcher().addPresetLoadListener (this);
        // The flag is cleared here too, so that a later, real load cannot be mistaken for the call
        // made while registering.
        keepContentOnNextLoad = false;
    }
}

InterfaceContentPanel::~InterfaceContentPanel()
{
    if (auto* mc = getMainController())
    {
        if (auto* settings = dynamic_cast<GlobalSettingManager*> (mc))
            settings->removeScaleFactorListener (this);

        mc->removeScriptCompileListener (this);
        mc->getLockFreeDispatcher().removePresetLoadListener (this);

        if (auto* expansions = mc->getExpansionHandler())
            expansions->removeListener (this);
    }

    content.reset();
    connectedProcessor = nullptr;

    // JUCE expects that no component still uses a look-and-feel when that is destroyed, so the
    // button lets go of it first.
    if (refreshButton != nullptr)
        refreshButton->setLookAndFeel (nullptr);

    refreshButton.reset();
}

bool InterfaceContentPanel::connectToScript()
{
    if (content != nullptr)
        return true;

    auto* mc = getMainController();
    auto* processor = mc != nullptr ? JavascriptMidiProcessor::findFirstInModuleTree (mc) : nullptr;

    if (processor == nullptr)
        return false;

    // processorDeleted() acts for this expansion type only, so the panel does not register for the
    // others.
    if (FullInstrumentExpansion::isFullExpansionType())
        processor->addDeleteListener (this);

    content = std::make_unique<ScriptContentComponent> (processor);
    // This gives the content no size, which is why newKobuPresetLoaded() and buttonClicked() call
    // resized() after connecting.
    addAndMakeVisible (*content);
    connectedProcessor = processor;

    if (refreshButton != nullptr)
        refreshButton->setVisible (false);

    repaint();
    return true;
}

void InterfaceContentPanel::paint (juce::Graphics& g)
{
    if (content != nullptr)
        return;

    g.setFont (StaticTypefaces::getDefaultFont (14.0f));
    g.setColour (juce::Colours::white);
    // The text is centred in the band, not in the panel: a panel 600 pixels high has a band of 40,
    // one 25 high a band of 25.
    g.drawText ("No interface found", 0, 0, getWidth(), juce::jmin (getHeight(), textBandHeight),
                juce::Justification::centred, true);
}

void InterfaceContentPanel::resized()
{
    if (content != nullptr)
        content->setBounds (0, 0, getWidth(), getHeight());
    else if (refreshButton != nullptr)
        refreshButton->setBounds (getLocalBounds().withSizeKeepingCentre (200, 30));
}

void InterfaceContentPanel::newKobuPresetLoaded()
{
    if (keepContentOnNextLoad)
    {
        keepContentOnNextLoad = false;
        resized();
        return;
    }

    // Without this reset connectToScript() would return early and keep the interface of the
    // previous tree. If the new tree has no interface script, the panel stays empty.
    content.reset();
    connectToScript();
    resized();
}

void InterfaceContentPanel::buttonClicked (juce::Button*)
{
    connectToScript();
    resized();
}

void InterfaceContentPanel::processorDeleted (Processor*)
{
    // connectedProcessor needs no reset here, as a weak reference turns null once its object is
    // gone.
    if (FullInstrumentExpansion::isFullExpansionType())
        content.reset();
}

} // namespace kobu

// The tile registry's row "InterfacePanel" makes the panel through the creator that this
// installs; src/CMakeLists.txt keeps this file in every program.
extern "C" const bool kobuInterfacePanelInstalled;
// Initialising this constant is what registers the creator. A const at namespace scope has
// internal linkage in C++, so the extern declaration above is needed to give it a symbol that
// other units can refer to.
const bool kobuInterfacePanelInstalled = kobu::FloatingTileContent::Factory::registerContentType (
    kobu::InterfaceContentPanel::getPanelTypeId(),
    [] (kobu::FloatingTile* tile) -> std::unique_ptr<juce::Component> { return std::make_unique<kobu::InterfaceContentPanel> (tile); });
