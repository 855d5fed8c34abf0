// The modulator chain factory's menu: one submenu per modulator family. Kept out of the
// engine's files because it needs the GUI module.

#include "core/modulation/ModulatorFactories.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace kobu
{

int ModulatorChainFactoryType::fillPopupMenu (juce::PopupMenu& m, int startIndex)
{
    juce::PopupMenu voiceStartMenu, timeVariantMenu, envelopeMenu;

    int index = voiceStartFactory->fillPopupMenu (voiceStartMenu, startIndex);
    m.addSubMenu ("VoiceStart", voiceStartMenu);

    index = timeVariantFactory->fillPopupMenu (timeVariantMenu, index);
    m.addSubMenu ("TimeVariant", timeVariantMenu);

    index = envelopeFactory->fillPopupMenu (envelopeMenu, index);
    m.addSubMenu ("Envelopes", envelopeMenu);

    return index;
}

} // namespace kobu
