// The handbook of the Q-415 menu ("Info del Equipo"): a pop-up menu of three
// sections, each a sequence of framed pages paged with Up and Down.
#pragma once

namespace q415 {

// The pop-up menu's items, 25 columns each from column 28, lines 16 to 18.
inline constexpr const char* kHandbookItems[3] = {
    " Ajuste General          ",
    " Especificaciones        ",
    " CTCSS Tone Board        ",
};

// One visit: the pop-up menu over the caller's screen, then at most one
// section. On return the window is the whole screen again; the caller redraws.
void RunHandbook();

// The page viewer of one section (1 to 3) inside the handbook frame; ends on
// Esc.
void ViewPages(int section);

// Clears the window and writes one page and the key bar.
void DrawPage(int section, int page);

}  // namespace q415
