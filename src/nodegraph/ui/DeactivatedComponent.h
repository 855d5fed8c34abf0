#pragma once

#include "nodegraph/ui/NodeComponent.h"

namespace vantra
{

/** The grey placeholder that a container component shows in place of a child's own
    component: a 0xff555555 area with a 1-pixel 0xff888888 frame, opaque, without header or
    editor.
*/
class DeactivatedComponent : public NodeComponent
{
public:
    explicit DeactivatedComponent (NodeBase* node);
    ~DeactivatedComponent() override = default;

    void paint (juce::Graphics& g) override;

    static constexpr juce::uint32 fillColour = 0xff555555;
    static constexpr juce::uint32 frameColour = 0xff888888;

private:
    JUCE_DECLARE_NON_COPYABLE (DeactivatedComponent)
};

} // namespace vantra
