#include "complexdata/ui/KobuAudioThumbnail.h"

#include <cmath>
#include <limits>
#include <new>

/*  The thumbnail's sources, options and state, and the computation of its shapes on the worker
    thread or at once. The shapes themselves are made in KobuAudioThumbnailWaveforms.cpp, and
    painted in KobuAudioThumbnailPainting.cpp.
*/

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
    setColour (textColour, juce::Colour (0xa2181818));
    setColour (itemColour, juce::Colour (0xffcccccc));
    setLookAndFeel (&defaultLaf);
    setInterceptsMouseClicks (false, false);

    // Kept as an image: the overlays of its owner (ranges, the ruler) repaint often.
    setBufferedToImage (true);

    // Started with the first material that needs it.
    loadingThread = std::make_unique<LoadingThread> (*this);

    // A spectrogram parameter that its owner or a script changes and announces computes the
    // thumbnail again, on the announcing thread (or its worker). The component is the weakly
    // referenced owner: the function is never called once the thumbnail has gone.
    spectrumParameters->notifier.addListener (static_cast<juce::Component&> (*this), [] (juce::Component& c, juce::Identifier, int)
    {
        if (auto* th = dynamic_cast<KobuAudioThumbnail*> (&c); th != nullptr && ! th->beingDeleted)
            th->rebuild();
    }, false);

    // Nothing to compute yet, and nothing to wait for: the (empty) lane is drawn from now on.
    isClear = false;
}

KobuAudioThumbnail::~KobuAudioThumbnail()
{
    beingDeleted = true;
    spectrumParameters->notifier.removeListener (static_cast<juce::Component&> (*this));

    // The worker leaves at its next step; wait for it rather than have it killed.
    loadingThread->signalThreadShouldExit();
    loadingThread->notify();
    loadingThread->waitForThreadToExit (-1);
    cancelPendingUpdate();
    setLookAndFeel (nullptr);
}

int KobuAudioThumbnail::RenderOptions::getStepFactor() const noexcept
{
    // A factor that is no number has no integer part: the thumbnail chooses, as with -1.
    if (manualDownSampleFactor == -1.0f || ! std::isfinite (manualDownSampleFactor))
        return 1;

    return (int) juce::jlimit (-65536.0f, 65536.0f, manualDownSampleFactor);
}

juce::int64 KobuAudioThumbnail::RenderOptions::getSamplesToCompute (juce::int64 numSamples) const noexcept
{
    if (! (manualDownSampleFactor > 0.0f) || ! std::isfinite (manualDownSampleFactor))
        return numSamples;

    // A tiny factor makes more samples than a count holds: as many as it holds.
    const auto n = std::nearbyint ((double) numSamples / (double) manualDownSampleFactor);
    return n >= 9.0e18 ? (juce::int64) 9.0e18 : (juce::int64) n;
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

KobuAudioThumbnail::LookAndFeelMethods* KobuAudioThumbnail::getMethods()
{
    return dynamic_cast<LookAndFeelMethods*> (&getLookAndFeel());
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

    auto* m = getMethods();

    if (m == nullptr)
        return;

    const auto previous = options;
    options = m->getThumbnailRenderOptions (*this, options);
    optionsInitialised = ! options.dynamicOptions;

    if (rebuildWhenChanged && options != previous)
        rebuild();
}

void KobuAudioThumbnail::lookAndFeelChanged()
{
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

KobuAudioThumbnail::Material::Ptr KobuAudioThumbnail::Material::fromBuffers (const juce::var& left, const juce::var& right)
{
    int numLeft = 0, numRight = 0;
    auto* l = SampleBufferValue::samplesOf (left, numLeft);

    if (l == nullptr)
        return nullptr;

    auto* r = SampleBufferValue::samplesOf (right, numRight);

    Material::Ptr m (new Material());
    m->left = left;
    m->right = r != nullptr ? right : juce::var();

    float* channels[] = { l, r };
    const int numSamples = r != nullptr ? juce::jmin (numLeft, numRight) : numLeft;
    m->buffer.setDataToReferTo (channels, r != nullptr ? 2 : 1, numSamples);
    return m;
}

KobuAudioThumbnail::Material::Ptr KobuAudioThumbnail::Material::referTo (const juce::AudioSampleBuffer& source,
                                                                        juce::ReferenceCountedObject* owner)
{
    const int numChannels = juce::jmin (2, source.getNumChannels());

    if (numChannels == 0 || source.getNumSamples() == 0)
        return nullptr;

    Material::Ptr m (new Material());
    m->owner = owner;

    float* channels[] = { const_cast<float*> (source.getReadPointer (0)), const_cast<float*> (source.getReadPointer (numChannels - 1)) };
    m->buffer.setDataToReferTo (channels, numChannels, source.getNumSamples());
    return m;
}

void KobuAudioThumbnail::setBuffer (const juce::var& left, const juce::var& right)
{
    auto m = Material::fromBuffers (left, right);
    bool changes = true;

    {
        const juce::ScopedLock sl (lock);
        currentReader = nullptr;
        readerLength = 0;

        // Nothing shown and nothing to show: the thumbnail stays as it is.
        if (m == nullptr && (material == nullptr || material->buffer.getNumSamples() == 0))
            changes = false;
    }

    if (changes)
        setMaterial (m);
}

void KobuAudioThumbnail::setMaterial (Material::Ptr newMaterial)
{
    {
        const juce::ScopedLock sl (lock);
        material = newMaterial;
        currentReader = nullptr;
        readerLength = 0;
        ++materialSerial;
        isClear = false;
    }

    rebuild();
}

void KobuAudioThumbnail::setReader (juce::AudioFormatReader* newReader, juce::int64 actualNumSamples)
{
    std::unique_ptr<juce::AudioFormatReader> owned (newReader);

    if (owned == nullptr)
    {
        clear();
        return;
    }

    // A length the reader does not have is not read; neither is one a buffer cannot hold.
    auto length = actualNumSamples == -1 ? owned->lengthInSamples : juce::jmin (actualNumSamples, owned->lengthInSamples);
    length = juce::jlimit ((juce::int64) 0, (juce::int64) std::numeric_limits<int>::max(), length);

    {
        const juce::ScopedLock sl (lock);

        if (currentReader.get() != owned.get())
            currentReader = std::shared_ptr<juce::AudioFormatReader> (owned.release());
        else
            owned.release();

        readerLength = length;
        ++materialSerial;
        isClear = false;
    }

    rebuild();
}

double KobuAudioThumbnail::getLengthInSeconds() const
{
    const juce::ScopedLock sl (lock);
    const auto n = currentReader != nullptr ? readerLength : (material != nullptr ? (juce::int64) material->buffer.getNumSamples() : 0);
    return (double) n / sampleRate;
}

void KobuAudioThumbnail::setSampleRate (double newSampleRate)
{
    if (newSampleRate > 0.0 && std::isfinite (newSampleRate))
        sampleRate = newSampleRate;
}

void KobuAudioThumbnail::setRange (int left, int right)
{
    leftBound = left;
    rightBound = getWidth() - right;

    // 0 ... the right border covers everything: no range; so does -1, -1.
    if ((leftBound <= 0 && rightBound <= 0) || (left < 0 && right < 0))
        leftBound = rightBound = -1;

    repaint();
}

juce::AudioSampleBuffer KobuAudioThumbnail::getCurveValues() const
{
    const juce::ScopedLock sl (lock);
    return result.curve;
}

bool KobuAudioThumbnail::isCurveDrawnAsBars() const
{
    const juce::ScopedLock sl (lock);
    return result.curveBars;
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
        currentReader = nullptr;
        readerLength = 0;
        ++materialSerial;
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

juce::Image KobuAudioThumbnail::createPreview (const juce::AudioSampleBuffer* buffer, int width)
{
    constexpr int previewHeight = 150;

    if (buffer == nullptr || width <= 0)
        return {};

    // Computed at once on this thread, whatever its length.
    KobuAudioThumbnail preview;
    preview.setBounds (0, 0, width, previewHeight);
    auto o = preview.getRenderOptions();
    o.drawHorizontalLines = true;
    o.multithreadThreshold = std::numeric_limits<int>::max();
    preview.setRenderOptions (o);

    // The caller's buffer outlives this call, which is all the preview reads it for.
    preview.setMaterial (Material::referTo (*buffer, nullptr));

    return preview.createComponentSnapshot (preview.getLocalBounds(), true, 1.0f);
}

int KobuAudioThumbnail::getNextZero (int samplePos) const
{
    auto m = getMaterial();

    if (m == nullptr || m->buffer.getNumChannels() == 0)
        return samplePos;

    return findNextZero (m->buffer.getReadPointer (0), m->buffer.getNumSamples(), samplePos);
}

int KobuAudioThumbnail::findNextZero (const float* d, int n, int pos)
{
    if (d == nullptr || ! juce::isPositiveAndBelow (pos, n))
        return pos;

    const bool positive = d[pos] > 0.0f;
    const auto isOtherSign = [positive] (float x) { return x != 0.0f && (x > 0.0f) != positive; };

    // Of the two samples around a crossing, the one nearer to zero.
    int forward = -1;

    for (int i = pos; i < n; ++i)
        if (isOtherSign (d[i]))
        {
            forward = (i > 0 && std::abs (d[i]) > std::abs (d[i - 1])) ? i - 1 : i;
            break;
        }

    for (int j = pos; j >= 0; --j)
        if (isOtherSign (d[j]))
        {
            const int back = (j + 1 < n && std::abs (d[j]) > std::abs (d[j + 1])) ? j + 1 : j;
            return (forward == -1 || std::abs (back - pos) < std::abs (forward - pos)) ? back : forward;
        }

    return forward == -1 ? pos : forward;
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
    if (rebuildOnResize)
        rebuild();
    else
        repaint();
}

void KobuAudioThumbnail::rebuild()
{
    Job job;
    bool inline_ = false;

    if (! optionsInitialised && juce::MessageManager::existsAndIsCurrentThread())
        askForOptions (false);

    {
        const juce::ScopedLock sl (lock);

        job.width = getWidth();
        job.height = getHeight();
        job.computationWidth = getComputationWidth();
        job.withSpectrum = spectrumAlpha > 0.0f;
        job.options = options;
        job.generation = ++requestedGeneration;

        const auto numSamples = currentReader != nullptr ? readerLength
                                                         : (material != nullptr ? (juce::int64) material->buffer.getNumSamples() : 0);

        if (numSamples == 0 || options.getSamplesToCompute (numSamples) < options.multithreadThreshold)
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

float KobuAudioThumbnail::getComputationWidth() const
{
    // Physical pixels: a scaled parent (a zoomed interface) shows more of them.
    double scale = 1.0;

    for (const juce::Component* c = this; c != nullptr; c = c->getParentComponent())
    {
        const auto t = c->getTransform();
        scale *= (std::abs ((double) t.mat00) + std::abs ((double) t.mat11)) * 0.5;
    }

    if (! std::isfinite (scale) || scale <= 0.0)
        scale = 1.0;

    return (float) (scale * (double) getWidth());
}

KobuAudioThumbnail::Material::Ptr KobuAudioThumbnail::readFile (const Job& job, const std::function<bool()>& shouldStop)
{
    auto& reader = *job.reader;
    const int numChannels = (int) juce::jmin ((unsigned int) 2, reader.numChannels);
    const auto length = (int) job.readerLength;

    if (numChannels <= 0 || length <= 0)
        return new Material();

    // The channels are read into buffer values, which the broadcaster hands on as they are.
    Material::Ptr m;

    try
    {
        auto left = SampleBufferValue::make (length);
        auto right = numChannels > 1 ? SampleBufferValue::make (length) : juce::var();
        m = Material::fromBuffers (left, right);

        // Without buffer values (no scripting in this program) the material holds the samples.
        if (m == nullptr)
        {
            m = new Material();
            m->buffer.setSize (numChannels, length);
            m->buffer.clear();
        }
    }
    catch (const std::bad_alloc&)
    {
        // A length no memory holds (a broken header): nothing to show.
        return new Material();
    }


    // One file, one reader: a computation on another thread waits here.
    const juce::ScopedLock rl (readLock);
    constexpr int blockSize = 65536;

    for (int pos = 0; pos < length; pos += blockSize)
    {
        if (shouldStop())
            return nullptr;

        const int num = juce::jmin (blockSize, length - pos);

        if (! reader.read (&m->buffer, pos, num, (juce::int64) pos, true, numChannels > 1))
            return new Material();
    }

    return shouldStop() ? nullptr : m;
}

void KobuAudioThumbnail::compute (Job job, const std::function<bool()>& shouldStop)
{
    Result r;
    r.threadName = juce::Thread::getCurrentThread() != nullptr ? juce::Thread::getCurrentThread()->getThreadName()
                                                                : juce::String ("message thread");

    {
        const juce::ScopedLock sl (lock);
        job.material = material;
        job.reader = currentReader;
        job.readerLength = readerLength;
        job.materialSerial = materialSerial;
    }

    if (job.reader != nullptr)
    {
        auto read = readFile (job, shouldStop);

        if (read == nullptr)
            return;

        {
            const juce::ScopedLock sl (lock);

            // Unless something else was given meanwhile, the file's samples are the material.
            if (materialSerial == job.materialSerial)
            {
                material = read;
                currentReader = nullptr;
                readerLength = 0;
            }
        }

        job.reader = nullptr;
        job.material = read;

        bufferBroadcaster.sendMessage (juce::sendNotificationSync, read->left, read->right);
    }

    // The job's counted reference keeps its samples alive, whatever is loaded meanwhile.
    if (auto* m = job.material.get())
    {
        const auto& b = m->buffer;
        const int n = b.getNumSamples();
        r.numChannels = juce::jmin (2, b.getNumChannels());

        if (job.options.displayMode == ViewCurve)
        {
            bool bars = false;
            const int cstep = getCurveStep (n, job.computationWidth, bars);
            r.curve.setSize (r.numChannels, n / cstep);
            r.curve.clear();

            for (int ch = 0; ch < r.numChannels; ++ch)
                createCurve (b.getReadPointer (ch), n, job.computationWidth, job.options, r.curve, ch, bars);

            r.curveBars = bars;
        }
        else
        {
            // Stereo outlines take half the height each, exactly (an odd height splits a
            // pixel between them); the lanes they are drawn over give the upper one that pixel.
            const auto w = (float) job.width, h = (float) job.height;

            for (int ch = 0; ch < r.numChannels; ++ch)
            {
                const auto fitArea = r.numChannels > 1 ? juce::Rectangle<float> (0.0f, ch == 0 ? 0.0f : h * 0.5f, w, h * 0.5f)
                                                       : juce::Rectangle<float> (0.0f, 0.0f, w, h);
                auto p = createOutline (b.getReadPointer (ch), n, job.computationWidth, shouldStop, job.options);
                fitOutlineToArea (p, b.getReadPointer (ch), n, fitArea);
                r.waveforms[ch] = p;
            }
        }

        if (job.withSpectrum && b.getNumChannels() > 0 && n > 0 && ! shouldStop())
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

} // namespace kobu
