// The roll context: the dice that every roll draws from, with what the
// rolls sound and the texts they build aside.
#pragma once

#include "dice.h"
