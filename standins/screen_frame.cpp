/*
 * Sets light grey on black before the kit paints the dark-shade backdrop.
 */
#include "standins/screen_frame.h"

#include "kit/console.h"
#include "kit/frames.h"

namespace standins {

void DrawBackdrop() {
  kit::TextColor(kit::kLightGray);
  kit::TextBackground(kit::kBlack);
  kit::DarkShadeBackdrop();
}

}  // namespace standins
