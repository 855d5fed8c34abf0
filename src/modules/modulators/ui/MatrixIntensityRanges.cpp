#include "core/presets/ModuleTreeWalk.h"
#include "frontend/controller/MainController.h"
#include "modules/modulators/MatrixModulator.h"
#include "scripting/components/ScriptSlider.h"
#include "scripting/components/ScriptSliderMultiMatrixModulatorConnection.h"
#include "scripting/components/ScriptingApiContent.h"
#include "scripting/processors/ProcessorWithScriptingContent.h"
#include "ui/widgets/KoSliderHoverPopup.h"

/*  The ranges that a slider's hover popup shows the intensities of its rows in, when the
    slider's own attribute does not give them (see KoSlider::HoverPopup::IntensityRangeFinder):
    the matrix modulators and the interface scripts' controls that serve a slider live here
    and above, out of the toolkit's sight.
*/

namespace kobu
{

namespace matrixIntensityRangesHelpers
{
    using ScriptSlider = ScriptingApi::Content::ScriptSlider;

    /** The script slider at the index of the interface of a script processor, or null. */
    ScriptSlider* getScriptSliderOf (Processor* module, int index)
    {
        auto* holder = dynamic_cast<ProcessorWithScriptingContent*> (module);
        auto* content = holder != nullptr ? holder->getScriptingContent() : nullptr;
        return content != nullptr ? dynamic_cast<ScriptSlider*> (content->getComponent (index)) : nullptr;
    }

    /** The matrix modulator that serves a matrix target for a slider: the slider's own module
        when it is one, else the one linked to the script control of the slider, else the first
        of the module tree that carries the target id.
    */
    MatrixModulator* findMatrixModulator (Processor* module, int attributeIndex, const juce::String& targetId)
    {
        if (auto* m = dynamic_cast<MatrixModulator*> (module))
            return m;

        if (auto* scriptSlider = getScriptSliderOf (module, attributeIndex))
        {
            if (auto* connection = dynamic_cast<ScriptSlider::MultiMatrixModulatorConnection*> (scriptSlider->getMatrixConnection()))
                if (auto* m = dynamic_cast<MatrixModulator*> (connection->getModulators().getFirst()))
                    return m;
        }

        auto* mc = module != nullptr ? module->getMainController() : nullptr;

        if (mc == nullptr)
            return nullptr;

        // The walk collects the modules under the iterator lock.
        for (const auto& p : ModuleTreeWalk::collect (mc->getMainSynthChain()))
            if (auto* m = dynamic_cast<MatrixModulator*> (p.get()); m != nullptr && m->getTargetId() == targetId)
                return m;

        return nullptr;
    }

    /** A matrix target shows the range of the modulator that serves it on every row; a control
        of an interface script each source's range of its matrix connection.
    */
    bool findIntensityRanges (Processor* module, int attributeIndex, const juce::String& targetId, bool isMatrixTarget,
                              const juce::Array<int>& sourceIndexes, std::vector<ProcessorRangeReference>& ranges)
    {
        if (isMatrixTarget)
        {
            auto* matrixModulator = findMatrixModulator (module, attributeIndex, targetId);

            if (matrixModulator == nullptr)
                return false;

            for (int i = 0; i < sourceIndexes.size(); ++i)
                ranges.push_back (matrixModulator->getRangeReference());

            return true;
        }

        auto* scriptSlider = getScriptSliderOf (module, attributeIndex);

        if (scriptSlider == nullptr)
            return false;

        for (auto sourceIndex : sourceIndexes)
        {
            if (auto* connection = scriptSlider->getMatrixConnection())
                ranges.push_back (connection->getTargetData (sourceIndex));
            else
                ranges.push_back (ProcessorRangeReference());
        }

        return true;
    }
} // namespace matrixIntensityRangesHelpers

} // namespace kobu

// Kept in every program by src/CMakeLists.txt.
extern "C" const bool kobuMatrixIntensityRangesInstalled;
const bool kobuMatrixIntensityRangesInstalled
    = kobu::KoSlider::HoverPopup::installIntensityRangeFinder (kobu::matrixIntensityRangesHelpers::findIntensityRanges);
