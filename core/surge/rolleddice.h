// The dice expressions of a text, rolled: the house rule "dice rolled".
#pragma once

#include <string>

class TRollContext;

// Rolls every dice expression in `text`, left to right, and writes each as
// its total followed by the expression as written, in brackets: "3d6" becomes
// "11 (3d6)", "1d6+2" "5 (1d6+2)".  An expression is NdM, dM, NdM+K or NdM-K
// (the d in either case), with N from 1 to 99 (1 when left out), M from 2 to
// 1000 and K from 0 to 999, and stands apart from the words around it: the
// bytes just before and after it are no letters, digits or "_".  So "d20."
// and "(1d4," are rolled, and "2nd", "add6", "d1", "0d6", "100d6", "1d1001"
// and "1d6+2x" are not.  Each die is one Roll(M), plus one; a text inserted
// is never read again.  The new text is built in `scratch`, whose memory is
// reused.
void RollDiceIn(TRollContext& dice, std::string& text, std::string& scratch);
