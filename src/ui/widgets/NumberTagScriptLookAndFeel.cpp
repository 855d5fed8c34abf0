/*
 * Hands out one reference-counted look-and-feel per controller through a static list. The
 * constructor enters the object in the list and the destructor removes it, so getFor() can find it
 * by the controller's address while someone still holds a pointer.
 */
#include "ui/widgets/NumberTagScriptLookAndFeel.h"

#include "ui/laf/ScriptedLookAndFeelFactory.h"

#include <algorithm>
#include <vector>

namespace kobu
{

namespace numberTagScriptLookAndFeelHelpers
{
    /** The objects that exist, one per controller (message thread only). */
    static std::vector<NumberTagScriptLookAndFeel*>& getLiving()
    {
        // Raw pointers, so the list itself keeps no object alive.
        static std::vector<NumberTagScriptLookAndFeel*> living;
        return living;
    }
}

NumberTagScriptLookAndFeel::Ptr NumberTagScriptLookAndFeel::getFor (MainController& mc)
{
    JUCE_ASSERT_MESSAGE_THREAD

    for (auto* existing : numberTagScriptLookAndFeelHelpers::getLiving())
        if (&existing->mainController == &mc)
            return existing;

    return new NumberTagScriptLookAndFeel (mc);
}

NumberTagScriptLookAndFeel::NumberTagScriptLookAndFeel (MainController& mc)
    : mainController (mc),
      lookAndFeel (ScriptedLookAndFeelFactory::create (&mc))
{
    numberTagScriptLookAndFeelHelpers::getLiving().push_back (this);
}

NumberTagScriptLookAndFeel::~NumberTagScriptLookAndFeel()
{
    auto& living = numberTagScriptLookAndFeelHelpers::getLiving();
    // Without this, a later getFor() would compare against a deleted object.
    living.erase (std::remove (living.begin(), living.end(), this), living.end());
}

} // namespace kobu
