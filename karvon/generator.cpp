// The generator's main flow: banner, channel count, spacing, confirmation,
// and the entry of every channel with its checks.
#include "karvon/generator.h"

#include "kit/core/text.h"
#include "kit/dos/console.h"
#include "kit/dos/errorscreen.h"
#include "kit/dos/frames.h"
#include "kit/dos/marker.h"
#include "kit/dos/tones.h"

namespace karvon {

// Null until ResetRun; it then points at the caller's profile, which must outlive the run.
const ModelProfile* g_profile = nullptr;
ChannelPlan g_plan;
NibbleTable g_nibbles;
// Running position for PutWord, carried from one channel to the next by ComputeChannelWords.
int16_t g_index = 0;
// One string per address, with the extra entry 256 left empty by ResetRun.
EpromImage g_image;

// Pads to the 22 cells between the error box's borders, an odd space going behind: 7 characters
// get 7 spaces before and 8 after. Longer text is neither padded nor cut. The length is counted in
// bytes, so a character of several bytes narrows the padding.
std::string CentredStepText(std::string_view text) {
  const int free = 22 - static_cast<int>(text.size());
  const int before = free > 0 ? free / 2 : 0;
  const int after = free > 0 ? free - before : 0;
  return std::string(static_cast<size_t>(before), ' ') + std::string(text) +
         std::string(static_cast<size_t>(after), ' ');
}

namespace {

// The box from (25, 10) to (48, 14) with its shadow; the caller writes lines
// 12 and 13 whole.
void ErrorBoxFrame(std::string_view shadow) {
  kit::WriteAt(25, 10, kit::FrameLine("╒", "═", 7, " "));
  kit::TextColor(kit::kLightGray + 16);
  kit::WriteHigh("ERROR");
  kit::Write(kit::FrameLine(" ", "═", 8, "╕"));
  kit::WriteAt(25, 11, "│" + std::string(22, ' ') + "│");
  kit::WriteAt(25, 14, kit::FrameLine("╘", "═", 22, "╛"));
  kit::CastShadow(25, 10, 48, 14, {shadow, 2, "  "});
}

void BrightBetween(int x, int y, const std::string& before, std::string_view bright,
                   const std::string& after) {
  kit::WriteAt(x, y, before);
  kit::WriteHigh(bright);
  kit::Write(after);
}

}  // namespace

void RangeErrorBox() {
  ErrorBoxFrame(kit::kLightShade);
  // The row spans 25 cells, columns 25 to 49: the borders stand at 25 and 48, and the last cell
  // redraws the shadow.
  BrightBetween(25, 12, "│   ", "FUERA DE RANGO !", "   │░");
  BrightBetween(25, 13, "│   ", "---------------", "    │░");
  kit::Tick(60, 2000);
}

void StepErrorBox(double step) {
  ErrorBoxFrame(kit::kMediumShade);
  BrightBetween(25, 12, "│  ", "NO es múltiplo de", "   │▒");
  BrightBetween(25, 13, "│", CentredStepText(TextsOf(step).error), "│▒");
  kit::Tick(65, 2000);
}

namespace {

// Must match the row where ChooseChannelStep writes kMenuPrincipalItem, or the highlight lands
// elsewhere.
constexpr int kMenuPrincipalRow = 15;

// The key help lines, on screen line 24 (line 20 of the window).
void ZeroHint() {
  kit::HelpBar(1, 20, kit::PadTo("       Ingrese cero para salir", 80));
}
void ModeHint() {
  kit::HelpBar(1, 20, kit::PadTo("      <ESC> - Menú Principal", 80));
}

void Banner() {
  kit::BarColours();
  kit::WriteLn(kit::FrameLine("   ╔", "═", 71, "╗   "));
  kit::WriteLn(g_profile->banner_line);
  kit::WriteLn(kit::FrameLine("   ╚", "═", 71, "╝   "));
  kit::PlainColours();
  kit::WriteLn();
  kit::WriteLn();
}

void AskChannelCount() {
  // The caller must set the count to 0 first, since a count already in range would skip the
  // question. An entry such as 17 or -1 is asked again, while 0 returns at once as the wish to
  // leave.
  while (g_plan.channel_count < 1 || g_plan.channel_count > 16) {
    kit::ClrScr();
    kit::Tick(800, 50);
    ZeroHint();
    kit::WriteAt(1, 6, "\\ CUANTOS CANALES (1 a 16) ? ");
    g_plan.channel_count = kit::ReadInt();
    if (g_plan.channel_count == 0) return;
  }
}

// The screen row of a menu position: the offered steps' own rows, then
// "MENU PRINCIPAL".
int RowOf(int position) {
  const double step = OfferedStep(g_profile->numbers, position);
  // The match is exact, so a step must have the same value in the offered list and in step_rows.
  // Index 2, for example, gives row 11. Step 0 matches no row and falls through to the menu's last
  // entry.
  for (int i = 0; i < 5; ++i)
    if (step != 0 && g_profile->step_rows[i].khz == step) return 9 + i;
  return kMenuPrincipalRow;
}

std::string_view ItemOf(int position) {
  const double step = OfferedStep(g_profile->numbers, position);
  return step == 0 ? kMenuPrincipalItem : TextsOf(step).item;
}

void DrawStepItem(int position, bool current) {
  kit::MenuItem(19, RowOf(position), ItemOf(position), current);
}

// Leaves the choice in g_plan.step, where 0 stands for MENU PRINCIPAL. All five rows are drawn,
// but the highlight visits only the offered steps and that last entry.
void ChooseChannelStep() {
  kit::ClrScr();
  kit::Tick(800, 50);
  kit::WriteAt(18, 6, kit::FrameLine("╔", "═", 33, "╗"));
  kit::WriteAt(18, 7, "║  ");
  kit::WriteHigh("Separación mín. entre Canales");
  kit::Write("  ║");
  kit::DrawFrame(18, 8, 52, 16, kit::kDoubleFrameBody, false);
  kit::CastShadow(18, 6, 52, 16, {kit::kLightShade});
  for (int i = 0; i < 5; ++i) {
    const StepRow& row = g_profile->step_rows[i];
    if (row.choosable) {
      kit::WriteAt(19, 9 + i, TextsOf(row.khz).item);
    } else {
      kit::WriteAt(19, 9 + i, "      " + std::string(TextsOf(row.khz).row) + "  ");
      kit::WriteHigh("(No accesible)");
      kit::Write("   ");
    }
  }
  kit::WriteAt(19, 14, std::string(33, ' '));
  kit::WriteAt(19, 15, kMenuPrincipalItem);

  // One position more than the offered steps, for MENU PRINCIPAL. With three steps last is 4: Up
  // from 1 goes to 4, and Down from 4 goes back to 1.
  const int last = g_profile->numbers.offered_step_count + 1;
  int position = 1;
  DrawStepItem(position, true);
  for (;;) {
    const uint8_t key = kit::ReadKey();
    if (key == kit::scan::kUp) position = position == 1 ? last : position - 1;
    if (key == kit::scan::kDown) position = position == last ? 1 : position + 1;
    // Set before the Enter test, so Enter on the first key still stores the step of position 1.
    g_plan.step = OfferedStep(g_profile->numbers, position);
    for (int p = 1; p <= last; ++p) DrawStepItem(p, p == position);
    kit::GotoXY(1, 25);  // outside the window: the cursor stays put
    if (key == kit::kEnterKey) return;
  }
}

// Waits for S or N and ignores other keys, Esc included. On N the caller starts again from the
// channel count.
bool ConfirmPlan() {
  kit::WriteLn();
  kit::WriteLn();
  kit::WriteLn();
  const std::string indent(18, ' ');
  kit::WriteLn(indent + kit::FrameLine("┌", "─", 29, "┐"));
  kit::Write(indent + "│  Cantidad de canales = ");
  kit::HighVideo();
  kit::WriteInt(g_plan.channel_count, 2);
  kit::NormVideo();
  kit::WriteLn("   │");
  kit::WriteLn(indent + "│" + std::string(29, ' ') + "│");
  kit::Write(indent + "│     Pasos de  ");
  kit::WriteHigh(TextsOf(g_plan.step).summary);
  kit::WriteLn("      │");
  kit::WriteLn(indent + kit::FrameLine("└", "─", 29, "┘"));
  kit::WriteAt(5, 10, "\\ Son estos datos correctos (S/N) ? ");
  kit::WriteLn();
  kit::GotoXY(42, 10);
  for (;;) {
    const uint8_t key = kit::ReadKey();
    if (key == 's' || key == 'S') return true;
    if (key == 'n' || key == 'N') return false;
  }
}

// The checks of one entered frequency, a refusal shown in its box.
bool AcceptFrequency(double khz) {
  const Refusal refusal = CheckFrequency(g_profile->numbers, g_plan.step, khz);
  if (refusal == Refusal::kOutOfBand) RangeErrorBox();
  if (refusal == Refusal::kOffStep) StepErrorBox(g_plan.step);
  return refusal == Refusal::kNone;
}

// One frequency prompt on a cleared window, asked until the entry is 0 or
// passes the checks.
double AskFrequency(const std::string& prompt) {
  for (;;) {
    kit::ClrScr();
    kit::Tick(800, 50);
    ZeroHint();
    kit::WriteAt(1, 6, prompt);
    const double khz = kit::ReadReal();
    // Zero is let through before the checks because it means leaving, as the help line says;
    // callers must test for it. A refused entry shows its box and is then asked again on a cleared
    // window.
    if (khz == 0 || AcceptFrequency(khz)) return khz;
  }
}

// Zero returns before the lists or words change, and AskChannelMode reads the zero in
// operating_khz as leaving. The rx_khz and tx_khz handed on may date from an earlier duplex
// channel, which does no harm in simplex mode.
void EnterSimplexChannel(int i) {
  g_plan.operating_khz = 0;
  g_plan.operating_khz =
      AskFrequency("\\ FREQ.DE OPERACION CH" + std::to_string(i) + " (en khz) ? ");
  if (g_plan.operating_khz == 0) return;
  g_plan.tx_list[i] = g_plan.operating_khz;
  g_plan.rx_list[i] = g_plan.operating_khz;
  ComputeChannelWords(g_plan.mode, g_plan.operating_khz, g_plan.rx_khz, g_plan.tx_khz);
}

// The words are computed only once both frequencies are accepted, so a channel left at the TX
// prompt adds nothing to the table. A zero RX skips the TX question.
void EnterDuplexChannel(int i) {
  g_plan.rx_khz = 0;
  g_plan.rx_khz = AskFrequency("\\ FREQ.DE RX CH" + std::to_string(i) + "(en khz) ? ");
  if (g_plan.rx_khz == 0) return;
  g_plan.tx_khz = 0;
  g_plan.tx_khz = AskFrequency("\\ FREQ.DE TX CH" + std::to_string(i) + "(en khz) ? ");
  if (g_plan.tx_khz == 0) return;
  kit::ClrScr();
  ComputeChannelWords(g_plan.mode, g_plan.operating_khz, g_plan.rx_khz, g_plan.tx_khz);
  g_plan.tx_list[i] = g_plan.tx_khz;
  g_plan.rx_list[i] = g_plan.rx_khz;
}

bool IsModeKey(char c) {
  return c == 's' || c == 'S' || c == 'd' || c == 'D' || c == kit::kEscKey;
}

// False when the channel was left (Esc, or 0 for a frequency).
bool AskChannelMode(int i) {
  // A blank is no mode key, so the loop below asks at least once even after an earlier channel's
  // answer.
  g_plan.mode = ' ';
  kit::ClrScr();
  while (!IsModeKey(g_plan.mode)) {
    kit::Tick(800, 50);
    ModeHint();
    kit::GotoXY(1, 5);
    kit::HighVideo();
    kit::Write("\\ CANAL ");
    kit::WriteInt(i);
    kit::NormVideo();
    BrightBetween(14, 5, "── SIMPLEX  presione <", "S", ">");
    BrightBetween(14, 6, "── DUPLEX   presione <", "D", ">");
    g_plan.mode = static_cast<char>(kit::ReadKey());
  }
  switch (g_plan.mode) {
    case kit::kEscKey:
      return false;
    case 's':
    case 'S':
      EnterSimplexChannel(i);
      return g_plan.operating_khz != 0;
    // Only d or D can arrive here, as the loop above lets no other key out.
    default:
      EnterDuplexChannel(i);
      return g_plan.rx_khz != 0 && g_plan.tx_khz != 0;
  }
}

// Must come before Banner, which reads g_profile.
void ResetRun(const ModelProfile& profile) {
  g_profile = &profile;
  g_plan = ChannelPlan{};
  g_nibbles.fill(0);
  g_index = 0;
  for (int a = 0; a < 256; ++a) g_image[a].assign(1, '.');
  g_image[256].clear();
}

}  // namespace

// Callers go straight on after this call, so they rely on Halt ending the program.
void EndProgram() {
  kit::Window(1, 1, 80, 25);
  kit::PlainColours();
  kit::Halt(0);
}

void RunGenerator(const ModelProfile& profile) {
  kit::ClrScr();
  kit::CheckMarker("karvon.ini");
  kit::SetBreakCheck(false);
  kit::PlainColours();
  kit::InstallErrorScreen();
  ResetRun(profile);
  Banner();
  kit::Window(1, 5, 80, 25);

  for (;;) {
    // Cleared on every round, otherwise the old count would pass as valid after an N and
    // AskChannelCount would not ask.
    g_plan.channel_count = 0;
    g_plan.step = 0;
    AskChannelCount();
    if (g_plan.channel_count == 0) EndProgram();
    kit::ClrScr();
    ChooseChannelStep();
    kit::ClrScr();
    kit::Tick(800, 50);
    if (g_plan.step == 0) EndProgram();
    if (ConfirmPlan()) break;
  }

  kit::ClrScr();
  // Waits for the confirmed plan, because the codes depend on the step.
  FillReferenceCodes();
  // Start position for the first channel's PutWord; later channels continue from the index it
  // returned.
  g_index = -4;
  // Leaving any channel ends the program without offering the data file, so channels already
  // entered are dropped.
  for (int i = 1; i <= g_plan.channel_count; ++i)
    if (!AskChannelMode(i)) EndProgram();

  kit::ClrScr();
  // Every entered channel goes into the image now, not only as its page of
  // the table is shown: leaving the table early must not store "." over
  // channels the technician typed in.
  FillImage(g_plan.channel_count);
  OfferDataFile();
  EndProgram();
}

}  // namespace karvon
