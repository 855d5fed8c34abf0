// The interface side of the "analyse" family: the analysers' display editors with the shared
// editor map, and their displays with the ring-buffer display factory, listed once by the
// product's editor at start-up.

#include "nodegraph/analyse/Factory.h"

#include "nodegraph/analyse/FFT.h"
#include "nodegraph/analyse/GonioMeter.h"
#include "nodegraph/analyse/Oscilloscope.h"
#include "nodegraph/analyse/ui/AnalyserEditors.h"
#include "nodegraph/interpreted/ExtraComponentCreatorMap.h"

#include <mutex>

namespace vantra::analyse
{

namespace
{
    /** The editor of an analyser, made for its display-buffer holder. */
    template <class Editor>
    juce::Component* createEditor (void* holder, kobu::PooledUIUpdater* updater)
    {
        return new Editor (updater, static_cast<data::dynamic::displaybuffer*> (holder));
    }

    template <class Display>
    void registerDisplay (int propertyType)
    {
        kobu::RingBufferDisplayFactory::registerCreator (propertyType, [] { return std::make_unique<Display>(); });
    }
} // namespace

void Factory::installEditors()
{
    static std::once_flag installed;

    std::call_once (installed, []
    {
        registerDisplay<ui::simple_fft_display> (Helpers::FFT::propertyType);
        registerDisplay<ui::simple_osc_display> (Helpers::Oscilloscope::propertyType);
        registerDisplay<ui::simple_gon_display> (Helpers::GonioMeter::propertyType);

        ExtraComponentCreatorMap::CreatorList creators;
        creators["analyse.fft"] = createEditor<ui::fft_editor>;
        creators["analyse.oscilloscope"] = createEditor<ui::osc_editor>;
        creators["analyse.goniometer"] = createEditor<ui::gon_editor>;
        ExtraComponentCreatorMap::addCreators (creators);
    });
}

} // namespace vantra::analyse
