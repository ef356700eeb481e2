/*
 * Joins the lines behind their labels, each ended by CR LF, in the order Target, Duration,
 * Special, Effect.
 */
#include "sheet.h"

std::string CopyText(const SurgeSheet& sheet)
{
    const std::string pieces[] = {
        "Target: ",  sheet.Target,  "\r\n", "Duration: ", sheet.Duration, "\r\n",
        "Special: ", sheet.Special, "\r\n", "Effect: ",   sheet.Effect,   "\r\n",
    };
    std::string text;
    for (const std::string& piece : pieces)
        text += piece;
    return text;
}
