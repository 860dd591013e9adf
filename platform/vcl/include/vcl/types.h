// Value types shared by the form layer: colours, cursors, shift states,
// virtual key codes and shortcuts (numbered as the platform numbers them),
// modal results and the small enumerations of forms and controls. Shortcut
// texts ("Ctrl+Del", "Alt+Enter", "F3", "Esc") are parsed and written here.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vcl {

using Word = std::uint16_t;

// A colour: 0x00BBGGRR, or a system colour (high bit set, low byte the index).
using TColor = std::int32_t;
constexpr TColor SystemColor(std::uint32_t index) {
  return static_cast<TColor>(0x80000000u | index);
}
constexpr TColor clBlack = 0x000000, clMaroon = 0x000080, clGreen = 0x008000, clOlive = 0x008080,
                 clNavy = 0x800000, clPurple = 0x800080, clTeal = 0x808000, clGray = 0x808080,
                 clSilver = 0xC0C0C0, clRed = 0x0000FF, clLime = 0x00FF00, clYellow = 0x00FFFF,
                 clBlue = 0xFF0000, clFuchsia = 0xFF00FF, clAqua = 0xFFFF00, clWhite = 0xFFFFFF,
                 clMoneyGreen = 0xC0DCC0, clSkyBlue = 0xF0CAA6, clCream = 0xF0FBFF,
                 clMedGray = 0xA4A0A0, clNone = 0x1FFFFFFF, clDefault = 0x20000000;
constexpr TColor clScrollBar = SystemColor(0), clMenu = SystemColor(4), clWindow = SystemColor(5),
                 clWindowText = SystemColor(8), clHighlight = SystemColor(13),
                 clBtnFace = SystemColor(15), clGrayText = SystemColor(17),
                 clBtnText = SystemColor(18), clInfoBk = SystemColor(24);

using TCursor = std::int16_t;
constexpr TCursor crDefault = 0, crNone = -1, crArrow = -2, crCross = -3, crIBeam = -4,
                  crHourGlass = -11, crDrag = -12, crNoDrop = -13, crSQLWait = -17, crNo = -18,
                  crAppStart = -19, crHelp = -20, crHandPoint = -21;

// Shift state as a bit set.
enum class TShiftState : std::uint8_t { None = 0, Shift = 1, Alt = 2, Ctrl = 4 };
constexpr TShiftState operator|(TShiftState a, TShiftState b) {
  return static_cast<TShiftState>(static_cast<int>(a) | static_cast<int>(b));
}
constexpr bool HasShift(TShiftState set, TShiftState flag) {
  return (static_cast<int>(set) & static_cast<int>(flag)) != 0;
}

// Virtual key codes.
constexpr Word VK_BACK = 8, VK_TAB = 9, VK_RETURN = 13, VK_SHIFT = 16, VK_CONTROL = 17,
               VK_MENU = 18, VK_ESCAPE = 27, VK_SPACE = 32, VK_PRIOR = 33, VK_NEXT = 34,
               VK_END = 35, VK_HOME = 36, VK_LEFT = 37, VK_UP = 38, VK_RIGHT = 39, VK_DOWN = 40,
               VK_INSERT = 45, VK_DELETE = 46, VK_F1 = 112, VK_F2 = 113, VK_F3 = 114, VK_F4 = 115,
               VK_F5 = 116, VK_F6 = 117, VK_F7 = 118, VK_F8 = 119, VK_F9 = 120, VK_F10 = 121,
               VK_F11 = 122, VK_F12 = 123;

// A shortcut: the virtual key plus scShift / scCtrl / scAlt; 0 is none.
using TShortCut = Word;
constexpr TShortCut scShift = 0x2000, scCtrl = 0x4000, scAlt = 0x8000, scNone = 0;
TShortCut ShortCut(Word key, TShiftState shift);
// Splits a shortcut into its key and shift state.
void ShortCutToKey(TShortCut shortcut, Word& key, TShiftState& shift);
// "Ctrl+Del" -> scCtrl | VK_DELETE; "" -> 0. Raises EConvertError naming the
// text when it is not a shortcut.
TShortCut TextToShortCut(std::string_view text);
std::string ShortCutToText(TShortCut shortcut);
// The character a key produces when pressed alone (Enter '\r', Esc 0x1B,
// Backspace 8, Tab 9, letters and digits, space); 0 for keys without one.
char32_t KeyChar(Word key, TShiftState shift);
// The virtual key of a typed character (letters, digits, space, Enter, ...), or 0.
Word CharKey(char32_t ch);

// Modal results and the message-box answers that share their numbers.
using TModalResult = int;
constexpr TModalResult mrNone = 0, mrOk = 1, mrCancel = 2, mrAbort = 3, mrRetry = 4, mrIgnore = 5,
                       mrYes = 6, mrNo = 7, mrAll = 8, mrNoToAll = 9, mrYesToAll = 10;
// "OK", "Cancel", "Yes", ... as the scripts write them (case-insensitive, an
// optional "mr" prefix, or a number). Raises EConvertError otherwise.
TModalResult ModalResultFromText(std::string_view text);
std::string ModalResultName(TModalResult result);

// Mouse: the styles of a control's text, the buttons of mouse events.
enum class TFontStyles : std::uint8_t {
  None = 0,
  fsBold = 1,
  fsItalic = 2,
  fsUnderline = 4,
  fsStrikeOut = 8
};
constexpr TFontStyles operator|(TFontStyles a, TFontStyles b) {
  return static_cast<TFontStyles>(static_cast<int>(a) | static_cast<int>(b));
}
constexpr bool HasStyle(TFontStyles set, TFontStyles style) {
  return (static_cast<int>(set) & static_cast<int>(style)) != 0;
}
enum class TMouseButton { mbLeft, mbRight, mbMiddle };

enum class TCloseAction { caNone, caHide, caFree, caMinimize };
enum class TWindowState { wsNormal, wsMinimized, wsMaximized };
enum class TFormBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };
enum class TPosition { poDesigned, poDefault, poScreenCenter, poMainFormCenter, poOwnerFormCenter };
enum class TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient };
enum class TAlignment { taLeftJustify, taRightJustify, taCenter };
enum class TEditCharCase { ecNormal, ecUpperCase, ecLowerCase };
// Border icons as a bit set.
constexpr int biSystemMenu = 1, biMinimize = 2, biMaximize = 4, biHelp = 8;

}  // namespace vcl
