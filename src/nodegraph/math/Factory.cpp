/*
 * Fills the family's one-voice and 256-voice lists in the constructor, then sorts each. The
 * operator nodes arrive through forEachOperatorForm, one call per form; the others are registered
 * by hand.
 */
#include "nodegraph/math/Factory.h"

#include "nodegraph/core/DataNodeCreation.h"
#include "nodegraph/interpreted/InterpretedNode.h"
#include "nodegraph/math/NeuralNode.h"
#include "nodegraph/math/OperatorForms.h"
#include "nodegraph/math/complex_data_lut.h"
#include "nodegraph/math/map.h"

#include <algorithm>

namespace vantra::math
{

Factory::Factory (DspNetwork* network)
    : NodeFactory (network)
{
    forEachOperatorForm ([this]<typename Op, int NumVoices>()
    {
        // An operation with both forms, such as add, lands in polyNodes on its 256 call and in
        // monoNodes on its 1 call, under the same id.
        auto& list = NumVoices > 1 ? polyNodes : monoNodes;
        list.add ({ InterpretedNode::createNode<OpNode<Op, NumVoices>>, Op::id });
    });

    using DataType = brel::ExternalData::DataType;
    monoNodes.add ({ InterpretedNode::createNode<map>, "map" });
    monoNodes.add ({ createDataNode<table, InterpretedNode, DataType::Table>, "table" });
    monoNodes.add ({ createDataNode<pack, InterpretedNode, DataType::SliderPack>, "pack" });
    registerNode ("neural", NeuralNode<1>::createNode, NeuralNode<256>::createNode);

    for (auto* list : { &monoNodes, &polyNodes })
    {
        // Sorting comes last, since an item added afterwards would stay at the end of its list.
        if (list->size() > 1)
            std::stable_sort (list->begin(), list->end(), [] (const Item& a, const Item& b)
            {
                return a.id.toString().compareNatural (b.id.toString(), false) < 0;
            });
    }
}

juce::Identifier Factory::getId() const
{
    static const juce::Identifier id ("math");
    return id;
}

} // namespace vantra::math
