// Expanding a template of the effect list into the Effect line.
#pragma once

#include "sheet.h"

#include <string>
#include <string_view>

class TRollContext;

// Picks a template at even odds into `effect` (whose memory it reuses) and
// fills in its placeholders; writes "See effect." into the Target line when
// it names neither target nor caster.  The list must not be empty.
void RollTemplateEffect(TRollContext& dice, SurgeSheet& sheet, const TEffectList& list, std::string& effect);
// The same for a template already picked: its placeholders filled in, with
// the draws that they make.
void ExpandTemplate(TRollContext& dice, SurgeSheet& sheet, std::string_view templ, std::string& effect);

// Replaces every match of `placeholder` in `text`, ignoring the case of a to
// z, left to right, never searching the text it inserted.  The new text is
// built in `scratch`, whose old contents are lost and whose memory is reused.
void ReplaceText(std::string& text, std::string_view placeholder, std::string_view by, std::string& scratch);
