// The editors of node types by factory path: a wrapped node gets the creator listed for its
// path, or none; the shared map is built from the installed list when first used and keeps
// it until its last user lets it go.

#include "InterpretedTestNodes.h"

#include "nodegraph/interpreted/ExtraComponentCreatorMap.h"

#include <gtest/gtest.h>

namespace vantra
{

using namespace interpretedtest;

/** Installs one creator for "test.scaler" that counts its calls in place of the installed
    list (the editors of the node families, which other tests of the process use), and puts
    that list back at the end.
*/
struct ExtraComponentCreators : public ::testing::Test
{
    ExtraComponentCreators()
    {
        ExtraComponentCreatorMap::CreatorList list;
        list["test.scaler"] = [this] (void* object, kobu::PooledUIUpdater*) -> juce::Component*
        {
            ++numCreated;
            lastObject = object;
            return nullptr;
        };

        ExtraComponentCreatorMap::setCreators (std::move (list));
    }

    ~ExtraComponentCreators() override     { ExtraComponentCreatorMap::setCreators (previouslyInstalled); }

    const ExtraComponentCreatorMap::CreatorList previouslyInstalled = ExtraComponentCreatorMap::getInstalledCreators();
    int numCreated = 0;
    void* lastObject = nullptr;
    Module module;
    DspNetwork network { juce::ValueTree ("Network"), &module };
};

TEST_F (ExtraComponentCreators, ANodeGetsTheCreatorListedForItsPath)
{
    std::unique_ptr<NodeBase> listed (InterpretedNode::createNode<Scaler> (&network, wrapperTree ("test.scaler", "a")));
    std::unique_ptr<NodeBase> other (InterpretedNode::createNode<Scaler> (&network, wrapperTree ("test.other", "b")));

    auto* withEditor = dynamic_cast<WrapperNode*> (listed.get());
    auto* without = dynamic_cast<WrapperNode*> (other.get());
    ASSERT_TRUE (withEditor != nullptr && without != nullptr);

    EXPECT_TRUE ((bool) withEditor->extraComponentFunction);
    EXPECT_FALSE ((bool) without->extraComponentFunction);

    // The creator is called with the node's object.
    EXPECT_EQ (withEditor->createExtraComponent (nullptr), nullptr);
    EXPECT_EQ (numCreated, 1);
    EXPECT_EQ (lastObject, withEditor->getObjectPtr());
    EXPECT_EQ (without->createExtraComponent (nullptr), nullptr);
    EXPECT_EQ (numCreated, 1);
}

TEST_F (ExtraComponentCreators, TheSharedMapKeepsItsListUntilItsLastUserGoes)
{
    const auto scaler = wrapperTree ("test.scaler");

    {
        juce::SharedResourcePointer<ExtraComponentCreatorMap> held;
        EXPECT_EQ (held->getNumCreators(), 1);

        // A change of the list does not reach a map in use...
        ExtraComponentCreatorMap::setCreators ({});
        juce::SharedResourcePointer<ExtraComponentCreatorMap> second;
        EXPECT_EQ (&held.get(), &second.get());
        EXPECT_TRUE ((bool) second->getCreator (scaler));
    }

    // ...but the next one, made after the last user let the old one go.
    juce::SharedResourcePointer<ExtraComponentCreatorMap> fresh;
    EXPECT_EQ (fresh->getNumCreators(), 0);
    EXPECT_FALSE ((bool) fresh->getCreator (scaler));
    EXPECT_FALSE ((bool) fresh->getCreator (juce::ValueTree ("Node")));
}

} // namespace vantra
