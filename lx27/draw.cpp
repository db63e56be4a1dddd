/*
 * Sets the video attribute, resetting to normal before raising intensity.
 */
#include "lx27/draw.h"

#include "kit/dos/console.h"

namespace lx27 {

void Normal() {
  kit::NormVideo();
}

void Bright() {
  kit::NormVideo();
  kit::HighVideo();
}

}  // namespace lx27
