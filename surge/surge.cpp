/*
 * Rolls one whole surge: target, duration, effect, then special lines.
 */
#include "surge.h"

void RollSurge(SurgeSheet& sheet, const TSurgeList& list)
{
    RollTarget(sheet);
    RollDuration(sheet);
    RollEffect(sheet, list);
    RollSpecial(sheet);
}
