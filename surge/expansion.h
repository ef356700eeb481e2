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
