#pragma once

#include "multipage/ui/DialogPageBase.h"

#include <memory>

namespace kobu::multipage::factory
{

/** The base of input elements: a row with a label ("Text", left out with "NoLabel") and one
    inner component that shows and edits the element's value. It applies the keys that every
    input shares: "Enabled" (written as true when missing), "Required", "Tooltip",
    "UseInitValue" with "InitValue", and "Code".
*/
class LabelledComponent : public Dialog::PageBase
{
public:
    LabelledComponent (Dialog& rootDialog, int width, const juce::var& infoObject, juce::Component* innerComponent);
    ~LabelledComponent() override;

    void postInit() override;

    /** Applies the keys that may change after construction ("Text", "Tooltip"). */
    virtual juce::Result loadFromInfo (const juce::var& info);

    template <typename T>
    T& getComponent()                                   { return dynamic_cast<T&> (*component); }

    juce::String label;
    bool required = false;
    bool enabled = true;
    bool showLabel = true;

protected:
    std::unique_ptr<juce::Component> component;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LabelledComponent)
};

} // namespace kobu::multipage::factory
