/*
 * Draws one menu item and leaves normal colours behind; the hot letter is the text's second byte,
 * so it must be ASCII.
 */
#include "q415/text.h"

#include "kit/dos/console.h"
#include "kit/dos/frames.h"

namespace q415 {

void DrawHotItem(int x, int y, std::string_view text, bool selected) {
  kit::GotoXY(x, y);
  if (selected) {
    kit::BarColours();
    kit::Write(text);
  } else {
    kit::PlainColours();
    kit::Write(text.substr(0, 1));
    kit::WriteHigh(text.substr(1, 1));
    kit::PlainColours();
    kit::Write(text.substr(2));
  }
  kit::PlainColours();
}

}  // namespace q415
