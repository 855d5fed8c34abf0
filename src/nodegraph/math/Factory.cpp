#include "nodegraph/math/Factory.h"

#include "nodegraph/interpreted/InterpretedNode.h"
#include "nodegraph/math/NeuralNode.h"
#include "nodegraph/math/OperatorForms.h"

#include <algorithm>

namespace vantra::math
{

Factory::Factory (DspNetwork* network)
    : NodeFactory (network)
{
    forEachOperatorForm ([this]<typename Op, int NumVoices>()
    {
        auto& list = NumVoices > 1 ? polyNodes : monoNodes;
        list.add ({ InterpretedNode::createNode<OpNode<Op, NumVoices>>, Op::id });
    });

    registerNode ("neural", NeuralNode<1>::createNode, NeuralNode<256>::createNode);

    for (auto* list : { &monoNodes, &polyNodes })
    {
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
