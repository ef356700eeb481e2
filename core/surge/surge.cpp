#include "surge.h"

void RollSurge(TRollContext& dice, SurgeSheet& sheet, const TEffectList& list)
{
    RollTarget(dice, sheet);
    RollDuration(dice, sheet);
    RollEffect(dice, sheet, list);
    RollSpecial(dice, sheet);
}
