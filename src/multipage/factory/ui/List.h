#pragma once

#include "multipage/factory/ui/Container.h"

namespace kobu::multipage::factory
{

/** Children stacked vertically, with an optional fold button ("Foldable", "Folded") whose
    text is the list's "Text".
*/
class List : public Container
{
public:
    static juce::Identifier getStaticId()               { return "List"; }

    List (Dialog& rootDialog, int width, const juce::var& infoObject);
    ~List() override;

    void postInit() override;
    juce::NamedValueSet getDefaultProperties() const override;

    /** Hides or shows the children by the fold button and resizes the list and its parents. */
    void refreshFold();

    juce::String title;
    bool foldable = false;
    bool folded = false;
    std::unique_ptr<juce::TextButton> foldButton;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (List)
};

} // namespace kobu::multipage::factory
