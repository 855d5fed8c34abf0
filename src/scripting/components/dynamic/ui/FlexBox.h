#pragma once

#include "scripting/components/dynamic/ui/Base.h"
#include "ui/css/FlexboxViewport.h"

namespace kobu::dyncomp
{

/** A scrolling container ("Viewport") that lays its child widgets out by the CSS flex rules of
    the nearest CSS root: the children's "width" and "height" become their size hints
    ("defaultWidth", "defaultHeight"), their "x" and "y" are not used.
*/
class FlexBox : public Base,
                public juce::AsyncUpdater
{
public:
    FlexBox (Data::Ptr data, const juce::ValueTree& node);
    ~FlexBox() override;

    void updateValue (const juce::var&) override        {}
    bool isWrapper() const override                     { return true; }

    void addOrRemoveChild (Base::Ptr child, bool shouldAdd) override;
    void setChildBounds (Base::Ptr child, juce::Rectangle<int> bounds) override;
    void setChildVisibility (Base::Ptr child, bool shouldBeVisible) override;
    void handleAsyncUpdate() override;
    void resized() override;

    /** Stores a size hint of the flex layout on a child (nothing for 0 or less). */
    static void writeDefaultSize (juce::Component& c, int width, int height);

    simple_css::FlexboxViewport& getViewport() noexcept { return viewport; }

private:
    bool cssInitialised = false;
    simple_css::FlexboxViewport viewport;

    JUCE_DECLARE_NON_COPYABLE (FlexBox)
};

} // namespace kobu::dyncomp
