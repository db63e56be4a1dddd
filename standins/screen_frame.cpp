#include "standins/screen_frame.h"

#include "kit/console.h"
#include "kit/frames.h"

namespace standins {

using namespace kit;

void DrawBackdrop() {
  TextColor(kLightGray);
  TextBackground(kBlack);
  kit::DarkShadeBackdrop();
}

}  // namespace standins
