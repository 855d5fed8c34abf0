#include "complexdata/ModPlotterPropertyObject.h"

namespace kobu
{

ModPlotterPropertyObject::ModPlotterPropertyObject (SimpleRingBuffer* buffer)
    : PropertyObject (buffer)
{
    storeProperty ("BufferLength", defaultLength);
    storeProperty ("NumChannels", 1);
}

bool ModPlotterPropertyObject::validateInt (const juce::Identifier& id, int& value) const
{
    if (id == juce::Identifier ("BufferLength"))
        value = juce::nextPowerOfTwo (juce::jlimit (minLength, maxLength, value));
    else if (id == juce::Identifier ("NumChannels"))
        value = 1;

    return true;
}

void ModPlotterPropertyObject::attachBuffer (SimpleRingBuffer& ring)
{
    ring.setRingBufferSize (1, defaultLength);
}

void ModPlotterPropertyObject::install (SimpleRingBuffer& ring)
{
    if (dynamic_cast<ModPlotterPropertyObject*> (ring.getPropertyObject()) == nullptr)
        ring.setPropertyObject (new ModPlotterPropertyObject (&ring));
}

} // namespace kobu
