// q-415: the Q-415 family menu. It announces itself with q-415.INI, shows the
// presentation screen and then offers the calculator, the handbook and the
// end of the program.
#pragma once

namespace q415 {

// The menu's items, lines 13 to 15, 27 columns each from column 26.
inline constexpr const char* kMenuItems[3] = {
    " Cálculo de Programación   ",
    " Info del Equipo           ",
    " Fin del Programa          ",
};

void MenuProgram();

}  // namespace q415
