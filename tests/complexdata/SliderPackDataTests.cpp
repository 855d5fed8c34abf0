// Slider-pack data: values, counts, sanitised writes, undo, the preallocated mode, the text
// form, the events its operations send and the counts asked for from the audio thread.

#include "ComplexDataTestHelpers.h"

#include "complexdata/SliderPackData.h"
#include "update/PooledUIUpdater.h"

#include <functional>
#include <limits>

namespace kobu::complexdata_tests
{

namespace
{
    // Keeps value events in arrival order, by slider index, and tallies count events separately,
    // so a test can tell which kind an operation sent. The pack pointer is ignored, so one
    // listener serves one pack at a time.
    struct RecordingPackListener : public SliderPackData::Listener
    {
        void sliderValuesChanged (SliderPackData*, int index) override   { changed.push_back (index); }
        void sliderCountChanged (SliderPackData*) override               { ++countChanges; }

        std::vector<int> changed;
        int countChanges = 0;
    };

    // Reads up to the current count, so comparing the result with an expected vector checks the
    // length and the contents together.
    std::vector<float> valuesOf (const SliderPackData& d)
    {
        std::vector<float> v;

        for (int i = 0; i < d.getNumSliders(); ++i)
            v.push_back (d.getValue (i));

        return v;
    }
} // namespace

TEST (SliderPackData, CountsKeepValuesAndOutOfRangeWritesStillAnnounce)
{
    SliderPackData data;
    EXPECT_EQ (valuesOf (data), std::vector<float> (16, 1.0f));
    EXPECT_EQ (data.getDisplayedIndex(), -1);

    RecordingPackListener listener;
    listener.setSliderPack (&data);

    // Written without notification, so that the listener's list later holds only the out-of-range
    // write.
    for (int i = 0; i < 16; ++i)
        data.setValue (i, 0.5f, juce::dontSendNotification);

    // Growing from 16 to 20 keeps the sixteen 0.5 values and gives the four new sliders 1.0. The
    // listener hears one count event for the whole change, not one per slider.
    data.setNumSliders (20);
    auto expected = std::vector<float> (16, 0.5f);
    expected.insert (expected.end(), 4, 1.0f);
    EXPECT_EQ (valuesOf (data), expected);
    EXPECT_EQ (listener.countChanges, 1);

    // Counts below 1 are ignored: the pack stays at 20 and the event tally stays at 1.
    data.setNumSliders (0);
    data.setNumSliders (-3);
    EXPECT_EQ (data.getNumSliders(), 20);
    EXPECT_EQ (listener.countChanges, 1);

    // With 20 sliders the valid indices are 0 to 19, so 20 is one past the end. The event still
    // goes out with that index, but nothing is stored: reading 20 or -1 answers the default value.
    data.setValue (20, 0.1f, juce::sendNotificationSync);
    EXPECT_EQ (listener.changed, std::vector<int> { 20 });
    EXPECT_EQ (data.getValue (20), data.getDefaultValue());
    EXPECT_EQ (data.getValue (-1), data.getDefaultValue());

    listener.setSliderPack (nullptr);
}

TEST (SliderPackData, WritesStoreNonNumbersAndDenormalsAsZero)
{
    SliderPackData data;

    // 1.0e-40 lies below the smallest normal float, about 1.18e-38, so it stands for the
    // denormals. The comparison with 0 is exact, because a merely tiny result would still be a
    // denormal.
    for (float bad : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                       -std::numeric_limits<float>::infinity(), 1.0e-40f })
    {
        data.setValue (3, bad, juce::dontSendNotification);
        EXPECT_EQ (data.getValue (3), 0.0f) << bad;
    }

    juce::Array<float> all { 0.25f, std::numeric_limits<float>::quiet_NaN() };
    data.setAllValues (all, juce::dontSendNotification);
    EXPECT_EQ (data.getValue (0), 0.25f);
    EXPECT_EQ (data.getValue (1), 0.0f);
    // The clean-up also reaches the caller's array: its second element reads 0 after the call, so
    // a caller must not expect its input to be left as it was.
    EXPECT_EQ (all[1], 0.0f);
}

TEST (SliderPackData, UndoRestoresSingleAndWholeEdits)
{
    juce::UndoManager undo;
    SliderPackData data;
    data.setUndoManager (&undo);

    undo.beginNewTransaction();
    data.setValue (2, 0.3f, juce::dontSendNotification, true);
    EXPECT_EQ (data.getValue (2), 0.3f);

    // A second transaction makes the whole-pack edit its own undo step. Without it both edits
    // would share one transaction and the first undo() would revert them together.
    undo.beginNewTransaction();
    juce::Array<float> all { 0.1f, 0.2f };
    data.setAllValues (all, juce::dontSendNotification, true);
    EXPECT_EQ (data.getValue (1), 0.2f);

    EXPECT_TRUE (undo.undo());
    EXPECT_EQ (data.getValue (1), 1.0f);
    EXPECT_TRUE (undo.undo());
    EXPECT_EQ (data.getValue (2), 1.0f);

    // Both transactions have been undone by now, so canUndo() could only turn true if this write
    // had registered an action. The last argument, false, keeps it out of the undo manager.
    data.setValue (4, 0.7f, juce::dontSendNotification, false);
    EXPECT_FALSE (undo.canUndo());
}

TEST (SliderPackData, ACountAskedForIsAppliedAtThePooledTick)
{
    // One scenario on a fresh pack: updaterFirst decides whether the updater is attached before or
    // after ask runs, and listens whether a listener is attached at all.
    struct Case
    {
        const char* what;
        std::function<void (SliderPackData&)> ask;
        bool updaterFirst, listens;
        int countBeforeTick, countAfterTick, countChanges;
    };

    // In the first row the pack stays at 16 until the tick, then goes straight to 4 with one
    // event, so the 8 is never seen. In the second row setNumSliders (3) acts at once and sends
    // the only event, and the tick does not bring the 8 back.
    const Case cases[] = {
        { "the last request wins", [] (SliderPackData& d) { d.requestNumSliders (8); d.requestNumSliders (4); }, true, true, 16, 4, 1 },
        { "a count set after the request replaces it", [] (SliderPackData& d) { d.requestNumSliders (8); d.setNumSliders (3); }, true, true, 3, 3, 1 },
        { "a count below 1 asks for nothing", [] (SliderPackData& d) { d.requestNumSliders (0); d.requestNumSliders (-2); }, true, true, 16, 16, 0 },
        { "a request made before the updater waits for it", [] (SliderPackData& d) { d.requestNumSliders (5); }, false, true, 16, 5, 1 },
        { "a pack that nobody listens to", [] (SliderPackData& d) { d.requestNumSliders (6); }, true, false, 16, 6, 0 },
    };

    for (const auto& c : cases)
    {
        // Declared before the pack so that it is destroyed after it; the pack is handed this
        // object's address.
        PooledUIUpdater updater;
        SliderPackData data;
        RecordingPackListener listener;

        if (c.listens)
            listener.setSliderPack (&data);

        if (c.updaterFirst)
            data.setGlobalUIUpdater (&updater);

        c.ask (data);
        EXPECT_EQ (data.getNumSliders(), c.countBeforeTick) << c.what;

        if (! c.updaterFirst)
            data.setGlobalUIUpdater (&updater);

        // Calling the callback directly stands in for a timer tick, so the test needs no running
        // message loop.
        updater.timerCallback();
        EXPECT_EQ (data.getNumSliders(), c.countAfterTick) << c.what;
        EXPECT_EQ (listener.countChanges, c.countChanges) << c.what;

        // Applied once: the next tick has nothing to apply.
        data.setNumSliders (2);
        updater.timerCallback();
        EXPECT_EQ (data.getNumSliders(), 2) << c.what;

        listener.setSliderPack (nullptr);
    }
}

TEST (SliderPackData, PreallocatedModeLimitsTheCountAndLeavesWithTheValues)
{
    SliderPackData data;

    // Sixteenths are exact in a float, so the checks below can use equality, and each slider gets
    // a different value, so a shifted copy would show.
    for (int i = 0; i < 16; ++i)
        data.setValue (i, (float) i / 16.0f, juce::dontSendNotification);

    // The length is also a ceiling: the count drops from 16 to 8 here, and the later request for
    // 32 ends at 8 again.
    data.setUsePreallocatedLength (8);
    EXPECT_EQ (data.getNumSliders(), 8);

    data.setNumSliders (32);
    EXPECT_EQ (data.getNumSliders(), 8);

    // Shrinking and growing again shows what the block holds, not the default value.
    data.setNumSliders (3);
    data.setNumSliders (8);

    // Sliders 3 to 7 were hidden by the count of 3 and return as 3/16 to 7/16. In the normal mode,
    // growing would have filled them with 1.0.
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ (data.getValue (i), (float) i / 16.0f) << i;

    const auto kept = valuesOf (data);
    // A length of 0 ends the mode. The eight visible values move over to normal storage, and the
    // count stays at 8.
    data.setUsePreallocatedLength (0);
    EXPECT_EQ (valuesOf (data), kept);
    EXPECT_EQ (data.getPreallocatedLength(), 0);
}

TEST (SliderPackData, ValuesFromAnArrayReplaceThePackWithoutAnEvent)
{
    SliderPackData data;
    RecordingPackListener listener;
    listener.setSliderPack (&data);

    // The array sets the count as well, taking the pack from 16 sliders to 3. Its doubles are
    // narrowed to float and the NaN is stored as 0.
    data.setValuesFromVar (juce::Array<juce::var> { 0.25, 0.5, std::numeric_limits<double>::quiet_NaN() });
    EXPECT_EQ (valuesOf (data), (std::vector<float> { 0.25f, 0.5f, 0.0f }));

    // Neither an empty array nor a value that holds no values changes the pack.
    for (const auto& v : { juce::var (juce::Array<juce::var>()), juce::var (0.5), juce::var ("text"), juce::var() })
        data.setValuesFromVar (v);

    EXPECT_EQ (data.getNumSliders(), 3);
    // The count did change, from 16 to 3, yet no count event was sent, unlike with setNumSliders()
    // or a restore from text.
    EXPECT_EQ (listener.countChanges, 0);
    EXPECT_TRUE (listener.changed.empty());
}

TEST (SliderPackData, SharedStorageStaysWithItsHolderAcrossAResize)
{
    SliderPackData data;
    auto held = data.getSharedValues();
    ASSERT_EQ (held.numSliders, 16);

    // The held storage is the pack's: writes into it are the pack's values.
    held.storage->get()[3] = 0.5f;
    EXPECT_EQ (data.getValue (3), 0.5f);

    // Every change that allocates leaves the holder with the old block, detached.
    struct Case { const char* change; std::function<void (SliderPackData&)> apply; bool keepsStorage; };

    // The rows run in order on one pack, so they cannot be shuffled. The fourth row switches to a
    // block of 32, which is why the next two keep their storage: counts up to 20 fit in it. The
    // last row leaves the mode and allocates again.
    const Case cases[] = {
        { "a larger count",           [] (SliderPackData& d) { d.setNumSliders (d.getNumSliders() + 4); }, false },
        { "a smaller count",          [] (SliderPackData& d) { d.setNumSliders (2); }, false },
        { "a restore from text",      [] (SliderPackData& d) { SliderPackData o; d.fromBase64 (o.toBase64()); }, false },
        { "the preallocated mode",    [] (SliderPackData& d) { d.setUsePreallocatedLength (32); }, false },
        { "a preallocated count",     [] (SliderPackData& d) { d.setNumSliders (5); d.setNumSliders (20); }, true },
        { "a preallocated restore",   [] (SliderPackData& d) { SliderPackData o; d.fromBase64 (o.toBase64()); }, true },
        { "leaving the mode",         [] (SliderPackData& d) { d.setUsePreallocatedLength (0); }, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.change);
        held = data.getSharedValues();
        // After a row that keeps its storage, slider 0 holds the 0.75 written at the end of this
        // loop. Leaving the mode would carry that value into the new block and make it look
        // shared, so it is reset first.
        data.setValue (0, 0.25f, juce::dontSendNotification);
        c.apply (data);

        const auto now = data.getSharedValues();
        EXPECT_EQ (now.storage == held.storage, c.keepsStorage);
        EXPECT_EQ (now.storage->get(), data.getValuePointer());
        // Anyone walking the storage relies on the count staying within the capacity; in the
        // preallocated mode it may be smaller, such as 20 of 32.
        EXPECT_LE (now.numSliders, now.storage->getCapacity());

        // The held block is still there to read and write (AddressSanitizer sees it if not).
        held.storage->get()[0] = 0.75f;
        EXPECT_EQ (data.getValue (0) == 0.75f, c.keepsStorage);
    }
}

TEST (SliderPackData, TextFormRoundTrips)
{
    SliderPackData source, target;
    source.setNumSliders (2);
    source.setValue (0, 0.0f, juce::dontSendNotification);
    source.setValue (1, 1.0f, juce::dontSendNotification);

    const auto text = source.toBase64String();
    EXPECT_TRUE (text.startsWith ("8."));
    // Two floats are 8 bytes, which gives the prefix "8.". JUCE's encoding packs 6 bits into a
    // character, so 64 bits need 11 of them.
    EXPECT_EQ (text.length(), 2 + 11);

    RecordingPackListener listener;
    listener.setSliderPack (&target);
    EXPECT_TRUE (target.fromBase64String (text));
    EXPECT_EQ (valuesOf (target), (std::vector<float> { 0.0f, 1.0f }));
    EXPECT_EQ (listener.countChanges, 1);
    listener.setSliderPack (nullptr);
}

TEST (SliderPackDataFuzz, DamagedTextsChangeNothing)
{
    SliderPackData data;
    data.setValue (0, 0.25f, juce::dontSendNotification);
    const auto before = valuesOf (data);

    // The texts differ in what is wrong: 3 bytes are less than one float, a size is negative,
    // 3000000000 exceeds a signed 32-bit int, there is no size at all, 400 bytes are announced but
    // two characters follow, and 0 bytes hold no slider.
    for (const juce::String& text : { juce::String ("3.abcd"), juce::String ("-1.abc"), juce::String ("3000000000.abc"),
                                      juce::String ("nonsense"), juce::String ("400.ab"), juce::String ("0.") })
    {
        EXPECT_FALSE (data.fromBase64String (text)) << text;
        EXPECT_EQ (valuesOf (data), before) << text;
    }

    // Stored non-numbers come back as zero.
    juce::MemoryOutputStream out;
    // Writing the bytes by hand gets a NaN into the text, which a pack's own write functions would
    // have turned into 0 first. The restore therefore has to do its own clean-up.
    out.writeFloat (std::numeric_limits<float>::quiet_NaN());
    out.writeFloat (0.5f);
    EXPECT_TRUE (data.fromBase64String (out.getMemoryBlock().toBase64Encoding()));
    EXPECT_EQ (valuesOf (data), (std::vector<float> { 0.0f, 0.5f }));
}

} // namespace kobu::complexdata_tests
