#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "resources/expansions/ExpansionHandler.h"
#include "ui/laf/KobuShapeButton.h"
#include "ui/panels/ExpansionPathFactory.h"
#include "ui/tiles/FloatingTileContent.h"

#include <memory>

namespace kobu
{

class ExpansionPopupBase;

/** The panel "ExpansionEditBar": a one-row tool bar over the expansions of the project.

    A selector shows and changes the current expansion ("No expansion" clears it), "New"
    creates an expansion folder (a direct child of the expansion folder, with an empty
    "expansion_info.xml"), "Edit" and "Rebuild" open the edit popup of the current expansion
    and the handler's status popup in the root tile. The selector follows the expansion
    handler.
*/
class ExpansionEditBar : public juce::Component,
                         public FloatingTileContent,
                         public juce::Button::Listener,
                         public ExpansionHandler::Listener,
                         public juce::ComboBox::Listener
{
public:
    static constexpr int noExpansionId = 4096;

    explicit ExpansionEditBar (FloatingTile* parentTile);
    ~ExpansionEditBar() override;

    static juce::Identifier getPanelId()                            { static const juce::Identifier id ("ExpansionEditBar"); return id; }
    juce::Identifier getTypeId() const override                     { return getPanelId(); }
    int getFixedHeight() const override                             { return 28; }

    void paint (juce::Graphics& g) override;
    void resized() override;
    void buttonClicked (juce::Button* b) override;
    void expansionListChanged (Expansion* current) override;
    void expansionPackLoaded (Expansion* e) override;
    void comboBoxChanged (juce::ComboBox* box) override;

    /** "No expansion" (id 4096), then the names of the loaded expansions (ids 1, 2, ...). */
    void refreshExpansionList();

    /** The second half of "New": creates the expansion in the chosen folder, or refuses a
        folder that is not a direct child of the expansion folder ("Invalid location").
    */
    void createExpansionInFolder (const juce::File& folder);

    juce::ComboBox& getSelector() noexcept                          { return *selector; }
    juce::Button* getButton (const juce::String& name) const;

private:
    ExpansionHandler* getHandler() const;
    void showPopup (std::unique_ptr<ExpansionPopupBase> popup, juce::Button& b);

    std::unique_ptr<ExpansionPathFactory> factory;
    juce::OwnedArray<KobuShapeButton> buttons;
    std::unique_ptr<juce::ComboBox> selector;

    JUCE_DECLARE_NON_COPYABLE (ExpansionEditBar)
};

} // namespace kobu
