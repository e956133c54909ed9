#pragma once
// Money is the four-decimal Fixed.

#include "base/fixed.h"  // IWYU pragma: export
