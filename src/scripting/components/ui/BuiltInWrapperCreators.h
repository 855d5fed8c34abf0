#pragma once

namespace kobu
{

//==============================================================================
/**
    The creators of the wrapper kinds that the framework brings (sliders, buttons, labels,
    combo boxes, panels, slider packs, tables, waveforms, viewports, images, floating tiles,
    web views, multi-page dialogs and dynamic containers), registered with the wrapper
    registry (ScriptCreatedComponentWrapper::registerCreator()) by component type.

    They live apart from the wrapper base, so that the base knows none of its concrete
    kinds. The content component installs them before it builds its first interface.

    Message thread.
*/
struct BuiltInWrapperCreators
{
    /** Registers the creators; only the first call does anything. */
    static void install();
};

} // namespace kobu
