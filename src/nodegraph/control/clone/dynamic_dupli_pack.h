#pragma once

#include "nodegraph/control/clone/clone_holder.h"
#include "nodegraph/control/clone/clone_pack.h"
#include "nodegraph/data/DynamicSliderPack.h"
#include "nodegraph/wrap/data.h"

namespace vantra::control
{

/** The clone pack of a network that runs from its description: the node with its slider-pack
    slot, whose holder binds the pack the node's tree names (or the node's own) and hands it
    to the node.
*/
class dynamic_dupli_pack : public wrap::data<clone_pack<parameter::clone_holder>, data::dynamic::sliderpack>
{
public:
    dynamic_dupli_pack() = default;

    static constexpr bool isNormalisedModulation()  { return true; }

    /** The node's output. */
    parameter::clone_holder& getParameter() noexcept { return getWrappedObject().getParameter(); }
};

} // namespace vantra::control
