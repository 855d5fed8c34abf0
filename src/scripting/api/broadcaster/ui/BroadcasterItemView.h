#pragma once

#include "frontend/controller/ControlledObject.h"
#include "scripting/api/ScriptBroadcaster.h"
#include "ui/viewers/ComponentWithPreferredSize.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace kobu::ScriptingObjects
{

/** One source or target of a broadcaster as its map shows it: the item's kind and id over the
    body items of its children.

    Each child of the item (createChildArray) becomes the body that the first factory of the
    item's kind makes for it (registerSpecialBodyItems); a child that no factory takes shows as
    its text. The factories are the interface side's: the items themselves are engine objects,
    so the kind of an item chooses them here. The view is the parent that the factories ask
    for the main controller. Message thread only.
*/
class BroadcasterItemView : public juce::Component,
                            public ComponentWithPreferredSize,
                            public ControlledObject
{
public:
    static constexpr int headerHeight = 24;

    BroadcasterItemView (MainController* mc, const ScriptBroadcaster::ItemBase& item);

    /** The body factories that an item's kind offers for its children. */
    static void registerSpecialBodyItems (const ScriptBroadcaster::ItemBase& item, ComponentWithPreferredSize::BodyFactory& factory);

    /** The body of a child: the first one a factory makes, else the child's text. */
    static ComponentWithPreferredSize* createBody (const ComponentWithPreferredSize::BodyFactory& factory,
                                                   juce::Component* parent, const juce::var& child);

    /** The kind of the item, then its id when it has one. */
    const juce::String& getTitle() const noexcept           { return title; }

    int getPreferredWidth() const override;
    int getPreferredHeight() const override;

    void paint (juce::Graphics& g) override;
    void resized() override                                 { resizeChildren (this); }

private:
    juce::String title;
    juce::Colour colour;
};

} // namespace kobu::ScriptingObjects
