// Our own menu.exe for the LX-27 family menu: it shows the choices and ends
// at once; lx-27 reads the function key itself once it has ended.
#pragma once

namespace lx27 {

void Lx27MenuProgram();

}  // namespace lx27
