#pragma once

#include "ui/laf/KoPropertyPanelLookAndFeel.h"
#include "ui/panels/ExpansionPopupBase.h"

namespace kobu
{

/** The edit popup of the expansion edit bar ("Edit"): a text field per info property of the
    current expansion (changes go into the info tree in memory, undoable) above a table of the
    expansion's content per resource type. Without a current expansion it stays empty.
*/
class ExpansionEditPopup : public ExpansionPopupBase
{
public:
    explicit ExpansionEditPopup (MainController* mc);
    ~ExpansionEditPopup() override;

    void initialise() override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    /** The content table of an expansion: items and size per resource type. */
    static juce::String createContentTable (Expansion& e);

    juce::PropertyPanel& getProperties() noexcept                   { return properties; }

private:
    int expansionType = 0;
    KoPropertyPanelLookAndFeel propertyLaf;
    juce::PropertyPanel properties;

    JUCE_DECLARE_NON_COPYABLE (ExpansionEditPopup)
};

} // namespace kobu
