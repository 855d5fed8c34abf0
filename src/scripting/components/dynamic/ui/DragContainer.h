#pragma once

#include "scripting/components/dynamic/ui/Base.h"

#include <vector>

namespace kobu::dyncomp
{

/**
    A container ("DragContainer") that stacks its child widgets along one axis ("isVertical",
    by default top to bottom) inside a margin ("dragMargin", 3 by default), each item as long as
    its own size and across the axis as wide as the free space, and lets the user reorder them
    by dragging.

    Its value is the order of the items: for each item in display order, its node's "index"
    plus the container's "min". A drop writes the bounds of every item into its node and the new
    order into the values tree; a new value puts the items in that order. Layout changes are
    animated unless "animationSpeed" is 0.

    Under a CSS look-and-feel it paints its sheet's box and then an empty text, in the
    ":empty" state while it has no items: a rule for that state with a "content" text shows a
    placeholder. Without one it paints nothing.
*/
class DragContainer : public Base
{
public:
    DragContainer (Data::Ptr data, const juce::ValueTree& node);
    ~DragContainer() override;

    void onChildChange (const juce::ValueTree& child, bool wasAdded) override;
    void updateValue (const juce::var& newValue) override;
    bool isWrapper() const override                     { return false; }
    void resized() override;
    void paint (juce::Graphics& g) override;

    /** Sorts the items by their positions; with force (or a changed order) lays them out. */
    void updateOrderFromPositions (bool force);

    /** Places the items in the current order, writing their bounds into their nodes. */
    void layoutItems (bool writeIntoNodes);

    const std::vector<int>& getOrder() const noexcept   { return order; }

private:
    class Dragger : public juce::MouseListener,
                    public juce::ComponentBoundsConstrainer
    {
    public:
        Dragger (DragContainer& parent, Base* target);
        ~Dragger() override;

        void mouseDown (const juce::MouseEvent& e) override;
        void mouseDrag (const juce::MouseEvent& e) override;
        void mouseUp (const juce::MouseEvent& e) override;

        /** Keeps a dragged item inside the container: across the axis at the margin, along
            it between the container's edges, no larger than the free space.
        */
        void checkBounds (juce::Rectangle<int>& bounds, const juce::Rectangle<int>& previousBounds,
                          const juce::Rectangle<int>& limits, bool isStretchingTop, bool isStretchingLeft,
                          bool isStretchingBottom, bool isStretchingRight) override;

        DragContainer& parent;
        juce::WeakReference<Base> target;
        juce::Component::SafePointer<juce::Component> innerTarget;
        juce::ComponentDragger componentDragger;
    };

    bool isBefore (juce::Component* a, juce::Component* b) const;

    juce::Component* currentlyDragged = nullptr;
    bool isVertical = true;
    double animationSpeed = 150.0;
    int dragMargin = 3;
    std::vector<int> order;
    juce::OwnedArray<Dragger> draggers;

    JUCE_DECLARE_NON_COPYABLE (DragContainer)
};

} // namespace kobu::dyncomp
