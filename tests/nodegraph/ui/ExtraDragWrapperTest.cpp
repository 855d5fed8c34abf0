// The drag-handle wrapper of single-output control nodes: its size around the editor, the
// layout of handle and editor along the top, bottom or left edge at any size, initialise()
// handed on, and a node path registered with one line getting the wrapper, whose handle
// finds the node through the node's component.

#include "frontend/controller/NodePropertyRegistry.h"
#include "nodegraph/interpreted/ExtraComponentCreatorMap.h"
#include "nodegraph/interpreted/InterpretedCableNode.h"
#include "nodegraph/network/DspNetwork.h"
#include "nodegraph/ui/NodeComponent.h"
#include "nodegraph/ui/VantraExtraComponent.h"
#include "nodegraph/ui/extra_drag_wrapper.h"

#include <gtest/gtest.h>

namespace vantra
{

namespace dragwrappertest
{
    /** An editor of a fixed size that remembers what it was given. */
    template <int W, int H>
    struct SizedEditor : public VantraExtraComponent<mothernode>
    {
        SizedEditor (mothernode* object, kobu::PooledUIUpdater* updater)
            : VantraExtraComponent<mothernode> (object, updater)
        {
            // Sets the size in the constructor, so it is known as soon as the wrapper has built
            // its editor and can add the handle to it.
            setSize (W, H);
        }

        // Empty because the editor has nothing to poll.
        void timerCallback() override {}

        void initialise (ObjectWithValueTree* node) override
        {
            ++numInitialiseCalls;
            initialisedWith = node;
        }

        int numInitialiseCalls = 0;
        // Starts as an address that is compared but not dereferenced. With nullptr as the start
        // value, a call of initialise (nullptr) could not be told from no call.
        ObjectWithValueTree* initialisedWith = reinterpret_cast<ObjectWithValueTree*> (1);
    };

    // The editors' sizes of the comparison / logic, converter and blend editors.
    using Top = extra_drag_wrapper<SizedEditor<256, 60>, juce::Justification::top>;
    using Bottom = extra_drag_wrapper<SizedEditor<128, 54>, juce::Justification::bottom>;
    using Left = extra_drag_wrapper<SizedEditor<224, 50>, juce::Justification::left>;

    // Goes through the same static creator that a node path registers, then casts the result back
    // to the wrapper and takes ownership. The object arrives as void*, so it has to be a
    // mothernode or null.
    template <typename Wrapper>
    std::unique_ptr<Wrapper> make (void* object = nullptr)
    {
        return std::unique_ptr<Wrapper> (static_cast<Wrapper*> (Wrapper::createExtraComponent (object, nullptr)));
    }
} // namespace dragwrappertest

using namespace dragwrappertest;

// The handle adds 28 pixels of height at the top or bottom (60 + 28 = 88, 54 + 28 = 82) and 32
// pixels of width at the left (224 + 32 = 256). The other dimension stays the editor's.
TEST (ExtraDragWrapper, TakesTheEditorsSizePlusTheHandle)
{
    auto top = make<Top>();
    auto bottom = make<Bottom>();
    auto left = make<Left>();

    EXPECT_EQ (top->getBounds(), juce::Rectangle<int> (0, 0, 256, 88));
    EXPECT_EQ (bottom->getBounds(), juce::Rectangle<int> (0, 0, 128, 82));
    EXPECT_EQ (left->getBounds(), juce::Rectangle<int> (0, 0, 256, 50));

    EXPECT_EQ (top->getDragHandle().getBounds(), juce::Rectangle<int> (0, 0, 256, 28));
    EXPECT_EQ (top->getEditor().getBounds(), juce::Rectangle<int> (0, 28, 256, 60));
    EXPECT_EQ (bottom->getDragHandle().getBounds(), juce::Rectangle<int> (0, 54, 128, 28));
    EXPECT_EQ (bottom->getEditor().getBounds(), juce::Rectangle<int> (0, 0, 128, 54));
    // The left handle stays a 32 pixel square and is centred in the height: (50 - 32) / 2 = 9.
    EXPECT_EQ (left->getDragHandle().getBounds(), juce::Rectangle<int> (0, 9, 32, 32));
    EXPECT_EQ (left->getEditor().getBounds(), juce::Rectangle<int> (32, 0, 224, 50));

    // The editor is the first child and the handle the second, so the handle lies above it.
    EXPECT_EQ (top->getIndexOfChildComponent (&top->getEditor()), 0);
    EXPECT_EQ (top->getIndexOfChildComponent (&top->getDragHandle()), 1);
}

// Resizes the same three wrappers several times, so each layout has to follow from the current
// size alone, with nothing left over from the one before.
TEST (ExtraDragWrapper, ResizingKeepsTheHandleAndGivesTheRestToTheEditor)
{
    auto top = make<Top>();
    auto bottom = make<Bottom>();
    auto left = make<Left>();

    // A top or bottom handle shrinks when there is too little height: at 20 high it takes all 20
    // and the editor gets 0. The left handle keeps its 32 pixels and is centred over the edge: at
    // 20 wide, x is (20 - 32) / 2 = -6. Odd heights round towards zero: 37 gives 2.5 and so 2, 27
    // gives -2.5 and so -2.
    const struct { const char* what; juce::Component* wrapper; juce::Component* handle; juce::Component* editor; int w, h;
                   juce::Rectangle<int> handleBounds, editorBounds; } cases[] = {
        { "bottom, 20 high", bottom.get(), &bottom->getDragHandle(), &bottom->getEditor(), 100, 20, { 0, 0, 100, 20 }, { 0, 0, 100, 0 } },
        { "bottom, larger", bottom.get(), &bottom->getDragHandle(), &bottom->getEditor(), 300, 128, { 0, 100, 300, 28 }, { 0, 0, 300, 100 } },
        { "top, 10 high", top.get(), &top->getDragHandle(), &top->getEditor(), 50, 10, { 0, 0, 50, 10 }, { 0, 10, 50, 0 } },
        { "top, larger", top.get(), &top->getDragHandle(), &top->getEditor(), 400, 128, { 0, 0, 400, 28 }, { 0, 28, 400, 100 } },
        { "left, 20 wide", left.get(), &left->getDragHandle(), &left->getEditor(), 20, 50, { -6, 9, 32, 32 }, { 20, 0, 0, 50 } },
        { "left, 37 high", left.get(), &left->getDragHandle(), &left->getEditor(), 100, 37, { 0, 2, 32, 32 }, { 32, 0, 68, 37 } },
        { "left, 27 high", left.get(), &left->getDragHandle(), &left->getEditor(), 100, 27, { 0, -2, 32, 32 }, { 32, 0, 68, 27 } },
    };

    for (const auto& tc : cases)
    {
        SCOPED_TRACE (tc.what);
        // setSize() calls resized() before it returns, so the bounds can be read at once.
        tc.wrapper->setSize (tc.w, tc.h);
        EXPECT_EQ (tc.handle->getBounds(), tc.handleBounds);
        EXPECT_EQ (tc.editor->getBounds(), tc.editorBounds);
    }
}

TEST (ExtraDragWrapper, HandsInitialiseAndTheObjectToTheEditor)
{
    mothernode object;
    auto wrapper = make<Top> (&object);

    EXPECT_EQ (wrapper->getEditor().getObject(), &object);

    // The smallest node that can be passed: the editor stores only the pointer, so an invalid tree
    // and no undo manager are enough.
    struct Node : public ObjectWithValueTree
    {
        juce::ValueTree getValueTree() const override       { return {}; }
        juce::UndoManager* getUndoManager() const override  { return nullptr; }
    } node;

    wrapper->initialise (&node);
    EXPECT_EQ (wrapper->getEditor().initialisedWith, &node);

    wrapper->initialise (nullptr);
    EXPECT_EQ (wrapper->getEditor().initialisedWith, nullptr) << "no node is passed on as none";
    // Two calls for two calls: building the wrapper does not initialise the editor.
    EXPECT_EQ (wrapper->getEditor().numInitialiseCalls, 2);
}

// Follows the whole path from a registered creator to the component on screen: the node is created
// from a tree, the node component builds the wrapper, and the wrapper's editor and handle both
// have to lead back to that node.
TEST (ExtraDragWrapper, ANodePathRegisteredWithOneLineShowsTheWrapper)
{
    NodePropertyRegistry::ScopedReference registry;
    DspNetwork network (juce::ValueTree ("Network"), nullptr);

    // The blend node's wrapper, with an editor of the blend editor's size.
    const auto installed = ExtraComponentCreatorMap::getInstalledCreators();
    // The entry is in place only around the creation of the node. The creators are put back before
    // the node component is built, and the wrapper still has to appear.
    ExtraComponentCreatorMap::addCreators ({ { "control.blend", Left::createExtraComponent } });

    juce::ValueTree tree ("Node", { { "ID", "blend1" }, { "FactoryPath", "control.blend" } });
    // The node is created from a tree that already sits in the network's root tree; both handles
    // refer to the same data.
    network.getRootTree().appendChild (tree, nullptr);
    auto* blend = network.createFromValueTree (false, tree);

    // Later tests see the installed editors again.
    ExtraComponentCreatorMap::setCreators (installed);

    // Checked only after the creators are restored, because a failing ASSERT leaves the test at
    // once and would otherwise leave the changed list to later tests.
    ASSERT_NE (blend, nullptr) << network.getLastCreationError();

    // Declared before the component that uses it, so it is destroyed after it.
    kobu::PooledUIUpdater updater;
    NodeComponent component (blend, &updater);

    auto* wrapper = dynamic_cast<Left*> (component.getExtraComponent());
    ASSERT_NE (wrapper, nullptr);
    EXPECT_EQ (wrapper->getBounds(), juce::Rectangle<int> (0, 0, 256, 50));
    // The node component takes the wrapper's size, 224 + 32 wide, and adds nothing of its own.
    EXPECT_EQ (component.getBounds(), juce::Rectangle<int> (0, 0, 256, 50));
    EXPECT_EQ (wrapper->getEditor().initialisedWith, blend) << "the node component hands the node on";

    // getObjectPtr() is cast without a check, so the cast relies on the blend node's object being
    // a mothernode.
    auto* object = static_cast<mothernode*> (dynamic_cast<InterpretedCableNode*> (blend)->getObjectPtr());
    EXPECT_EQ (wrapper->getEditor().getObject(), object);

    EXPECT_EQ (wrapper->getDragHandle().getSourceNodeFromParent(), blend);

    // The description names the node by its ID, not by a pointer.
    const auto drag = wrapper->getDragHandle().getDragDescription();
    EXPECT_EQ (drag["ID"].toString(), "blend1");
    EXPECT_TRUE ((bool) drag["Automated"]);
}

} // namespace vantra
