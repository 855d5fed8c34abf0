// An element reader of an assignable object reads the element as it is now, and void once the
// object is gone.

#include "scripting/api/AssignableObject.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>

namespace kobu
{

namespace
{
    /** The shape of the MIDI list: 128 integers, -1 outside. */
    struct IntList : public AssignableObject
    {
        void assign (int index, juce::var newValue) override
        {
            if (juce::isPositiveAndBelow (index, (int) values.size()))
                values[(size_t) index] = (int) newValue;
        }

        juce::var getAssignedValue (int index) const override
        {
            return juce::isPositiveAndBelow (index, (int) values.size()) ? values[(size_t) index] : -1;
        }

        int getCachedIndex (const juce::var& indexExpression) const override { return (int) indexExpression; }

        std::array<int, 128> values {};
    };
}

TEST (AssignableObjectIndexedValue, ReadsTheCurrentElementAndVoidOnceTheObjectIsGone)
{
    auto list = std::make_unique<IntList>();
    list->assign (64, 9);

    std::function<juce::var()> element = AssignableObject::IndexedValue (*list, 64);
    std::function<juce::var()> outside = AssignableObject::IndexedValue (*list, 200);

    EXPECT_EQ ((int) element(), 9);
    EXPECT_EQ ((int) outside(), -1);

    list->assign (64, 12);
    EXPECT_EQ ((int) element(), 12);

    list.reset();
    EXPECT_TRUE (element().isVoid());
    EXPECT_TRUE (outside().isVoid());
}

} // namespace kobu
