#include "complexdata/ui/KobuAudioThumbnail.h"

#include <cmath>

namespace kobu
{

/** The worker: waits for a job and computes it; it watches its exit flag at every step. */
class KobuAudioThumbnail::LoadingThread : public juce::Thread
{
public:
    explicit LoadingThread (KobuAudioThumbnail& o) : juce::Thread ("Thumbnail Generator"), owner (o) {}

    void run() override
    {
        while (! threadShouldExit())
        {
            wait (-1);

            if (threadShouldExit())
                return;

            Job job;

            {
                const juce::ScopedLock sl (owner.lock);

                if (! owner.jobPending)
                    continue;

                job = owner.pendingJob;
                owner.jobPending = false;
                owner.pendingJob.material = nullptr;
            }

            owner.compute (job, [this] { return threadShouldExit(); });
        }
    }

private:
    KobuAudioThumbnail& owner;
};

//==============================================================================
KobuAudioThumbnail::KobuAudioThumbnail()
    : spectrumParameters (new Spectrum2D::Parameters())
{
    // Set here, so that the worker only ever reads the parameters.
    spectrumParameters->set ("FFTSize", Spectrum2D::Parameters::defaultOrder);

    setColour (bgColour, juce::Colour (0x00000000));
    setColour (fillColour, juce::Colour (0xaaffffff));
    setColour (outlineColour, juce::Colour (0xffffffff));
    setLookAndFeel (&defaultLaf);
    setInterceptsMouseClicks (false, false);

    // Started with the first material that needs it.
    loadingThread = std::make_unique<LoadingThread> (*this);
}

KobuAudioThumbnail::~KobuAudioThumbnail()
{
    beingDeleted = true;

    // The worker leaves at its next step; wait for it rather than have it killed.
    loadingThread->signalThreadShouldExit();
    loadingThread->notify();
    loadingThread->waitForThreadToExit (-1);
    cancelPendingUpdate();
    setLookAndFeel (nullptr);
}

int KobuAudioThumbnail::RenderOptions::getStepFactor() const noexcept
{
    // A manual factor whose integer part is below 1 would give a step of 0 samples: the
    // thumbnail chooses then, as with -1.
    if (manualDownSampleFactor == -1.0f || ! std::isfinite (manualDownSampleFactor) || manualDownSampleFactor < 1.0f)
        return 1;

    return (int) juce::jmin (manualDownSampleFactor, 65536.0f);
}

juce::int64 KobuAudioThumbnail::RenderOptions::getSamplesToCompute (juce::int64 numSamples) const noexcept
{
    return numSamples / (juce::int64) getStepFactor();
}

bool KobuAudioThumbnail::RenderOptions::operator== (const RenderOptions& o) const noexcept
{
    return displayMode == o.displayMode
        && manualDownSampleFactor == o.manualDownSampleFactor
        && multithreadThreshold == o.multithreadThreshold
        && drawHorizontalLines == o.drawHorizontalLines
        && scaleVertically == o.scaleVertically
        && displayGain == o.displayGain
        && useRectList == o.useRectList
        && forceSymmetry == o.forceSymmetry
        && dynamicOptions == o.dynamicOptions;
}

KobuAudioThumbnail::LookAndFeelMethods& KobuAudioThumbnail::getMethods()
{
    if (&getLookAndFeel() != &defaultLaf)
        if (auto* m = dynamic_cast<LookAndFeelMethods*> (&getLookAndFeel()))
            return *m;

    // Only the default of its own: the methods of the display it sits in.
    if (auto* parent = getParentComponent())
        if (auto* m = dynamic_cast<LookAndFeelMethods*> (&parent->getLookAndFeel()))
            return *m;

    return defaultLaf;
}

void KobuAudioThumbnail::setRenderOptions (const RenderOptions& newOptions)
{
    if (newOptions == options)
        return;

    options = newOptions;
    rebuild();
}

void KobuAudioThumbnail::setMultithreadThreshold (int numSamples)
{
    auto o = options;
    o.multithreadThreshold = numSamples;
    setRenderOptions (o);
}

void KobuAudioThumbnail::askForOptions (bool rebuildWhenChanged)
{
    // Not while the worker is made or goes.
    if (beingDeleted || loadingThread == nullptr)
        return;

    const auto previous = options;
    options = getMethods().getThumbnailRenderOptions (*this, options);
    optionsInitialised = ! options.dynamicOptions;

    if (rebuildWhenChanged && options != previous)
        rebuild();
}

void KobuAudioThumbnail::lookAndFeelChanged()
{
    askForOptions (true);
}

void KobuAudioThumbnail::parentHierarchyChanged()
{
    // The methods may now be the new parent's.
    if (getParentComponent() != nullptr)
        askForOptions (true);
}

//==============================================================================
void KobuAudioThumbnail::setBuffer (const juce::AudioSampleBuffer& source)
{
    Material::Ptr m (new Material());
    const int numChannels = juce::jmin (2, source.getNumChannels());
    m->buffer.setSize (numChannels, source.getNumSamples());

    for (int ch = 0; ch < numChannels; ++ch)
        m->buffer.copyFrom (ch, 0, source, ch, 0, source.getNumSamples());

    setMaterial (m);
}

void KobuAudioThumbnail::setMaterial (Material::Ptr newMaterial)
{
    {
        const juce::ScopedLock sl (lock);
        material = newMaterial;
        isClear = false;
    }

    rebuild();
}

KobuAudioThumbnail::Material::Ptr KobuAudioThumbnail::getMaterial() const
{
    const juce::ScopedLock sl (lock);
    return material;
}

void KobuAudioThumbnail::clear()
{
    {
        const juce::ScopedLock sl (lock);
        material = nullptr;
        jobPending = false;
        pendingJob = {};
        result = {};
        isClear = true;
        installedGeneration = ++requestedGeneration;
    }

    repaint();
}

bool KobuAudioThumbnail::isUpToDate() const
{
    const juce::ScopedLock sl (lock);
    return installedGeneration == requestedGeneration;
}

juce::String KobuAudioThumbnail::getLastComputingThreadName() const
{
    const juce::ScopedLock sl (lock);
    return result.threadName;
}

juce::Path KobuAudioThumbnail::getWaveform (int channel) const
{
    const juce::ScopedLock sl (lock);
    return juce::isPositiveAndBelow (channel, 2) ? result.waveforms[channel] : juce::Path();
}

juce::Rectangle<int> KobuAudioThumbnail::getLaneBounds (juce::Rectangle<int> area, int numChannels, int channel)
{
    if (numChannels < 2)
        return channel == 0 ? area : juce::Rectangle<int>();

    const int half = area.getHeight() / 2;

    if (channel == 0)
        return area.withHeight (area.getHeight() - half);

    return channel == 1 ? area.withTrimmedTop (area.getHeight() - half) : juce::Rectangle<int>();
}

void KobuAudioThumbnail::resized()
{
    rebuild();
}

void KobuAudioThumbnail::rebuild()
{
    Job job;
    bool inline_ = false;

    if (! optionsInitialised && juce::MessageManager::existsAndIsCurrentThread())
        askForOptions (false);

    {
        const juce::ScopedLock sl (lock);

        job.material = material;
        job.width = getWidth();
        job.height = getHeight();
        job.withSpectrum = spectrumAlpha > 0.0f;
        job.options = options;
        job.generation = ++requestedGeneration;

        if (material == nullptr || options.getSamplesToCompute (material->buffer.getNumSamples()) < options.multithreadThreshold)
        {
            inline_ = true;
            jobPending = false;
            pendingJob = {};
        }
        else
        {
            pendingJob = job;
            jobPending = true;
        }
    }

    if (inline_)
    {
        compute (job, [] { return false; });
        return;
    }

    if (! loadingThread->isThreadRunning())
        loadingThread->startThread();

    loadingThread->notify();
}

juce::Path KobuAudioThumbnail::createOutline (const float* data, int numSamples, int width, const std::function<bool()>& shouldStop)
{
    return createOutline (data, numSamples, width, shouldStop, RenderOptions());
}

juce::Path KobuAudioThumbnail::createOutline (const float* data, int numSamples, int width, const std::function<bool()>& shouldStop,
                                              const RenderOptions& options)
{
    juce::Path p;

    // Lone points that fix the vertical bounds to -1 ... 1.
    p.startNewSubPath (0.0f, -1.0f);
    p.startNewSubPath (0.0f, 1.0f);

    if (data == nullptr || numSamples <= 0 || width <= 0)
        return p;

    const float gain = std::isfinite (options.displayGain) ? options.displayGain : 0.0f;
    auto v = [gain] (float x) { return std::isfinite (x) ? juce::jlimit (-1.0f, 1.0f, x * gain) : 0.0f; };
    p.startNewSubPath (0.0f, 0.0f);

    if (numSamples <= width)
    {
        // At most one sample per pixel: one vertex per sample.
        for (int i = 1; i < numSamples; ++i)
            p.lineTo ((float) i, -v (data[i]));

        p.lineTo ((float) numSamples, 0.0f);
        p.closeSubPath();
        return p;
    }

    const int step = (int) juce::jmin ((juce::int64) numSamples,
                                       (juce::int64) juce::jmax (1, numSamples / width) * options.getStepFactor());

    for (int i = step; i < numSamples; i += step)
    {
        if (shouldStop && shouldStop())
            return p;

        const auto r = juce::FloatVectorOperations::findMinAndMax (data + i, juce::jmin (step, numSamples - i));
        p.lineTo ((float) i, -v (juce::jmax (r.getEnd(), 0.0f)));
    }

    for (int i = numSamples - 1; i >= 0; i -= step)
    {
        if (shouldStop && shouldStop())
            return p;

        const auto r = juce::FloatVectorOperations::findMinAndMax (data + i, juce::jmin (step, numSamples - i));
        p.lineTo ((float) i, -v (juce::jmin (r.getStart(), 0.0f)));
    }

    p.closeSubPath();
    return p;
}

void KobuAudioThumbnail::compute (const Job& job, const std::function<bool()>& shouldStop)
{
    Result r;
    r.threadName = juce::Thread::getCurrentThread() != nullptr ? juce::Thread::getCurrentThread()->getThreadName()
                                                                : juce::String ("message thread");

    // The job's counted reference keeps its samples alive, whatever is loaded meanwhile.
    if (auto* m = job.material.get())
    {
        const auto& b = m->buffer;
        r.numChannels = juce::jmin (2, b.getNumChannels());
        const juce::Rectangle<int> area (0, 0, job.width, job.height);

        for (int ch = 0; ch < r.numChannels; ++ch)
        {
            auto p = createOutline (b.getReadPointer (ch), b.getNumSamples(), job.width, shouldStop, job.options);
            const auto lane = getLaneBounds (area, r.numChannels, ch).toFloat();
            const auto bounds = juce::Rectangle<float> (0.0f, -1.0f, (float) juce::jmax (1, b.getNumSamples()), 2.0f);

            if (! lane.isEmpty())
                p.applyTransform (juce::RectanglePlacement (juce::RectanglePlacement::stretchToFit).getTransformToFit (bounds, lane));

            r.waveforms[ch] = p;
        }

        if (job.withSpectrum && b.getNumChannels() > 0 && ! shouldStop())
        {
            Spectrum2D spectrum (this, b);
            spectrum.parameters = spectrumParameters;
            r.spectrum = spectrum.createSpectrumImage (spectrum.createSpectrumBuffer());
        }
    }

    if (shouldStop())
        return;

    {
        const juce::ScopedLock sl (lock);

        // Material replaced meanwhile: its own computation follows.
        if (job.generation != requestedGeneration)
            return;

        result = std::move (r);
        installedGeneration = job.generation;
    }

    if (juce::MessageManager::existsAndIsCurrentThread())
        repaint();
    else
        triggerAsyncUpdate();
}

void KobuAudioThumbnail::handleAsyncUpdate()
{
    repaint();
}

//==============================================================================
void KobuAudioThumbnail::paint (juce::Graphics& g)
{
    const juce::ScopedLock sl (lock);

    if (isClear || result.numChannels == 0)
        return;

    auto& m = getMethods();
    const auto area = getLocalBounds();

    if (result.spectrum.isValid() && spectrumAlpha > 0.0f)
    {
        g.setOpacity (spectrumAlpha);
        m.drawSpectrumImage (g, *this, result.spectrum, area);
        g.setOpacity (1.0f);
    }

    for (int ch = 0; ch < result.numChannels; ++ch)
    {
        const auto lane = getLaneBounds (area, result.numChannels, ch);
        m.drawThumbnailBackground (g, *this, lane);
        m.drawThumbnailPath (g, *this, lane.toFloat(), result.waveforms[ch]);
    }
}

void KobuAudioThumbnail::LookAndFeelMethods::drawThumbnailBackground (juce::Graphics& g, KobuAudioThumbnail& th, juce::Rectangle<int> lane)
{
    g.setColour (th.findColour (bgColour));
    g.fillRect (lane);
}

void KobuAudioThumbnail::LookAndFeelMethods::drawThumbnailRange (juce::Graphics& g, KobuAudioThumbnail&, juce::Rectangle<float> area,
                                                                  int, juce::Colour rangeColour, bool rangeEnabled)
{
    // A faint fill with its two edges as lines, brighter when the range is active.
    g.setColour (rangeColour.withMultipliedAlpha (rangeEnabled ? 0.08f : 0.04f));
    g.fillRect (area);
    g.setColour (rangeColour.withMultipliedAlpha (rangeEnabled ? 0.4f : 0.2f));
    g.fillRect (area.withWidth (juce::jmin (1.0f, area.getWidth())));
    g.fillRect (area.withLeft (juce::jmax (area.getX(), area.getRight() - 1.0f)));
}

void KobuAudioThumbnail::LookAndFeelMethods::drawThumbnailRuler (juce::Graphics& g, KobuAudioThumbnail& th, int xPosition)
{
    const auto h = (float) th.getHeight();
    g.setColour (juce::Colour (0xffd3d3d3).withAlpha ((juce::uint8) 0x0d));
    g.fillRect ((float) xPosition, 0.0f, xPosition == 0 ? 5.0f : 10.0f, h);
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x99));
    g.drawLine ((float) xPosition, 0.0f, (float) xPosition, h, 0.5f);
}

void KobuAudioThumbnail::LookAndFeelMethods::drawThumbnailText (juce::Graphics& g, KobuAudioThumbnail&, const juce::String& text,
                                                                 juce::Rectangle<int> area, juce::Colour textColour)
{
    g.setColour (juce::Colours::black.withAlpha (0.4f));
    g.fillRoundedRectangle (area.toFloat(), 2.0f);
    g.setColour (textColour);
    g.setFont (juce::Font (14.0f, juce::Font::bold));
    g.drawText (text, area, juce::Justification::centred, true);
}

KobuAudioThumbnail::RenderOptions KobuAudioThumbnail::LookAndFeelMethods::getThumbnailRenderOptions (KobuAudioThumbnail&, const RenderOptions& current)
{
    return current;
}

void KobuAudioThumbnail::LookAndFeelMethods::drawThumbnailPath (juce::Graphics& g, KobuAudioThumbnail& th, juce::Rectangle<float>, const juce::Path& p)
{
    g.setColour (th.findColour (fillColour).withMultipliedAlpha (th.waveformAlpha));
    g.fillPath (p);
    g.setColour (th.findColour (outlineColour).withMultipliedAlpha (th.waveformAlpha));
    g.strokePath (p, juce::PathStrokeType (1.0f));
}

void KobuAudioThumbnail::LookAndFeelMethods::drawSpectrumImage (juce::Graphics& g, KobuAudioThumbnail&, const juce::Image& image, juce::Rectangle<int> area)
{
    if (! image.isValid() || g.getClipBounds().isEmpty())
        return;

    // Frames (rows) run from left to right, bins (columns) from the bottom up.
    const int iw = image.getWidth();
    const int ih = image.getHeight();
    const auto t = juce::AffineTransform::translation ((float) -(iw / 2), (float) -(ih / 2))
                       .rotated (-juce::MathConstants<float>::halfPi)
                       .scaled ((float) area.getWidth() / (float) ih, (float) area.getHeight() / (float) iw)
                       .translated ((float) (area.getX() + area.getWidth() / 2), (float) (area.getY() + area.getHeight() / 2));

    g.drawImageTransformed (image, t);
}

} // namespace kobu
