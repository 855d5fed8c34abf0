/*
 * Keeps a combo box in step with the expansion handler and starts the work behind three buttons. A
 * choice by the user goes through comboBoxChanged() to the handler, while the handler's callbacks
 * write to the selector without notification, so the two directions don't set each other off.
 * buttonClicked() tells the buttons apart by name: "New" leads through a directory chooser to
 * createExpansionInFolder(), the other two build a popup that showPopup() hands to the root tile.
 * The handler is looked up anew through getHandler() and may be null.
 */
#include "ui/panels/ExpansionEditBar.h"

#include "core/settings/GlobalSettingManager.h"
#include "core/settings/KobuSettingsData.h"
#include "frontend/controller/MainController.h"
#include "resources/expansions/Expansion.h"
#include "ui/panels/ExpansionEditPopup.h"
#include "ui/panels/ExpansionHandlerPopup.h"
#include "ui/laf/GlobalLookAndFeelProvider.h"
#include "ui/tiles/FloatingTile.h"
#include "update/PresetHandler.h"

namespace kobu
{

ExpansionEditBar::ExpansionEditBar (FloatingTile* parentTile)
    : FloatingTileContent (parentTile)
{
    factory = std::make_unique<ExpansionPathFactory>();

    const std::pair<const char*, const char*> buttonTexts[] = {
        { "New", "Create a new expansion pack folder" },
        { "Edit", "Edit the current expansion" },
        { "Rebuild", "Refresh the expansion pack data" },
    };

    for (const auto& [name, tooltip] : buttonTexts)
    {
        // The name given here is also the key by which getButton() and buttonClicked() find the
        // button, so renaming one means changing those places too. The buttons are given the
        // factory, which is therefore made before them and released after them.
        auto* b = buttons.add (new KobuShapeButton (name, this, *factory, {}));
        b->setTooltip (tooltip);
    }

    selector = std::make_unique<juce::ComboBox> ("Expansion Selector");
    addAndMakeVisible (*selector);
    selector->addListener (this);
    selector->setTextWhenNothingSelected ("Select Expansion");
    selector->setTextWhenNoChoicesAvailable ("No Expansions available");
    selector->setLookAndFeel (&GlobalLookAndFeelProvider::getFor (getMainController()));
    selector->setColour (0xff123532, juce::Colour (0x00000000));
    selector->setColour (0xff123533, juce::Colour (0x66333333));
    selector->setColour (0xff123534, juce::Colour (0xfb111111));
    selector->setColour (0xff123535, juce::Colours::white.withAlpha ((juce::uint8) 0x4c));
    selector->setColour (0xff123536, juce::Colour (0xffffffff));

    refreshExpansionList();

    if (auto* h = getHandler())
        h->addListener (this);

    for (auto* b : buttons)
        addAndMakeVisible (b);
}

// The handler can outlive this bar, so the bar takes itself off its listener list first. The
// selector drops its look and feel, which is not owned here, before it is deleted.
ExpansionEditBar::~ExpansionEditBar()
{
    if (auto* h = getHandler())
        h->removeListener (this);

    selector->removeListener (this);
    selector->setLookAndFeel (nullptr);
    selector.reset();
    buttons.clear();
    factory.reset();
}

ExpansionHandler* ExpansionEditBar::getHandler() const
{
    auto* mc = getMainController();
    return mc != nullptr ? mc->getExpansionHandler() : nullptr;
}

juce::Button* ExpansionEditBar::getButton (const juce::String& name) const
{
    for (auto* b : buttons)
        if (b->getName() == name)
            return b;

    return nullptr;
}

void ExpansionEditBar::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff333333));
}

// At 400 x 28, "New" covers x 3 to 31, "Edit" 369 to 397 and "Rebuild" 341 to 369, each 22 high.
// With the two gaps of 15 the selector is left with 46 to 326, which expanded() widens to 45 to
// 327. "Edit" is cut from the right first and so ends up outermost. In a narrow bar the slices
// shrink to what is left instead of overlapping.
void ExpansionEditBar::resized()
{
    const int H = getHeight();
    auto area = getLocalBounds().reduced (3);
    area.setWidth (juce::jmax (0, getWidth() - 6));

    auto slice = [&] (bool fromLeft)
    {
        const int w = juce::jmin (H, area.getWidth());
        auto r = fromLeft ? area.removeFromLeft (w) : area.removeFromRight (w);
        return r.withY (3).withHeight (juce::jmax (0, H - 6));
    };

    if (auto* b = getButton ("New"))
        b->setBounds (slice (true));

    area.removeFromLeft (juce::jmin (15, area.getWidth()));

    if (auto* b = getButton ("Edit"))
        b->setBounds (slice (false));

    if (auto* b = getButton ("Rebuild"))
        b->setBounds (slice (false));

    area.removeFromRight (juce::jmin (15, area.getWidth()));
    selector->setBounds (area.expanded (1));
}

void ExpansionEditBar::refreshExpansionList()
{
    juce::StringArray names;

    // Null entries are skipped, so an item's id follows its place among the names and need not
    // match the handler's index. That does no harm because comboBoxChanged() passes on the text,
    // not the id.
    if (auto* h = getHandler())
        for (int i = 0; i < h->getNumExpansions(); ++i)
            if (auto* e = h->getExpansion (i))
                names.add (e->getProperty ("Name").toString());

    // Sending no notification keeps a refill from reaching comboBoxChanged() and changing the
    // current expansion.
    selector->clear (juce::dontSendNotification);
    selector->addItem ("No expansion", noExpansionId);

    // Ids start at 1 because JUCE reserves 0 for "nothing selected". They must stay below
    // noExpansionId, as ids in a combo box have to be unique.
    for (int i = 0; i < names.size(); ++i)
        selector->addItem (names[i], i + 1);
}

void ExpansionEditBar::expansionListChanged (Expansion*)
{
    refreshExpansionList();
}

void ExpansionEditBar::expansionPackLoaded (Expansion* e)
{
    selector->setText (e != nullptr ? e->getProperty ("Name").toString() : juce::String ("No expansion"), juce::dontSendNotification);
}

void ExpansionEditBar::comboBoxChanged (juce::ComboBox*)
{
    auto* h = getHandler();

    if (h == nullptr)
        return;

    const auto text = selector->getText();
    h->setCurrentExpansionByName (text != "No expansion" ? text : juce::String());
}

void ExpansionEditBar::createExpansionInFolder (const juce::File& folder)
{
    auto* h = getHandler();

    if (h == nullptr || folder == juce::File())
        return;

    // A folder that already is an expansion is left untouched and only the list is refilled.
    // Otherwise its parent must be the expansion folder itself: with "Expansions" as that folder,
    // "Expansions/Strings" is accepted and "Expansions/Strings/Soft" is refused. The scan runs
    // only once both the folder and its info file exist.
    if (! Expansion::isValidExpansion (folder))
    {
        if (folder.getParentDirectory() != h->getExpansionFolder())
        {
            PresetHandler::showMessageWindow ("Invalid location", "An expansion must be a child folder of the expansion folder",
                                              PresetHandler::Error);
        }
        else if (folder.createDirectory().wasOk() && folder.getChildFile ("expansion_info.xml").create().wasOk())
        {
            h->scanForNewExpansions();
        }
    }

    refreshExpansionList();
}

// Takes over the popup; without a root tile it is simply deleted on return.
void ExpansionEditBar::showPopup (std::unique_ptr<ExpansionPopupBase> popup, juce::Button& b)
{
    auto* tile = getParentTile();
    auto* root = tile != nullptr ? tile->getRoot() : nullptr;

    if (root == nullptr)
        return;

    // The popup is filled before the root tile receives it. The position is relative to this bar:
    // for "Edit" at 369 to 397 in a bar 28 high it is (383, 34), just below the bar.
    popup->initialise();
    const auto centre = b.getBounds().getCentre();
    root->showComponentInPopup (std::move (popup), this, { centre.x, centre.y + 20 });
}

void ExpansionEditBar::buttonClicked (juce::Button* b)
{
    if (b->getName() == "Edit")
    {
        showPopup (std::make_unique<ExpansionEditPopup> (getMainController()), *b);
        return;
    }

    if (b->getName() == "Rebuild")
    {
        showPopup (std::make_unique<ExpansionHandlerPopup> (getMainController()), *b);
        return;
    }

    if (b->getName() != "New")
        return;

    auto* h = getHandler();
    auto* mc = getMainController();

    if (h == nullptr)
        return;

    // The project's "ExpansionType" setting decides where the controller offers settings data; the
    // handler's own isEnabled() counts only where it does not.
    auto* manager = dynamic_cast<GlobalSettingManager*> (mc);
    const auto* settings = manager != nullptr ? manager->getSettingsData() : nullptr;
    const bool disabled = settings != nullptr ? settings->getSetting ("ExpansionType").toString() == "Disabled" : ! h->isEnabled();

    if (disabled)
    {
        PresetHandler::showMessageWindow ("Expansions disabled",
                                          "Please enable the expansion system for this project in the Project settings (**ExpansionType**), then restart KOBU.",
                                          PresetHandler::Error);
        return;
    }

    // The chooser answers through a callback, and the bar may be gone by then; the SafePointer
    // turns null in that case and the answer is dropped.
    juce::Component::SafePointer<ExpansionEditBar> safeThis (this);

    PresetHandler::chooseDirectory ("Create new Expansion", h->getExpansionFolder(), [safeThis] (juce::File folder)
    {
        if (safeThis != nullptr && folder != juce::File())
            safeThis->createExpansionInFolder (folder);
    });
}

} // namespace kobu
