#pragma once

#include "scripting/components/dynamic/ui/Base.h"
#include "scripting/components/ui/BorderPanel.h"

namespace kobu::dyncomp
{

/** A panel ("Panel") that holds child widgets. With a paint routine of a script handle it
    shows what the routine drew; without one it paints its CSS box ("div"), or a plain fill in
    its "bgColour" where no style sheet applies. Its "text" is drawn over the children through
    a CSS look-and-feel (the panel's sheet: alignment, font, colour).
*/
class Panel : public Base
{
public:
    Panel (Data::Ptr data, const juce::ValueTree& node);
    ~Panel() override;

    void updateValue (const juce::var&) override        {}
    bool isWrapper() const override                     { return true; }
    void resized() override;
    void paintOverChildren (juce::Graphics& g) override;

    /** True when the panel shows the drawing of a paint routine. */
    bool usesPaintRoutine() const noexcept              { return usesExternalHandler; }

private:
    /** The inner component: the draw actions of the routine, else the CSS box. */
    struct Content : public BorderPanel
    {
        Content (Panel& owner, DrawActions::Handler* handler);
        void paint (juce::Graphics& g) override;
        Panel& parent;
    };

    DrawActions::Handler drawHandler;
    bool usesExternalHandler = false;
    std::unique_ptr<Content> panel;

    JUCE_DECLARE_NON_COPYABLE (Panel)
};

} // namespace kobu::dyncomp
