#pragma once

#include "core/modules/Processor.h"

namespace kobu
{

/** One named part of a user preset.

    A state manager writes its part as one child tree of the preset (exportAsValueTree(), an
    invalid tree when it has nothing to store) and reads it back (restoreFromValueTree()). When
    a loaded preset has no child of the manager's type, the manager is reset to its neutral
    state instead (resetUserPresetState()).

    The user preset handler keeps its managers by weak reference, so a manager may go away at
    any time; it is then simply left out.
*/
class UserPresetStateManager : public RestorableObject
{
public:
    ~UserPresetStateManager() override
    {
        masterReference.clear();
    }

    /** The type of the child tree that this manager writes into a preset. */
    virtual juce::Identifier getUserPresetStateId() const = 0;

    /** Puts the state back to neutral when a preset carries nothing for this manager. */
    virtual void resetUserPresetState() = 0;

private:
    JUCE_DECLARE_WEAK_REFERENCEABLE (UserPresetStateManager)
};

} // namespace kobu
