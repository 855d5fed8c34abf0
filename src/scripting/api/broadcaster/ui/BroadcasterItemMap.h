#pragma once

#include "scripting/api/broadcaster/ui/BroadcasterItemView.h"

namespace kobu::ScriptingObjects
{

/** Every source and then every target of a broadcaster, each as its item view with the
    bodies of its children, stacked top to bottom. The map display opens it in a popup when
    its caption is clicked. The views are made once: items added later need a new map.
*/
class BroadcasterItemMap : public juce::Component,
                           public ComponentWithPreferredSize
{
public:
    static constexpr int gap = 4;

    BroadcasterItemMap (MainController* mc, const ScriptBroadcaster& broadcaster);

    int getPreferredWidth() const override;
    int getPreferredHeight() const override;

    void paint (juce::Graphics& g) override                 { g.fillAll (juce::Colour (0xFF262626)); }
    void resized() override                                 { resizeChildren (this); }

    /** The view of the item at that place (sources first), or null. */
    BroadcasterItemView* getView (int index) const          { return dynamic_cast<BroadcasterItemView*> (children[index]); }
};

} // namespace kobu::ScriptingObjects
