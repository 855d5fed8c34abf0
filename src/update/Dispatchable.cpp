#include "update/Dispatchable.h"

namespace kobu
{

Dispatchable::Dispatchable()
{
    // Creates the weak-reference record now: jobs for this object may be posted from several
    // threads at once, and the record that JUCE makes on first use is made without a lock.
    masterReference.getSharedPointer (this);
}

Dispatchable::~Dispatchable()
{
    masterReference.clear();
}

} // namespace kobu
