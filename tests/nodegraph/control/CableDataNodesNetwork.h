#pragma once

// Reaching the objects, outputs and slider packs of the pack, table, branch and forwarding
// nodes inside the networks of the control tests.

#include "ControlTestHelpers.h"

#include "nodegraph/control/branch_cable.h"
#include "nodegraph/control/cable_data/cable_pack.h"
#include "nodegraph/control/cable_data/cable_table.h"
#include "nodegraph/control/cable_data/pack_resizer.h"
#include "nodegraph/control/cable_data/pack_writer.h"
#include "nodegraph/control/cable_data/sliderbank.h"
#include "nodegraph/control/cable_data/sliderbank_pack.h"
#include "nodegraph/control/dynamic_list.h"
#include "nodegraph/data/DynamicSliderPack.h"
#include "nodegraph/interpreted/InterpretedCableNode.h"
#include "nodegraph/wrap/data.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace vantra::controltest
{

using H = parameter::dynamic_base_holder;
using List = parameter::dynamic_list;
using PackHolder = data::dynamic::sliderpack;

using CablePackNode = wrap::data<control::cable_pack<H>, PackHolder>;
using SliderbankNode = wrap::data<control::sliderbank<List>, control::sliderbank_pack>;
using PackResizerNode = wrap::data<control::pack_resizer, PackHolder>;
template <int N> using PackWriterNode = wrap::data<control::pack_writer<N>, PackHolder>;

/** The object inside an interpreted control node. */
template <typename T>
T& objectOf (NodeBase* node)
{
    auto* cable = dynamic_cast<InterpretedCableNode*> (node);

    if (cable == nullptr)
        throw std::runtime_error ("not a control node");

    return *static_cast<T*> (cable->getObjectPtr());
}

/** The slider pack that a node's holder uses now. */
template <typename T>
kobu::SliderPackData* packOf (NodeBase* node)
{
    return dynamic_cast<kobu::SliderPackData*> (objectOf<T> (node).getDataHolder().getCurrentData());
}

/** Calls a node's parameter callback with a raw value, as a connection on the audio thread
    does (no range, no tree).
*/
inline void setRaw (NodeBase* node, int parameterIndex, double value)
{
    dynamic_cast<InterpretedCableNode&> (*node).getOpaqueNode().setParameter (parameterIndex, value);
}

/** Fills the first sliders of a pack (without notifications). */
inline void fillPack (kobu::SliderPackData& pack, std::initializer_list<float> values)
{
    pack.setNumSliders ((int) values.size());
    int i = 0;

    for (auto v : values)
        pack.setValue (i++, v, juce::dontSendNotification);
}

} // namespace vantra::controltest
