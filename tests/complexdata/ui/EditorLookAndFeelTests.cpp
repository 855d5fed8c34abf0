// The look-and-feel that an owner gives a complex-data editor: which one the editor draws
// with, which one it owns and deletes, and that a component never keeps a deleted one.

#include "complexdata/ui/TableEditor.h"

#include <gtest/gtest.h>

namespace kobu
{

namespace
{
    struct CountedLookAndFeel : public juce::LookAndFeel_V4
    {
        explicit CountedLookAndFeel (int& counter) : deletions (counter) {}
        ~CountedLookAndFeel() override                  { ++deletions; }

        int& deletions;
    };
} // namespace

TEST (EditorLookAndFeel, AnOwnedOneIsDeletedWhenReplacedOrWithTheEditorAndALentOneNever)
{
    int deleted = 0;
    auto* first = new CountedLookAndFeel (deleted);
    auto* second = new CountedLookAndFeel (deleted);
    CountedLookAndFeel lent (deleted);

    {
        TableEditor editor;
        ComplexDataUIBase::EditorBase& base = editor;

        base.setEditorLookAndFeel (first, true);
        EXPECT_EQ (&editor.getLookAndFeel(), first);
        EXPECT_EQ (base.getEditorLookAndFeel(), first);
        EXPECT_EQ (base.getOwnedLookAndFeel(), first);

        // The same one again stays; another owned one takes its place and deletes it.
        base.setEditorLookAndFeel (first, true);
        EXPECT_EQ (deleted, 0);
        base.setEditorLookAndFeel (second, true);
        EXPECT_EQ (deleted, 1) << "the first one went";
        EXPECT_EQ (&editor.getLookAndFeel(), second);

        // A lent one is used, and the owned one stays owned until the editor goes.
        base.setEditorLookAndFeel (&lent, false);
        EXPECT_EQ (&editor.getLookAndFeel(), &lent);
        EXPECT_EQ (base.getOwnedLookAndFeel(), second);
        EXPECT_EQ (deleted, 1);

        // Null: the editor draws with what it inherits again.
        base.setEditorLookAndFeel (nullptr, false);
        EXPECT_EQ (base.getEditorLookAndFeel(), nullptr);
        EXPECT_EQ (&editor.getLookAndFeel(), &juce::LookAndFeel::getDefaultLookAndFeel());
    }

    EXPECT_EQ (deleted, 2) << "the owned one goes with the editor, the lent one stays";
}

TEST (EditorLookAndFeel, AnEditorThatIsNoComponentStillOwnsWhatItIsGiven)
{
    struct PlainEditor : public ComplexDataUIBase::EditorBase
    {
        void setComplexDataUIBase (ComplexDataUIBase*) override {}
    };

    int deleted = 0;

    {
        PlainEditor editor;
        editor.setEditorLookAndFeel (new CountedLookAndFeel (deleted), true);
        EXPECT_NE (editor.getEditorLookAndFeel(), nullptr);
        editor.setEditorLookAndFeel (new CountedLookAndFeel (deleted), true);
        EXPECT_EQ (deleted, 1);
    }

    EXPECT_EQ (deleted, 2);
}

} // namespace kobu
