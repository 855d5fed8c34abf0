// The dialog's keyboard focus order: depth first, each component before its children, only
// components that want the focus and are not disabled themselves, no wrap-around.

#include "multipage/factory/ui/TextInput.h"
#include "multipage/ui/Dialog.h"
#include "multipage/ui/DialogTabTraverser.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <memory>
#include <vector>

namespace kobu::multipage::test
{

// The tree is built from bare components without a dialog or a window, so the expected order rests
// on the tree, the focus wishes and the enabled flags set here.
TEST (MultipageTabTraverser, OrderOfAComponentTree)
{
    // root -> a (focusable) -> a1 (focusable); root -> b (disabled, not focusable) -> b1
    // (focusable: a disabled parent does not count); root -> c (focusable, disabled);
    // root -> d (focusable).
    juce::Component root, a, a1, b, b1, c, d;
    root.addAndMakeVisible (a);
    a.addAndMakeVisible (a1);
    root.addAndMakeVisible (b);
    b.addAndMakeVisible (b1);
    root.addAndMakeVisible (c);
    root.addAndMakeVisible (d);

    // b is not in this list, so the walk has to pass through a component that takes no focus
    // itself to reach b1.
    for (auto* focusable : { &a, &a1, &b1, &c, &d })
        focusable->setWantsKeyboardFocus (true);

    // In JUCE isEnabled() is also false for a child of a disabled parent. b1 is still expected in
    // the order, so the traverser has to go by the component's own flag.
    b.setEnabled (false);
    c.setEnabled (false);

    Dialog::TabTraverser traverser (root);
    EXPECT_EQ (traverser.getAllComponents (&root), (std::vector<juce::Component*> { &a, &a1, &b1, &d }));
    EXPECT_EQ (traverser.getAllComponents (&a), (std::vector<juce::Component*> { &a, &a1 })) << "the parent itself counts";

    // The last row starts at c, which is not in the order itself: the search goes by the place in
    // the tree and finds d behind it. From d nothing follows, hence null.
    const struct { juce::Component* current; juce::Component* next; } steps[] =
    {
        { &a, &a1 }, { &a1, &b1 }, { &b1, &d }, { &d, nullptr }, { &c, &d },
    };

    for (const auto& s : steps)
    {
        EXPECT_EQ (traverser.getNextComponent (s.current), s.next);
        // Going backwards is expected to give null in each row, even from a1, which has a ahead of
        // it.
        EXPECT_EQ (traverser.getPreviousComponent (s.current), nullptr);
    }

    // The default is the root given to the constructor, not the parent passed in.
    EXPECT_EQ (traverser.getDefaultComponent (&d), &root);
}

TEST (MultipageTabTraverser, TheDialogOrdersItsInputsAsThePageDoes)
{
    const auto description = juce::JSON::parse (R"({"Children": [{"Type": "List", "Children": [
        {"Type": "TextInput", "ID": "first", "Text": "First"}, {"Type": "TextInput", "ID": "second", "Text": "Second"}]}]})");
    State::Ptr state (new State (description));

    {
        // The inner block ends the dialog, which was made with a reference to the state, before
        // the state shuts down.
        Dialog dialog (description, *state);
        dialog.refreshCurrentPage();

        auto traverser = dialog.createKeyboardFocusTraverser();
        ASSERT_NE (dynamic_cast<Dialog::TabTraverser*> (traverser.get()), nullptr);
        EXPECT_TRUE (dialog.isKeyboardFocusContainer());

        auto* firstInput = dynamic_cast<factory::TextInput*> (dialog.findPageBaseForID ("first"));
        auto* secondInput = dynamic_cast<factory::TextInput*> (dialog.findPageBaseForID ("second"));
        ASSERT_NE (firstInput, nullptr);
        ASSERT_NE (secondInput, nullptr);
        // The focus goes to the editor inside each element, so the editors are looked up in the
        // order, not the elements.
        juce::Component* first = &firstInput->getEditor();
        juce::Component* second = &secondInput->getEditor();

        const auto all = traverser->getAllComponents (&dialog);
        const auto firstAt = std::find (all.begin(), all.end(), first);
        const auto secondAt = std::find (all.begin(), all.end(), second);
        ASSERT_NE (firstAt, all.end());
        ASSERT_NE (secondAt, all.end());
        // The comparison means something only after both searches succeeded: a missing second
        // editor would give end(), which also lies behind the first.
        EXPECT_LT (firstAt, secondAt);
        EXPECT_EQ (traverser->getNextComponent (first), second) << "nothing in between takes the focus";
    }

    state->shutDown();
}

} // namespace kobu::multipage::test
