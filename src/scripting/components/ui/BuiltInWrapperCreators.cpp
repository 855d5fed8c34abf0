/*
 * Fills the wrapper registry with one creator function per component type. install() runs add()
 * once for each kind, and add() binds a type name to a small function that makes the matching
 * wrapper for a holder and an index. Looking up a type name therefore needs install() to have run
 * before.
 */
#include "scripting/components/ui/BuiltInWrapperCreators.h"

#include "scripting/components/ui/AudioWaveformWrapper.h"
#include "scripting/components/ui/ButtonWrapper.h"
#include "scripting/components/ui/ComboBoxWrapper.h"
#include "scripting/components/ui/FloatingTileWrapper.h"
#include "scripting/components/ui/ImageWrapper.h"
#include "scripting/components/ui/LabelWrapper.h"
#include "scripting/components/ui/MultipageDialogWrapper.h"
#include "scripting/components/ui/PanelWrapper.h"
#include "scripting/components/ui/SliderPackWrapper.h"
#include "scripting/components/ui/SliderWrapper.h"
#include "scripting/components/ui/TableWrapper.h"
#include "scripting/components/ui/ViewportWrapper.h"
#include "scripting/components/ui/WebViewWrapper.h"
#include "scripting/components/dynamic/ui/DynamicComponentWrapper.h"

#include <mutex>

namespace kobu
{

namespace builtInWrapperCreators
{
    /** Registers the creator of one component type, which makes a wrapper of that kind. */
    template <typename WrapperType>
    void add (const char* componentType)
    {
        // The lambda captures nothing: the wrapper class is fixed by the template argument, so the
        // creator holds no state and can be called any number of times.
        ScriptCreatedComponentWrapper::registerCreator (componentType,
            [] (ScriptCreatedComponentWrapper::Holder& holder, int index) -> std::unique_ptr<ScriptCreatedComponentWrapper>
            {
                // Each WrapperType must derive from ScriptCreatedComponentWrapper and have a
                // constructor that takes the holder and the index, or the instantiation in
                // install() does not compile. The caller owns the result.
                return std::make_unique<WrapperType> (holder, index);
            });
    }
} // namespace builtInWrapperCreators

void BuiltInWrapperCreators::install()
{
    static std::once_flag once;

    // Callers that arrive during the first run wait until it has finished, so none returns to a
    // half-filled registry. If a registration throws, the flag stays unset and the next call
    // starts again from the first line.
    std::call_once (once, []
    {
        builtInWrapperCreators::add<ScriptCreatedComponentWrappers::SliderWrapper> ("ScriptSlider");
        builtInWrapperCreators::add<ScriptCreatedComponentWrappers::ButtonWrapper> ("ScriptButton");
        builtInWrapperCreators::add<ScriptCreatedComponentWrappers::LabelWrapper> ("ScriptLabel");
        builtInWrapperCreators::add<ScriptCreatedComponentWrappers::ComboBoxWrapper> ("ScriptComboBox");
        builtInWrapperCreators::add<ScriptCreatedComponentWrappers::PanelWrapper> ("ScriptPanel");
        builtInWrapperCreators::add<ScriptCreatedComponentWrappers::SliderPackWrapper> ("ScriptSliderPack");
        builtInWrapperCreators::add<ScriptCreatedComponentWrappers::TableWrapper> ("ScriptTable");
        builtInWrapperCreators::add<ScriptCreatedComponentWrappers::AudioWaveformWrapper> ("ScriptAudioWaveform");
        // This name begins with "Scripted", unlike the others; the key has to be spelled as the
        // component type is.
        builtInWrapperCreators::add<ScriptCreatedComponentWrappers::ViewportWrapper> ("ScriptedViewport");
        builtInWrapperCreators::add<ScriptCreatedComponentWrappers::ImageWrapper> ("ScriptImage");
        builtInWrapperCreators::add<ScriptCreatedComponentWrappers::FloatingTileWrapper> ("ScriptFloatingTile");
        builtInWrapperCreators::add<ScriptCreatedComponentWrappers::WebViewWrapper> ("ScriptWebView");
        builtInWrapperCreators::add<ScriptCreatedComponentWrappers::MultipageDialogWrapper> ("ScriptMultipageDialog");
        builtInWrapperCreators::add<ScriptCreatedComponentWrappers::DynamicComponentWrapper> ("ScriptDynamicContainer");
    });
}

} // namespace kobu
