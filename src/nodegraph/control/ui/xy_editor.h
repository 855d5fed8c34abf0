#pragma once

#include "nodegraph/control/dynamic_list.h"
#include "nodegraph/control/xy.h"
#include "nodegraph/ui/VantraExtraComponent.h"
#include "nodegraph/ui/dynamic_list_editor.h"

namespace vantra::control
{

/** The editor of "control.xy": a pad on which the user drags a dot. Dragging writes the pad
    position into the node's "X" (0 at the left inner edge, 1 at the right) and "Y" (1 at the
    top inner edge, 0 at the bottom) through the node's undo manager; the dot follows the
    values of the two outputs, however they were set, with a fading trail of its last 19
    positions. Below the pad is the drag handle of output 0 ("X"), to its right that of
    output 1 ("Y").

    The pad is (W - min (W, 28) - 2) by (H - min (H, 38) - 2) pixels, 170 x 170 at the
    editor's size of 200 x 210; the dot at most 24 x 24. A pad of 24 pixels or less in a
    direction has no room to drag in: a drag then writes nothing for that direction.

    Message thread only; it refers to the node object weakly.
*/
class xy_editor : public VantraExtraComponent<mothernode>
{
public:
    using NodeType = xy<parameter::dynamic_list>;

    static constexpr int maxTrailLength = 19;

    xy_editor (mothernode* object, kobu::PooledUIUpdater* updater);
    ~xy_editor() override;

    /** The editor factory of "control.xy" (object: the node's xy object). */
    static juce::Component* createExtraComponent (void* object, kobu::PooledUIUpdater* updater);

    void mouseDrag (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void resized() override;
    void timerCallback() override;

    //==============================================================================
    /** The pad's size for the editor's size. */
    juce::Point<int> getPadSize() const noexcept;

    /** The dot's size. */
    juce::Point<float> getDotSize() const noexcept;

    /** The top-left corner of the dot for a position in 0 ... 1 (y downwards). */
    juce::Point<float> getDotCorner (juce::Point<float> q) const noexcept;

    /** What a drag to the editor pixel (mx, my) writes: x and y, each only when the pad has
        room for it in that direction.
    */
    struct DragValues
    {
        bool hasX = false, hasY = false;
        float x = 0.0f, y = 0.0f;
    };

    DragValues getDragValues (float mx, float my) const noexcept;

    juce::Point<float> getPosition() const noexcept                 { return position; }
    const juce::Array<juce::Point<float>>& getTrail() const noexcept { return trail; }

    parameter::ui::dynamic_list_editor::DragComponent& getHandle (int outputIndex) noexcept
    {
        return outputIndex == 0 ? xHandle : yHandle;
    }

private:
    NodeType* getNodeObject() const;

    juce::Array<juce::Point<float>> trail;
    juce::Point<float> position;
    parameter::ui::dynamic_list_editor::DragComponent xHandle, yHandle;

    JUCE_DECLARE_NON_COPYABLE (xy_editor)
};

} // namespace vantra::control
