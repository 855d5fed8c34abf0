#include "complexdata/ui/KobuAudioThumbnail.h"

#include <cmath>
#include <limits>
#include <new>
#include <vector>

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
    preview.setBuffer (*buffer);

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

int KobuAudioThumbnail::getOutlineStep (int numSamples, float width, const RenderOptions& options)
{
    if (numSamples <= 0 || ! (width > 0.0f) || (double) numSamples / (double) width <= 1.0)
        return 1;

    const auto samplesPerPixel = (juce::int64) std::nearbyint ((double) numSamples / (double) width);

    // Wide thumbnails take coarser steps: twice from 1,500 pixels, three times from 2,500.
    const auto k = juce::jmin (3, (int) std::nearbyint ((double) width / 1000.0));
    juce::int64 factor = k >= 2 ? k : 1;

    if (options.manualDownSampleFactor != -1.0f)
        factor = options.getStepFactor();

    return (int) juce::jlimit ((juce::int64) 1, (juce::int64) numSamples, samplesPerPixel * factor);
}

juce::Path KobuAudioThumbnail::createOutline (const float* data, int numSamples, float width, const std::function<bool()>& shouldStop)
{
    return createOutline (data, numSamples, width, shouldStop, RenderOptions());
}

juce::Path KobuAudioThumbnail::createOutline (const float* data, int numSamples, float width, const std::function<bool()>& shouldStop,
                                              const RenderOptions& options)
{
    juce::Path p;
    const bool hasData = data != nullptr && numSamples > 0 && width > 0.0f;
    const auto stop = [&shouldStop] { return shouldStop && shouldStop(); };

    // Lone points that fix the vertical bounds: full scale, or the channel's peak.
    if (options.scaleVertically && hasData)
    {
        const auto r = juce::FloatVectorOperations::findMinAndMax (data, numSamples);
        auto peak = juce::jmax (std::abs (r.getStart()), std::abs (r.getEnd()));
        peak = std::isfinite (peak) ? peak : 1.0f;
        p.startNewSubPath (0.0f, peak);
        p.startNewSubPath (0.0f, -peak);
    }
    else
    {
        p.startNewSubPath (0.0f, -1.0f);
        p.startNewSubPath (0.0f, 1.0f);
    }

    if (! hasData)
        return p;

    const float gain = std::isfinite (options.displayGain) ? options.displayGain : 0.0f;
    auto v = [gain] (float x) { return std::isfinite (x) ? juce::jlimit (-1.0f, 1.0f, x * gain) : 0.0f; };
    p.startNewSubPath (0.0f, 0.0f);

    const int step = getOutlineStep (numSamples, width, options);
    const bool symmetric = options.forceSymmetry == 2 || (options.forceSymmetry == 0 && step > 60);

    if (symmetric)
    {
        // One point a block, ten times its peak high, mirrored around the middle.
        std::vector<juce::Point<float>> points;
        points.reserve ((size_t) (numSamples / step + 1));

        for (int start = 0; start < numSamples; start += step)
        {
            if (stop())
                return p;

            const auto r = juce::FloatVectorOperations::findMinAndMax (data + start, juce::jmin (step, numSamples - start));
            auto peak = juce::jmin (1.0f, juce::jmax (std::abs (r.getStart()), std::abs (r.getEnd())));
            peak = std::isfinite (peak) ? peak : 0.0f;
            const float a = peak * gain;
            const float y = a > 1.0f ? 10.0f : (a < -1.0f ? -10.0f : 10.0f * a);
            points.push_back ({ (float) (start / step), y });
        }

        // Runs of silence collapse to their ends; the shape drops to the middle before the
        // next block that is not silent.
        if (points.size() >= 3)
        {
            bool removed = false;

            for (size_t j = 1; j + 1 < points.size();)
            {
                if (points[j - 1].y == 0.0f && points[j + 1].y == 0.0f && points[j].y <= 0.0f)
                {
                    points.erase (points.begin() + (std::ptrdiff_t) j);
                    removed = true;
                    continue;
                }

                if (removed)
                    points.insert (points.begin() + (std::ptrdiff_t) j, { points[j].x, 0.0f });

                if (j + 1 < points.size() && (points[j - 1].y + points[j + 1].y) * 0.5f < 0.0f)
                    points.erase (points.begin() + (std::ptrdiff_t) j);

                removed = false;
                ++j;
            }
        }

        for (const auto& pt : points)
            p.lineTo (pt.x, pt.y);

        for (auto it = points.rbegin(); it != points.rend(); ++it)
            p.lineTo (it->x, -it->y);

        p.closeSubPath();
        return p;
    }

    if (step == 1 && (double) numSamples / (double) width <= 1.0)
    {
        // At most one sample per pixel: one vertex per sample.
        for (int i = 1; i < numSamples; ++i)
        {
            if (stop())
                return p;

            p.lineTo ((float) i, -v (data[i]));
        }

        p.lineTo ((float) numSamples, 0.0f);
        p.closeSubPath();
        return p;
    }

    for (int i = step; i < numSamples; i += step)
    {
        if (stop())
            return p;

        const auto r = juce::FloatVectorOperations::findMinAndMax (data + i, juce::jmin (step, numSamples - i));
        p.lineTo ((float) i, -v (juce::jmax (r.getEnd(), 0.0f)));
    }

    for (int i = numSamples - 1; i >= 0; i -= step)
    {
        if (stop())
            return p;

        const auto r = juce::FloatVectorOperations::findMinAndMax (data + i, juce::jmin (step, numSamples - i));
        p.lineTo ((float) i, -v (juce::jmin (r.getStart(), 0.0f)));
    }

    p.closeSubPath();
    return p;
}

void KobuAudioThumbnail::fitOutlineToArea (juce::Path& p, const float* data, int numSamples, juce::Rectangle<float> area)
{
    bool hasLines = false;

    for (juce::Path::Iterator it (p); it.next();)
        if (it.elementType != juce::Path::Iterator::startNewSubPath && it.elementType != juce::Path::Iterator::closePath)
            hasLines = true;

    const auto bounds = p.getBounds();

    if (! hasLines || bounds.getHeight() <= 0.0f || area.isEmpty())
        return;

    if (data != nullptr && numSamples > 0)
    {
        // Constant unless a sample differs from the first, which most material shows at once.
        const float first = data[0];
        bool constant = true;

        for (int i = 1; i < numSamples && constant; ++i)
            constant = data[i] == first;

        if (constant)
        {
            // A constant signal: a flat line through the middle.
            p.clear();
            p.startNewSubPath (area.getX(), area.getCentreY());
            p.lineTo (area.getRight(), area.getCentreY());
            p.closeSubPath();
            return;
        }
    }

    if (std::isfinite (area.getY()) && std::isfinite (area.getHeight()))
        p.applyTransform (juce::RectanglePlacement (juce::RectanglePlacement::stretchToFit).getTransformToFit (bounds, area));
}

int KobuAudioThumbnail::getCurveStep (int numSamples, float width, bool& bars)
{
    const auto spp = width > 0.0f ? (juce::int64) std::nearbyint ((double) numSamples / (double) width) : (juce::int64) numSamples;
    const auto c = (int) juce::jlimit ((juce::int64) 1, (juce::int64) juce::jmax (1, numSamples), spp);
    bars = c > 20;
    return bars ? c / 2 : c;
}

void KobuAudioThumbnail::createCurve (const float* data, int numSamples, float width, const RenderOptions&,
                                      juce::AudioSampleBuffer& curve, int channel, bool& bars)
{
    if (data == nullptr || numSamples <= 0 || ! juce::isPositiveAndBelow (channel, curve.getNumChannels()))
        return;

    const int cstep = getCurveStep (numSamples, width, bars);
    const int len = numSamples / cstep;
    const int span = cstep * (bars ? 2 : 1);
    auto* dest = curve.getWritePointer (channel);

    for (int b = 0, start = 0; start < numSamples; ++b, start += cstep)
    {
        const int idx = juce::jmin (start / cstep, len - 1);
        const auto r = juce::FloatVectorOperations::findMinAndMax (data + start, juce::jmin (span, numSamples - start));
        const float lo = r.getStart(), hi = r.getEnd();
        float value;

        if (cstep > 9)
            value = (b % 2) == 0 ? hi : lo;
        else
            value = std::abs (lo) > std::abs (hi) ? lo : hi;

        if (juce::isPositiveAndBelow (idx, curve.getNumSamples()))
            dest[idx] = std::isfinite (value) ? juce::jlimit (-1.0f, 1.0f, value) : 0.0f;
    }
}

KobuAudioThumbnail::Material::Ptr KobuAudioThumbnail::readFile (const Job& job, const std::function<bool()>& shouldStop)
{
    Material::Ptr m (new Material());
    auto& reader = *job.reader;
    const int numChannels = (int) juce::jmin ((unsigned int) 2, reader.numChannels);
    const auto length = (int) job.readerLength;

    if (numChannels <= 0 || length <= 0)
        return m;

    try
    {
        m->buffer.setSize (numChannels, length);
    }
    catch (const std::bad_alloc&)
    {
        // A length no memory holds (a broken header): nothing to show.
        return new Material();
    }

    m->buffer.clear();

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

        if (onFileRead)
            onFileRead (read);
    }

    // The job's counted reference keeps its samples alive, whatever is loaded meanwhile.
    if (auto* m = job.material.get())
    {
        const auto& b = m->buffer;
        const int n = b.getNumSamples();
        r.numChannels = juce::jmin (2, b.getNumChannels());
        const juce::Rectangle<int> area (0, 0, job.width, job.height);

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
            for (int ch = 0; ch < r.numChannels; ++ch)
            {
                auto p = createOutline (b.getReadPointer (ch), n, job.computationWidth, shouldStop, job.options);
                fitOutlineToArea (p, b.getReadPointer (ch), n, getLaneBounds (area, r.numChannels, ch).toFloat());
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

//==============================================================================
juce::Path KobuAudioThumbnail::createCurvePath (int channel, juce::Rectangle<int> lane, juce::RectangleList<int>* bars) const
{
    const juce::ScopedLock sl (lock);
    juce::Path p;
    const auto& curve = result.curve;
    const int n = curve.getNumSamples();

    if (n == 0 || curve.getNumChannels() == 0 || lane.getWidth() <= 0)
        return p;

    // The part of the thumbnail a viewport shows, else all of it.
    float vx = 0.0f, vw = (float) getWidth();

    if (auto* viewport = findParentComponentOfClass<juce::Viewport>())
        if (auto* viewed = viewport->getViewedComponent())
        {
            const auto visible = getLocalArea (viewed, viewport->getViewArea()).getIntersection (getLocalBounds());
            vx = (float) visible.getX();
            vw = (float) visible.getWidth();
        }

    const double f0 = (double) vx / (double) lane.getWidth();
    const double f1 = (double) (vx + vw) / (double) lane.getWidth();
    const int start = juce::jlimit (0, n - 1, (int) std::nearbyint (f0 * n));
    const int end = juce::jlimit (0, n - 1, (int) std::nearbyint (juce::jmax (f0, f1) * n));
    const int count = end - start;

    const auto* data = curve.getReadPointer (juce::jmin (channel, curve.getNumChannels() - 1));
    const float gain = options.displayGain;
    const auto u = [data, gain] (int i)
    {
        const float x = juce::jlimit (-1.0f, 1.0f, data[i] * gain);
        return std::isnormal (x) ? x : 0.0f;
    };

    if (result.curveBars && bars != nullptr)
    {
        bars->clear();

        if (count <= 0)
            return p;

        const float xs = vw / (float) count;
        const int cy = lane.getY() + lane.getHeight() / 2;
        const int barWidth = (int) std::nearbyint (1.5f * xs);

        for (int i = 0; i < count; ++i)
        {
            const float h = std::abs (u (start + i)) * (float) lane.getHeight();

            if (barWidth > 0 && (int) h > 0)
                bars->add ({ (int) ((float) i * xs + vx), (int) ((float) cy - h * 0.5f), barWidth, (int) h });
        }

        return p;
    }

    // A single value has no width to draw.
    if (count <= 0)
        return p;

    p.startNewSubPath ((float) start, -1.0f);
    p.startNewSubPath ((float) end, 1.0f);
    p.startNewSubPath ((float) start, -u (start));

    for (int i = start + 1; i < end; ++i)
        p.lineTo ((float) i, -u (i));

    const auto bounds = p.getBounds();
    const juce::Rectangle<float> target (vx, (float) lane.getY(), vw, (float) lane.getHeight());

    if (bounds.getWidth() > 0.0f && bounds.getHeight() > 0.0f && ! target.isEmpty())
        p.applyTransform (juce::RectanglePlacement (juce::RectanglePlacement::stretchToFit).getTransformToFit (bounds, target));

    return p;
}

void KobuAudioThumbnail::drawSection (juce::Graphics& g, bool enabled)
{
    paintingEnabled = enabled;
    auto& m = getMethods();
    const auto area = getLocalBounds();
    const bool curveMode = options.displayMode == ViewCurve;

    for (int ch = 0; ch < result.numChannels; ++ch)
    {
        const auto lane = getLaneBounds (area, result.numChannels, ch);
        m.drawThumbnailBackground (g, *this, lane);

        if (curveMode)
        {
            juce::RectangleList<int> bars;
            const auto p = createCurvePath (ch, lane, &bars);

            if (! p.isEmpty())
                m.drawThumbnailPath (g, *this, lane.toFloat(), p);
            else if (! bars.isEmpty())
                m.drawThumbnailRectList (g, *this, lane.toFloat(), bars);
        }
        else
        {
            m.drawThumbnailPath (g, *this, lane.toFloat(), result.waveforms[ch]);
        }
    }

    paintingEnabled = true;
}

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

    if (leftBound > 0 || rightBound > 0)
    {
        const int w = getWidth(), h = getHeight();
        const int l = juce::jlimit (0, w, leftBound);
        const int r = juce::jlimit (0, w - l, rightBound);

        {
            juce::Graphics::ScopedSaveState save (g);
            g.excludeClipRegion ({ 0, 0, l, h });
            g.excludeClipRegion ({ w - r, 0, r, h });
            drawSection (g, true);
        }

        juce::Graphics::ScopedSaveState save (g);
        g.excludeClipRegion ({ l, 0, w - l - r, h });
        drawSection (g, false);
        return;
    }

    drawSection (g, true);
}

void KobuAudioThumbnail::LookAndFeelMethods::drawThumbnailRectList (juce::Graphics& g, KobuAudioThumbnail& th, juce::Rectangle<float>,
                                                                     const juce::RectangleList<int>& bars)
{
    auto c = th.findColour (outlineColour).withMultipliedAlpha (th.waveformAlpha * th.waveformAlpha);
    g.setColour (th.isPaintingEnabledSection() ? c : c.withMultipliedAlpha (0.3f));
    g.fillRectList (bars);
}

void KobuAudioThumbnail::LookAndFeelMethods::drawThumbnailBackground (juce::Graphics& g, KobuAudioThumbnail& th, juce::Rectangle<int> lane)
{
    // Outside a highlighted range everything is drawn at 0.3 of its alpha.
    const auto c = th.findColour (bgColour);
    g.setColour (th.isPaintingEnabledSection() ? c : c.withMultipliedAlpha (0.3f));
    g.fillRect (lane);

    // Guide lines at a quarter and three quarters of the lane, faint in the fill colour.
    if (th.getRenderOptions().drawHorizontalLines && th.getWidth() > 0)
    {
        g.setColour (th.findColour (fillColour).withAlpha (th.waveformAlpha * th.waveformAlpha * 0.15f));
        g.fillRect (0, lane.getY() + lane.getHeight() / 4, th.getWidth(), 1);
        g.fillRect (0, lane.getY() + (3 * lane.getHeight()) / 4, th.getWidth(), 1);
    }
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
    const float k = th.isPaintingEnabledSection() ? th.waveformAlpha : th.waveformAlpha * 0.3f;
    g.setColour (th.findColour (fillColour).withMultipliedAlpha (k));
    g.fillPath (p);
    g.setColour (th.findColour (outlineColour).withMultipliedAlpha (k));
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
