// The debugger popup of a complex-data reference: the default editor of its data (the one the
// data panels show) at 600 x 300, for slider packs, audio files and display buffers; no popup
// for a table reference, for data that went or without a creator.

#include "../../ScriptTestProcessor.h"

#include "complexdata/MultiChannelAudioBuffer.h"
#include "complexdata/SimpleRingBuffer.h"
#include "complexdata/SliderPackData.h"
#include "complexdata/Table.h"
#include "complexdata/ui/ModPlotter.h"
#include "scripting/objects/ScriptAudioFile.h"
#include "scripting/objects/ScriptRingBuffer.h"
#include "scripting/objects/ScriptSliderPackData.h"
#include "scripting/objects/ScriptTableData.h"
#include "ui/panels/ComplexDataEditorPanel.h"
#include "ui/widgets/SliderPack.h"
#include "support/ComponentImage.h"
#include "support/MessageLoop.h"
#include "support/ReferenceImage.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <typeinfo>

namespace kobu::test
{

using ScriptingObjects::ScriptSliderPackData;

using ScriptingObjects::ScriptComplexDataReferenceBase;

/** A holder of one slider pack, one table, one audio file and one display buffer. */
struct PopupTestHolder : public brel::ExternalDataHolder
{
    PopupTestHolder()
    {
        ring->setPropertyObject (new SimpleRingBuffer::PropertyObject (ring.get()));
    }

    int getNumDataObjects (DataType t) const override   { return t == DataType::FilterCoefficients ? 0 : 1; }
    Table* getTable (int index) override                { return index == 0 ? table.get() : nullptr; }
    SliderPackData* getSliderPack (int index) override  { return index == 0 ? pack.get() : nullptr; }
    MultiChannelAudioBuffer* getAudioFile (int index) override { return index == 0 ? audio.get() : nullptr; }
    FilterDataObject* getFilterData (int) override      { return nullptr; }
    SimpleRingBuffer* getDisplayBuffer (int index) override { return index == 0 ? ring.get() : nullptr; }
    bool isDataHolderActive() const override            { return true; }

    SliderPackData::Ptr pack { new SliderPackData() };
    juce::ReferenceCountedObjectPtr<Table> table { new SampleLookupTable() };
    MultiChannelAudioBuffer::Ptr audio { new MultiChannelAudioBuffer() };
    SimpleRingBuffer::Ptr ring { new SimpleRingBuffer() };
};

juce::MouseEvent makeClick (juce::Component& requester)
{
    return { juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
             &requester, &requester, juce::Time(), {}, juce::Time(), 1, false };
}

TEST (SliderPackPopup, IsThePacksEditorAt600By300)
{
    ScriptTestProcessor p;
    p.compile ("");
    auto holder = std::make_unique<PopupTestHolder>();
    holder->pack->setNumSliders (4);

    for (int i = 0; i < 4; ++i)
        holder->pack->setValue (i, 0.25f * (float) (i + 1), juce::dontSendNotification);

    juce::ReferenceCountedObjectPtr<ScriptSliderPackData> ref (new ScriptSliderPackData (&p, 0, holder.get()));
    juce::ReferenceCountedObjectPtr<ScriptingObjects::ScriptTableData> table (new ScriptingObjects::ScriptTableData (&p, 0, holder.get()));
    juce::Component requester;
    const auto click = makeClick (requester);

    // Without an installed creator there is nothing to show.
    ScriptComplexDataReferenceBase::setPopupCreator (nullptr);
    EXPECT_EQ (ref->createPopupComponent (click, &requester), nullptr);

    ScriptComplexDataReferenceBase::installPopupCreator();
    std::unique_ptr<juce::Component> popup (ref->createPopupComponent (click, &requester));
    ASSERT_NE (popup, nullptr);
    EXPECT_EQ (popup->getWidth(), 600);
    EXPECT_EQ (popup->getHeight(), 300);

    // The pack builds the sliders of its data at its next timer tick.
    auto* pack = dynamic_cast<SliderPack*> (popup.get());
    ASSERT_NE (pack, nullptr);
    ASSERT_TRUE (runMessageLoopUntil ("the pack's sliders", [pack] { return pack->getNumSliderChildren() == 4; }));

    // Rising values: the last column is painted near the top, the first only in its lower part.
    const auto image = paintIntoImage (*popup);
    EXPECT_TRUE (isPaintedIn (image, { 460, 20, 130, 40 }));
    EXPECT_GT (maxBrightness (image, { 460, 20, 130, 40 }), maxBrightness (image, { 10, 20, 130, 40 }));

    EXPECT_TRUE (matchesReferenceImage (image, "slider-pack-popup.png", { 16, 0.01 }));

    EXPECT_EQ (table->createPopupComponent (click, &requester), nullptr);

    popup.reset();
    holder.reset();
    EXPECT_EQ (ref->createPopupComponent (click, &requester), nullptr);
}

TEST (ComplexDataReferencePopup, AudioFilesAndDisplayBuffersShowTheEditorOfTheirPanelsAt600By300)
{
    ScriptTestProcessor p;
    p.compile ("");
    auto holder = std::make_unique<PopupTestHolder>();

    // As the plug-in's editor installs them: plain rings are shown by the modulation plotter.
    ModPlotter::registerAsDefaultDisplay();
    ScriptComplexDataReferenceBase::installPopupCreator();

    juce::Component requester;
    const auto click = makeClick (requester);

    struct Case
    {
        const char* kind;
        juce::ReferenceCountedObjectPtr<ScriptComplexDataReferenceBase> reference;
        ComplexDataUIBase* data;
    };

    const Case cases[] = {
        { "audio file",     new ScriptingObjects::ScriptAudioFile (&p, 0, holder.get()),  holder->audio.get() },
        { "display buffer", new ScriptingObjects::ScriptRingBuffer (&p, 0, holder.get()), holder->ring.get() },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.kind);
        ASSERT_EQ (c.reference->getDataObject(), c.data);

        const auto panelEditor = ComplexDataEditorPanel::createDefaultEditor (c.reference->getDataType(), c.data);
        ASSERT_NE (panelEditor, nullptr);

        std::unique_ptr<juce::Component> popup (c.reference->createPopupComponent (click, &requester));
        ASSERT_NE (popup, nullptr) << "the reference shows its data in the debugger";
        EXPECT_EQ (typeid (*popup), typeid (*panelEditor));
        EXPECT_EQ (popup->getWidth(), 600);
        EXPECT_EQ (popup->getHeight(), 300);
    }

    ScriptComplexDataReferenceBase::setPopupCreator (nullptr);
}

} // namespace kobu::test
