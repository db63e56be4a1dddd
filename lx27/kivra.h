// The LX-27 credits screen (program kivra.exe), drawn over the menu's screen.
#pragma once

namespace lx27 {

void KivraProgram();

}  // namespace lx27
