// Drawing pieces shared by our own outside programs (the opening screen and
// the system information), in the suite's style: a dark-shade backdrop and
// framed boxes with a light-shade shadow (the kit's ShadowedBox).
#pragma once

#include <string>
#include <string_view>

#include "kit/frames.h"
#include "kit/text.h"

namespace standins {

using kit::Repeat;

// Lines 1 to 24 filled with ▓ in light grey on black.
void DrawBackdrop();

using kit::ShadowedBox;

}  // namespace standins
