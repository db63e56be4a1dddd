// mt-318: the MT-318 family menu. It announces itself with mt318.INI, shows
// the presentation screen and starts the calculator, the frequency program
// and the credits screen from a four-item menu.
#pragma once

namespace mt318 {

// The menu's items, lines 13 to 16, 27 columns each from column 26.
inline constexpr const char* kMenuItems[4] = {
    " Cálculo de Diodos         ",
    " Cálculo de Frecuencia     ",
    " Info del Equipo           ",
    " Salir del Programa        ",
};

void MenuProgram();

}  // namespace mt318
