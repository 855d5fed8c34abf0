/*
 * Keeps a waveform view in step with an audio buffer and lets the user load files into it. The
 * buffer's callbacks only set atomic flags and ask for a refresh; refreshContent() then takes
 * range, rate, loop and samples under one lock into the shown... members, from which the later
 * steps and the painting work. Drops, the file browser and the double click all end in
 * loadReference(), and the new content comes back through the same callbacks. Edits of the sample
 * area go the other way, through rangeChanged() into the buffer.
 */
#include "complexdata/ui/MultiChannelAudioBufferDisplay.h"

#include "complexdata/MultiChannelAudioBuffer.h"
#include "identifiers/StaticTypefaces.h"
#include "streaming/codec/KobuLosslessAudioFormat.h"
#include "update/SafeAsyncCall.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <vector>

namespace kobu
{

namespace
{
    const char* const browsePatterns = "*.wav;*.aif;*.aiff;*.WAV;*.AIFF;*.mavo;*.flac;*.MAVO;*.FLAC";

    /** A loop symbol: a rounded rectangle open at the top right with an arrow head. */
    juce::Path createLoopIcon()
    {
        juce::Path p;
        p.startNewSubPath (14.0f, 2.0f);
        p.lineTo (3.0f, 2.0f);
        p.quadraticTo (0.0f, 2.0f, 0.0f, 5.0f);
        p.quadraticTo (0.0f, 8.0f, 3.0f, 8.0f);
        p.lineTo (13.0f, 8.0f);
        p.quadraticTo (16.0f, 8.0f, 16.0f, 5.0f);

        // The line is turned into a filled outline, so the arrow head can join it in one path and
        // the stroke's thickness scales with the icon when it is fitted into place.
        juce::Path stroked;
        juce::PathStrokeType (1.5f).createStrokedPath (stroked, p);
        stroked.addTriangle (12.0f, 0.0f, 12.0f, 4.0f, 15.5f, 2.0f);
        return stroked;
    }
} // namespace

MultiChannelAudioBufferDisplay::MultiChannelAudioBufferDisplay()
    : AudioDisplayComponent (Registration::ownListener),
      loopIcon (createLoopIcon())
{
    // The waveform in the thumbnail's own colours.
    getThumbnail().setInterceptsMouseClicks (false, false);

    // A grey box of its own: the display fills itself, whatever lies behind it.
    setColour (bgColourId, juce::Colour (0xff555555));
    setSpecialLookAndFeel (new BufferLookAndFeel(), true);
    setOpaque (true);

    // The only area, found again by getRangeArea() as index 0. It stays hidden until
    // updateRanges() has samples to show.
    auto* area = addArea (0);
    area->setAreaEnabled (true);
    area->setVisible (false);

    addAreaListener (this);
    setSize (defaultWidth, defaultHeight);
}

MultiChannelAudioBufferDisplay::~MultiChannelAudioBufferDisplay()
{
    removeAreaListener (this);
    stopListeningTo (getDataAs<MultiChannelAudioBuffer>());
    // From here on weak references to this display read null, so a file chooser callback finds
    // nothing to load into while the members are being destroyed.
    masterReference.clear();

    // The owned look-and-feel goes with the editor base, after the components.
    getThumbnail().setLookAndFeel (nullptr);
    setLookAndFeel (nullptr);
}

void MultiChannelAudioBufferDisplay::setEditorLookAndFeel (juce::LookAndFeel* newLookAndFeel, bool shouldOwn)
{
    // Before the editor base deletes a look-and-feel it owned, which the thumbnail may use.
    if (newLookAndFeel != nullptr)
        getThumbnail().setLookAndFeel (newLookAndFeel);

    AudioDisplayComponent::setEditorLookAndFeel (newLookAndFeel, shouldOwn);

    if (newLookAndFeel == nullptr)
        getThumbnail().setLookAndFeel (getOwnedLookAndFeel());
}

juce::Path MultiChannelAudioBufferDisplay::createOutline (const float* samples, int length, juce::Rectangle<float> area)
{
    juce::Path p;

    if (samples == nullptr || length <= 0 || area.isEmpty())
        return p;

    const int numColumns = juce::jmax (1, juce::roundToInt (area.getWidth()));
    std::vector<float> peaks ((size_t) numColumns), troughs ((size_t) numColumns);

    for (int c = 0; c < numColumns; ++c)
    {
        // The product is taken in 64 bits: column 500 of 10,000,000 samples is 5,000,000,000,
        // beyond an int. The columns share the samples without gaps: 1000 samples over 300 columns
        // give 0..3, 3..6, 6..10.
        const int start = (int) ((juce::int64) c * length / numColumns);
        // With fewer samples than columns the jmax keeps one sample in each: 2 samples over 4
        // columns are read as 0, 0, 1, 1. A column is therefore never empty when its minimum and
        // maximum are searched.
        const int end = juce::jmax (start + 1, (int) ((juce::int64) (c + 1) * length / numColumns));
        const auto range = juce::FloatVectorOperations::findMinAndMax (samples + start, juce::jmin (end, length) - start);

        peaks[(size_t) c] = juce::jlimit (-1.0f, 1.0f, range.getEnd());
        troughs[(size_t) c] = juce::jlimit (-1.0f, 1.0f, range.getStart());
    }

    const float centre = area.getCentreY();
    const float half = area.getHeight() * 0.5f;
    const float step = area.getWidth() / (float) numColumns;

    p.startNewSubPath (area.getX(), centre - peaks[0] * half);

    for (int c = 0; c < numColumns; ++c)
        p.lineTo (area.getX() + step * ((float) c + 0.5f), centre - peaks[(size_t) c] * half);

    // Goes back from right to left, so that peaks and troughs form one loop around the waveform
    // instead of crossing it.
    for (int c = numColumns; --c >= 0;)
        p.lineTo (area.getX() + step * ((float) c + 0.5f), centre - troughs[(size_t) c] * half);

    p.closeSubPath();
    return p;
}

void MultiChannelAudioBufferDisplay::setComplexDataUIBase (ComplexDataUIBase* newData)
{
    setAudioFile (dynamic_cast<MultiChannelAudioBuffer*> (newData));
}

void MultiChannelAudioBufferDisplay::setAudioFile (MultiChannelAudioBuffer* buffer)
{
    if (buffer != nullptr && buffer == getDataAs<MultiChannelAudioBuffer>())
        return;

    // Both flags are set before the base class takes the new buffer, so a refresh it causes reads
    // the content afresh and shows no marker left from the former buffer. The former buffer must
    // also be released first, while getDataAs() still returns it.
    contentDirty = true;
    positionSent = false;
    stopListeningTo (getDataAs<MultiChannelAudioBuffer>());
    listenTo (buffer);
    AudioDisplayComponent::setComplexDataUIBase (buffer);
}

void MultiChannelAudioBufferDisplay::setShowLoop (bool shouldShowLoop)
{
    if (shouldShowLoop == showLoop)
        return;

    showLoop = shouldShowLoop;
    SafeAsyncCall::repaint (this);
}

void MultiChannelAudioBufferDisplay::bufferWasLoaded()
{
    // Set before the refresh is requested; the other way round, a refresh could run in between,
    // find the flag clear and skip the new content.
    contentDirty = true;
    refreshOnMessageThread();
}

void MultiChannelAudioBufferDisplay::bufferWasModified()
{
    contentDirty = true;
    refreshOnMessageThread();
}

void MultiChannelAudioBufferDisplay::sampleIndexChanged (int)
{
    // The index itself is not kept: refreshContent() asks the buffer for its last one.
    // contentDirty stays as it is, so moving the marker does not read the waveform again.
    positionSent = true;
    refreshOnMessageThread();
}

double MultiChannelAudioBufferDisplay::getSampleRate() const
{
    auto* audio = getDataAs<MultiChannelAudioBuffer>();
    // Returns the rate taken together with the shown samples, not the buffer's present one, which
    // a load may be changing on another thread.
    return audio != nullptr ? shownSampleRate : 0.0;
}

void MultiChannelAudioBufferDisplay::updateRanges (SampleArea* areaToSkip)
{
    if (auto* area = getRangeArea())
    {
        area->setVisible (getNumSamplesShown() > 0);

        // The area the caller names keeps its own range; only the others are set from shownRange.
        if (area != areaToSkip)
            area->setSampleRange (shownRange);
    }

    refreshSampleAreaBounds (areaToSkip);
}

void MultiChannelAudioBufferDisplay::rangeChanged (AudioDisplayComponent*, int areaIndex)
{
    auto* audio = getDataAs<MultiChannelAudioBuffer>();
    auto* area = getRangeArea();

    if (audio == nullptr || area == nullptr || areaIndex != 0)
        return;

    // Stored before the buffer is told, so that anything the buffer's change event triggers here
    // already sees the new range.
    shownRange = area->getSampleRange();
    audio->setRange (shownRange);
}

void MultiChannelAudioBufferDisplay::refreshContent()
{
    auto* audio = getDataAs<MultiChannelAudioBuffer>();

    if (audio == nullptr)
    {
        getThumbnail().setBuffer (juce::var(), juce::var());
        // Cleared before updateLoop() and updateRanges(), which both read it; with an empty range
        // the loop markers go as well.
        shownRange = {};
        shownSampleRate = 0.0;
        updateLoop ({});
        setPlaybackPosition (-1.0);
        updateRanges (nullptr);
        return;
    }

    // The flag is cleared before the content is read, not after: an event that arrives during the
    // reading sets it again and is served by the next refresh instead of being lost.
    if (contentDirty.exchange (false))
    {
        MultiChannelAudioBuffer::SampleData::Ptr data;
        juce::Range<int> loop;

        {
            // Fails only while a load writes (not because a voice starts reading at the same
            // moment): the load's own event brings the new content.
            ReadWriteSpinLock::ScopedReadUnlessWritingLock sl (audio->getDataLock());

            if (! sl.isLocked())
            {
                // Puts back the flag that exchange() has just cleared, since nothing was read.
                contentDirty = true;
                return;
            }

            // All of it at once: a load on another thread changes it under the lock.
            data = audio->getSampleData();
            // Clamped to the samples that exist: a range of 0..1000 over 800 samples becomes
            // 0..800, and one wholly outside them becomes empty.
            shownRange = audio->getCurrentRange().getIntersectionWith ({ 0, audio->getBuffer().getNumSamples() });
            shownSampleRate = audio->getSampleRate();
            loop = audio->getLoopRange();
        }

        if (data == nullptr)
            return;

        // The thumbnail counts the material's length at the buffer's rate (0: it keeps its own).
        getThumbnail().setSampleRate (shownSampleRate);

        // The thumbnail refers to the buffer's channels, and each channel value keeps the
        // counted data alive: a later load swaps in new data and leaves these samples as they
        // are until the thumbnail lets them go.
        const auto& buffer = data->buffer;
        const int numSamples = buffer.getNumSamples();
        const auto channel = [&] (int ch)
        {
            // Only a pointer to the samples is passed on, with the counted data beside it. A
            // channel the buffer lacks gives a void value, so a mono buffer has no second lane.
            return ch < buffer.getNumChannels() ? SampleBufferValue::referTo (const_cast<float*> (buffer.getReadPointer (ch)), numSamples, data.get())
                                                : juce::var();
        };

        auto left = channel (0);

        if (left.isVoid() && buffer.getNumChannels() > 0 && numSamples > 0)
            getThumbnail().setMaterial (KobuAudioThumbnail::Material::referTo (buffer, data.get()));  // a program without buffer values
        else
            getThumbnail().setBuffer (left, channel (1));

        updateLoop (loop);
        updateRanges (nullptr);
    }

    // The display position counts from the range start; the ruler takes it as its share of
    // the range, which the first area shows.
    const int rangeLength = shownRange.getLength();

    // The division is made in doubles: index 22050 in a range of 44100 gives 0.5. Until an index
    // has been sent, or with an empty range, -1.0 is passed instead of a position.
    if (rangeLength > 0 && positionSent)
        setPlaybackPosition ((double) audio->getLastDisplayIndex() / (double) rangeLength);
    else
        setPlaybackPosition (-1.0);
}

juce::String MultiChannelAudioBufferDisplay::getFileNameText() const
{
    auto* audio = getDataAs<MultiChannelAudioBuffer>();

    if (audio == nullptr)
        return {};

    const auto reference = audio->toBase64String();

    if (reference == MultiChannelAudioBuffer::internalReference || reference == "-1")
        return {};

    // For example "{PROJECT_FOLDER}drums\kick.wav" becomes "{PROJECT_FOLDER}drums/kick.wav", then
    // "drums/kick.wav", then "kick.wav".
    auto name = reference.replaceCharacter ('\\', '/');

    if (name.containsChar ('}'))
        name = name.fromLastOccurrenceOf ("}", false, false);

    if (name.containsChar ('/'))
        name = name.fromLastOccurrenceOf ("/", false, false);

    return name;
}

void MultiChannelAudioBufferDisplay::updateLoop (juce::Range<int> loop)
{
    bool shouldShow = false;
    shownLoop = shownRange;

    if (! loop.isEmpty() && loop.getStart() < shownRange.getEnd())
    {
        // With 100..1000 shown, a loop of 50..400 is cut to 100..400 and marked, while 0..2000 is
        // cut to the whole range and not marked. The outer jmax keeps the end from falling below
        // the start: 20..60 becomes 100..100.
        const int start = juce::jmax (loop.getStart(), shownRange.getStart());
        const int end = juce::jmax (juce::jmin (loop.getEnd(), shownRange.getEnd()), start);
        shownLoop = { start, end };
        shouldShow = shownLoop != shownRange;
    }

    setShowLoop (shouldShow);
}

void MultiChannelAudioBufferDisplay::drawText (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> area)
{
    auto& thumbnail = getThumbnail();

    if (auto* m = thumbnail.getMethods())
        m->drawThumbnailText (g, thumbnail, text, area.toFloat());
}

void MultiChannelAudioBufferDisplay::paint (juce::Graphics& g)
{
    g.fillAll (findColour (bgColourId));

    if (isOver)
    {
        g.setColour (juce::Colour (0x33ffffff));
        g.drawRect (getLocalBounds().toFloat(), 2.0f);
    }
}

void MultiChannelAudioBufferDisplay::paintOverChildren (juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();
    const auto font = StaticTypefaces::getDefaultFont (14.0f);
    auto textWidth = [&font] (const juce::String& t) { return (int) std::ceil (font.getStringWidthFloat (t)); };

    auto* audio = getDataAs<MultiChannelAudioBuffer>();

    // Asks for a file while nothing would play: no buffer, no samples, or a played range of none.
    if (const int hintWidth = textWidth (hintText); w > hintWidth + 30 && (audio == nullptr || shownRange.isEmpty()))
        drawText (g, hintText, { (w - (hintWidth + 20)) / 2, (h - 20) / 2, hintWidth + 20, 20 });

    AudioDisplayComponent::paintOverChildren (g);

    if (const auto name = getFileNameText(); showFileName && name.isNotEmpty())
    {
        const int nameWidth = textWidth (name);
        // The box ends 5 pixels before the right edge: its left side is at w - nameWidth - 25 and
        // it is nameWidth + 20 wide.
        drawText (g, name, { w - nameWidth - 25, 5, nameWidth + 20, 20 });
    }

    if (showLoop && audio != nullptr)
    {
        if (const int n = getNumSamplesShown(); n > 0)
        {
            // Samples to pixels over the whole buffer, not the played range: 1024 samples on 512
            // pixels give 0.5, so a loop of 256..768 is marked at 128 and 384. The two members
            // change only here, so getLoopMarkerRange() reports the markers as last painted.
            const float scale = (float) w / (float) n;
            loopEndX = (float) shownLoop.getEnd() * scale;
            loopStartX = juce::jmin ((float) shownLoop.getStart() * scale, loopEndX);
        }

        g.setColour (juce::Colour (0x99ffffff));

        if (h > 0)
        {
            g.fillRect ((int) loopStartX, 0, 1, h);
            g.fillRect ((int) loopEndX, 0, 1, h);
        }

        juce::Path triangles;
        triangles.addTriangle (loopStartX + 1.0f, 0.0f, loopStartX + 11.0f, 0.0f, loopStartX + 1.0f, 10.0f);
        triangles.addTriangle (loopEndX, 0.0f, loopEndX - 10.0f, 0.0f, loopEndX, 10.0f);
        g.fillPath (triangles);

        // scaleToFit() transforms the member path itself, so each paint starts from where the last
        // one left the icon. It divides by the path's size, hence the test for an empty one.
        if (loopIcon.getBounds().getWidth() > 0.0f && loopIcon.getBounds().getHeight() > 0.0f)
            loopIcon.scaleToFit (loopStartX + 6.0f, 4.0f, 20.0f, 10.0f, true);

        g.fillPath (loopIcon);
    }
}

bool MultiChannelAudioBufferDisplay::isAudioFile (const juce::String& path)
{
    // Tested before a juce::File is made, which expects an absolute path; a drag description may
    // be any text.
    if (! (path.startsWith ("/") || path.startsWith ("~")))
        return false;

    const juce::File f (path);

    if (! f.existsAsFile())
        return false;

    // Built only once the file is known to exist. The manager takes ownership of the added format,
    // and the match is by extension alone: the file is not opened.
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    formats.registerFormat (new mavo::KobuLosslessAudioFormat(), false);
    return formats.findFormatForFileExtension (f.getFileExtension()) != nullptr;
}

bool MultiChannelAudioBufferDisplay::isInterestedInFileDrag (const juce::StringArray& files)
{
    return files.size() == 1 && isAudioFile (files[0]);
}

void MultiChannelAudioBufferDisplay::filesDropped (const juce::StringArray& files, int, int)
{
    if (isInterestedInFileDrag (files))
        loadReference (files[0]);
}

bool MultiChannelAudioBufferDisplay::isInterestedInDragSource (const SourceDetails& details)
{
    return isAudioFile (details.description.toString());
}

void MultiChannelAudioBufferDisplay::itemDragEnter (const SourceDetails& details)
{
    isOver = isInterestedInDragSource (details);
    repaint();
}

void MultiChannelAudioBufferDisplay::itemDragExit (const SourceDetails&)
{
    isOver = false;
    repaint();
}

void MultiChannelAudioBufferDisplay::itemDropped (const SourceDetails& details)
{
    // Cleared before the description is judged, because itemDragExit() may not follow a drop and
    // the outline would otherwise stay.
    isOver = false;
    repaint();

    if (isInterestedInDragSource (details))
        loadReference (details.description.toString());
}

bool MultiChannelAudioBufferDisplay::loadReference (const juce::String& reference)
{
    auto* audio = getDataAs<MultiChannelAudioBuffer>();

    if (audio == nullptr)
        return false;

    // Each load of the user's is a step of its own, made by the buffer's undoable load.
    if (auto* um = audio->getUndoManager())
        um->beginNewTransaction();

    // The buffer's own setting is put back when the function returns, after the load has finished
    // and whatever its result, so undo is switched on for this one load only.
    const auto wasUsingUndo = audio->isUsingUndoManager();
    const juce::ScopeGuard restore { [audio, wasUsingUndo] { audio->setUseUndoManager (wasUsingUndo); } };

    audio->setUseUndoManager (true);
    return audio->fromBase64String (reference);
}

juce::File MultiChannelAudioBufferDisplay::getBrowseDirectory() const
{
    if (auto* audio = getDataAs<MultiChannelAudioBuffer>())
    {
        if (auto* provider = audio->getProvider())
        {
            // The loaded file's folder (a pool reference is resolved by the provider), else the
            // provider's own folder.
            if (const auto loaded = provider->parseFileReference (audio->toBase64String()); loaded.existsAsFile())
                return loaded.getParentDirectory();

            if (const auto root = provider->getRootDirectory(); root != juce::File())
                return root;
        }
    }

    return juce::File::getSpecialLocation (juce::File::userHomeDirectory);
}

bool MultiChannelAudioBufferDisplay::opensBrowserFor (const juce::ModifierKeys& mods) const noexcept
{
    return mods.isRightButtonDown() || mods.isCtrlDown() || (mods.isLeftButtonDown() && loadWithLeftClick);
}

void MultiChannelAudioBufferDisplay::mouseDown (const juce::MouseEvent& e)
{
    auto* audio = getDataAs<MultiChannelAudioBuffer>();

    if (audio == nullptr || ! opensBrowserFor (e.mods))
        return;

    // Without a provider nothing could be loaded.
    if (audio->getProvider() == nullptr && audio->getCurrentXYZProvider() == nullptr)
        return;

    // Held in a member because the dialog outlives this call: launchAsync() returns at once, and
    // destroying the chooser would end it.
    chooser = std::make_unique<juce::FileChooser> ("Load File", getBrowseDirectory(), browsePatterns);
    juce::WeakReference<MultiChannelAudioBufferDisplay> safe (this);

    chooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                          [safe] (const juce::FileChooser& fc)
    {
        auto* self = safe.get();
        const auto chosen = fc.getResult();

        // The display may have gone while the dialog was open, and a cancelled dialog gives a file
        // that does not exist; in both cases nothing is loaded.
        if (self != nullptr && chosen.existsAsFile())
            self->loadReference (chosen.getFullPathName());
    });
}

void MultiChannelAudioBufferDisplay::mouseDoubleClick (const juce::MouseEvent&)
{
    // Takes the same path as a file load, so emptying the buffer is a transaction of its own too.
    loadReference ({});
}

} // namespace kobu
