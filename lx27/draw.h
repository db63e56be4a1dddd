// The two attributes the LX-27 screens draw in.
#pragma once

namespace lx27 {

void Normal();  // the attribute found at program start
void Bright();  // the same in high intensity

}  // namespace lx27
