// The LX-27 family menu (program lx-27.exe) and its help pages.
#pragma once

namespace lx27 {

// Marker and texts of the family menu.
inline constexpr char kMarkerWritten[] = "lx-27.INI";
inline constexpr char kMarkerErased[] = "lx-27.ini";
inline constexpr char kThanksLine[] =
    "<< LX - 27  Versión 1.2 >> ,Gracias por usar KIVRA Software !";

void ShadeFill();
void TitleBox();
void BottomUpFill();
void ClosingWipe();

// ---- help pages
enum class HelpTopic { kProgramacion = 1, kRango = 2, kSeparacion = 3 };
int PageCount(HelpTopic topic);
void HelpMenu();
void PageFrame();
void PageBrowser(HelpTopic topic);
void DrawPage(HelpTopic topic, int page);

// The program body of lx-27.exe.
void Lx27Program();

}  // namespace lx27
