/*
 * Keeps a list that pairs overlay ids with functions creating them, filled with the built-in types
 * by the constructor. A single instance is made on the first getInstance call and deleted by JUCE
 * at shutdown. Creating an overlay is a search of that list from the front.
 */
#include "ui/midi/MidiOverlayFactory.h"

#include "ui/midi/MidiFileDragAndDropper.h"
#include "ui/midi/MidiLooper.h"
#include "ui/midi/SimpleCCViewer.h"
#include "ui/midi/SimpleMidiViewer.h"

namespace kobu
{

namespace midiOverlayFactoryHelpers
{
    // Does not own the factory: DeletedAtShutdown does the deleting.
    MidiOverlayFactory* instance = nullptr;

    template <class OverlayType>
    MidiPlayerBaseType* createOverlayOfType (MidiPlayer* player)
    {
        return new OverlayType (player);
    }
} // namespace midiOverlayFactoryHelpers

MidiOverlayFactory::MidiOverlayFactory()
{
    using namespace midiOverlayFactoryHelpers;

    static const juce::Identifier dragDrop ("Drag 'n Drop"), viewer ("Midi Viewer"), looper ("Looper"), ccViewer ("CC Viewer");

    // The order here sets the panel's indexes, so a new type belongs at the end to leave the
    // existing ones unchanged.
    registerOverlay (dragDrop, createOverlayOfType<MidiFileDragAndDropper>);
    registerOverlay (viewer, createOverlayOfType<SimpleMidiViewer>);
    registerOverlay (looper, createOverlayOfType<MidiLooper>);
    registerOverlay (ccViewer, createOverlayOfType<SimpleCCViewer>);
}

MidiOverlayFactory::~MidiOverlayFactory()
{
    // Otherwise a getInstance call after the deletion would return a dangling reference.
    if (midiOverlayFactoryHelpers::instance == this)
        midiOverlayFactoryHelpers::instance = nullptr;
}

MidiOverlayFactory& MidiOverlayFactory::getInstance()
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (midiOverlayFactoryHelpers::instance == nullptr)
        midiOverlayFactoryHelpers::instance = new MidiOverlayFactory();

    return *midiOverlayFactoryHelpers::instance;
}

void MidiOverlayFactory::registerOverlay (const juce::Identifier& id, CreateFunction f)
{
    // Duplicates are not refused: a second entry with the same id is listed, but createOverlay
    // stops at the first.
    entries.push_back ({ std::move (f), id });
}

juce::StringArray MidiOverlayFactory::getOverlayIds() const
{
    juce::StringArray ids;

    for (const auto& e : entries)
        ids.add (e.id.toString());

    return ids;
}

MidiPlayerBaseType* MidiOverlayFactory::createOverlay (const juce::Identifier& id, MidiPlayer* player) const
{
    for (const auto& e : entries)
        if (e.id == id)
            return e.create != nullptr ? e.create (player) : nullptr;

    return nullptr;
}

} // namespace kobu
