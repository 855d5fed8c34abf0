/*
 * Draws a script FFT's spectrum images and installs the creator through which the FFT makes this
 * view of itself. The watched FFT is not stored here: each paint asks the debug base class for the
 * object, searches for it if it is gone, and reads its flags and images under the holder's debug
 * lock.
 */
#include "scripting/objects/ui/FFTDebugComponent.h"

#include "identifiers/StaticTypefaces.h"
#include "scripting/processors/ProcessorWithScriptingContent.h"

namespace kobu::ScriptingObjects
{

void ScriptFFT::installDebugComponentCreator()
{
    setDebugComponentCreator ([] (ScriptFFT& fft, PooledUIUpdater* updater) -> juce::Component*
    {
        return new FFTDebugComponent (fft, updater);
    });
}

ScriptFFT::FFTDebugComponent::FFTDebugComponent (ScriptFFT& fft, PooledUIUpdater* updater)
    : ComponentForDebugInformation (&fft, dynamic_cast<ApiProviderBase::Holder*> (fft.getScriptProcessor())),
      SimpleTimer (updater, true)
{
    setName ("FFT Display");
    addAndMakeVisible (resizer);
    setSize (500, 500);
}

ScriptFFT::FFTDebugComponent::~FFTDebugComponent()
{
    removeChildComponent (&resizer);
    stop();
}

void ScriptFFT::FFTDebugComponent::resized()
{
    // In a component less than 15 pixels wide or high the corner shrinks with it, so its position
    // does not become negative.
    const auto w = juce::jmin (15, getWidth()), h = juce::jmin (15, getHeight());
    resizer.setBounds (getWidth() - w, getHeight() - h, w, h);
}

void ScriptFFT::FFTDebugComponent::paint (juce::Graphics& g)
{
    // Declared outside the branch so that a lock taken inside it is held until paint returns, over
    // the search and the image reads. Without a holder it stays null.
    std::unique_ptr<juce::ScopedTryReadLock> sl;

    if (auto* h = getHolder())
    {
        sl = std::make_unique<juce::ScopedTryReadLock> (h->getDebugLock());

        if (! sl->isLocked())
            return;
    }

    if (getObject() == nullptr)
        search();

    auto* fft = dynamic_cast<ScriptFFT*> (getObject());

    if (fft == nullptr)
        return;

    if (! fft->isSpectrumEnabled())
    {
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0xB2));
        g.setFont (StaticTypefaces::getDefaultFont (14.0f));
        g.drawText ("Spectrum is disabled", getLocalBounds(), juce::Justification::centred);
        return;
    }

    const auto drawScaled = [&g] (const juce::Image& image, juce::Rectangle<int> area)
    {
        if (! image.isValid())
            return;

        if (image.getWidth() == 0 || image.getHeight() == 0)
        {
            g.drawImageAt (image, area.getX(), area.getY());
            return;
        }

        // Scaling comes first, so the offset is not scaled with it: a 250 x 100 image in a 500 x
        // 250 area at y = 250 is scaled by 2 and 2.5, then moved down by 250.
        g.drawImageTransformed (image, juce::AffineTransform::scale ((float) area.getWidth() / (float) image.getWidth(),
                                                                      (float) area.getHeight() / (float) image.getHeight())
                                           .translated ((float) area.getX(), (float) area.getY()));
    };

    auto area = getLocalBounds();

    if (fft->isInverseEnabled())
    {
        // Taking the top half also shrinks the area to what is left: of 501 pixels the input gets
        // 250 and the output 251.
        auto top = area.removeFromTop (area.getHeight() / 2);
        drawScaled (fft->getInputSpectrum(), top);
        drawScaled (fft->getOutputSpectrum(), area);
    }
    else
    {
        drawScaled (fft->getInputSpectrum(), area);
    }
}

} // namespace kobu::ScriptingObjects
