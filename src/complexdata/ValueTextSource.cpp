#include "complexdata/ValueTextSource.h"

namespace kobu
{

ValueTextSource::ValueTextSource() = default;
ValueTextSource::~ValueTextSource() = default;

void ValueTextSource::setConverter (ValueToTextConverter::CustomConverter::Ptr newConverter)
{
    {
        const juce::SpinLock::ScopedLockType sl (lock);
        std::swap (converter, newConverter);
    }

    // The converter that was set goes here, outside the lock.
}

ValueToTextConverter::CustomConverter::Ptr ValueTextSource::getConverter() const
{
    const juce::SpinLock::ScopedLockType sl (lock);
    return converter;
}

} // namespace kobu
