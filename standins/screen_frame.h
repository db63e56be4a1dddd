// Drawing pieces shared by our own outside programs (the opening screen and
// the system information), in the suite's style: a dark-shade backdrop and
// framed boxes with a light-shade shadow.
#pragma once

#include <string>
#include <string_view>

#include "kit/text.h"

namespace standins {

using kit::Repeat;

// Lines 1 to 24 filled with ▓ in light grey on black.
void DrawBackdrop();

// A frame from (x1, y1) to (x2, y2), inclusive, its inside blank, with a ░
// shadow one column to the right and one line below. A title goes into the
// top border at x1 + 2, in high intensity. Leaves light grey on black.
void DrawBox(int x1, int y1, int x2, int y2, bool double_line, std::string_view title = {});

}  // namespace standins
