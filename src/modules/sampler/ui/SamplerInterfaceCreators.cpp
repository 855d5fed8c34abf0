// The interface side of the sampler: the editors of its multi-sample providers and its
// floating-tile panel, installed with the engine's and the tile's factories.

#include "modules/sampler/ui/SampleMapBrowser.h"
#include "modules/sampler/ui/SamplerWaveformConnection.h"
#include "modules/sampler/ui/XYZSFZProviderEditor.h"
#include "modules/sampler/ui/XYZSampleMapProviderEditor.h"
#include "resources/handlers/FrontendHandler.h"
#include "ui/tiles/FloatingTile.h"

#include <mutex>

namespace kobu
{

void SamplerSetup::installInterfaceCreators()
{
    static std::once_flag installed;

    std::call_once (installed, []
    {
        XYZSampleMapProvider::setEditorCreator (XYZSampleMapProvider::getStaticId(), [] (XYZSampleMapProvider& p) -> ComplexDataUIBase::EditorBase*
        {
            return new XYZSampleMapProvider::Editor (p);
        });

        XYZSampleMapProvider::setEditorCreator (XYZSFZProvider::getStaticId(), [] (XYZSampleMapProvider& p) -> ComplexDataUIBase::EditorBase*
        {
            // Only providers of the id "SFZ" ask this creator.
            return new XYZSFZProvider::Editor (static_cast<XYZSFZProvider&> (p));
        });

        // A script waveform whose "processorId" names a sampler shows its sounds.
        ScriptCreatedComponentWrappers::AudioWaveformWrapper::setSamplerDisplayCreator (&SamplerWaveformConnection::create);

        FloatingTile::ContentFactory::registerContentType (SampleMapBrowser::getPanelTypeId(), [] (FloatingTile* tile)
        {
            return std::unique_ptr<juce::Component> (std::make_unique<SampleMapBrowser> (tile));
        });
    });
}

} // namespace kobu
