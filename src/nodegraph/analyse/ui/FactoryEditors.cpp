// The interface side of the "analyse" family: the analysers' display editors with the shared
// editor map, and their displays with the ring-buffer display factory, listed once by the
// product's editor at start-up.

#include "nodegraph/analyse/Factory.h"

#include "complexdata/FFT.h"
#include "complexdata/GonioMeter.h"
#include "complexdata/Oscilloscope.h"
#include "nodegraph/analyse/ui/AnalyserEditors.h"
#include "nodegraph/interpreted/ExtraComponentCreatorMap.h"
#include "nodegraph/ui/DataEditors.h"

#include <mutex>

namespace vantra::analyse
{

namespace
{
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
        using Holder = data::dynamic::displaybuffer;
        creators["analyse.fft"] = data::ui::createSlotEditor<ui::fft_editor, Holder>;
        creators["analyse.oscilloscope"] = data::ui::createSlotEditor<ui::osc_editor, Holder>;
        creators["analyse.goniometer"] = data::ui::createSlotEditor<ui::gon_editor, Holder>;
        ExtraComponentCreatorMap::addCreators (creators);
    });
}

} // namespace vantra::analyse
