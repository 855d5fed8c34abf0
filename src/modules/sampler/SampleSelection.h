#pragma once

#include "modules/sampler/SoundSelection.h"

namespace kobu
{

class ModulatorSampler;

/** Changes a selection of the sampler's sounds by a regular expression over their file names
    (the display text of "FileName", which for a sound in a monolith is the name recorded
    there).

    - "add:" + expression adds the matching sounds to the selection; "sub:" + expression
      removes them; any other pattern replaces the selection with the matching sounds.
    - Parts joined with "&" must all match: each part (the pattern split as given, so a
      leading "add:" stays on the first part) selects into a fresh selection, and the sounds
      that every part selected are added, in the order of the smallest part's selection.
    - The expression uses the ECMAScript grammar and matches anywhere in the name, searched
      with the bound of PatternSearch. An invalid expression ends the operation quietly, after
      the replace mode has emptied the selection.
    - A search that passes the bound ends the operation at that sound and fails the result
      with the error that names the expression ("The regular expression (a+)+$ was stopped:
      ..."); a part of a conjunction that fails so fails the whole, which then adds nothing.

    Visits the sounds under the read side of the sampler's sound lock; while another thread
    writes the sound list, no sound matches.
*/
juce::Result selectSoundsByPattern (const juce::String& pattern, ModulatorSampler& sampler, SoundSelection& selection);

} // namespace kobu
