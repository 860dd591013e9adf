// Shortcut texts, key characters and modal-result names.
#include "vcl/types.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "rtl/exceptions.h"
#include "rtl/text.h"
#include "vcl/errors.h"

namespace vcl {
namespace {

struct KeyName {
  Word key;
  const char* name;
};

// Names of the keys that are not a letter, a digit or a function key, as the
// platform writes them in shortcut texts.
constexpr std::array<KeyName, 14> kKeyNames = {{{VK_BACK, "BkSp"},
                                                {VK_TAB, "Tab"},
                                                {VK_ESCAPE, "Esc"},
                                                {VK_RETURN, "Enter"},
                                                {VK_SPACE, "Space"},
                                                {VK_PRIOR, "PgUp"},
                                                {VK_NEXT, "PgDn"},
                                                {VK_END, "End"},
                                                {VK_HOME, "Home"},
                                                {VK_LEFT, "Left"},
                                                {VK_UP, "Up"},
                                                {VK_RIGHT, "Right"},
                                                {VK_DOWN, "Down"},
                                                {VK_INSERT, "Ins"}}};

struct ResultName {
  TModalResult result;
  const char* name;
};
constexpr std::array<ResultName, 11> kResultNames = {{{mrNone, "None"},
                                                      {mrOk, "OK"},
                                                      {mrCancel, "Cancel"},
                                                      {mrAbort, "Abort"},
                                                      {mrRetry, "Retry"},
                                                      {mrIgnore, "Ignore"},
                                                      {mrYes, "Yes"},
                                                      {mrNo, "No"},
                                                      {mrAll, "All"},
                                                      {mrNoToAll, "NoToAll"},
                                                      {mrYesToAll, "YesToAll"}}};

bool EqualsNoCase(std::string_view a, std::string_view b) { return rtl::SameText(a, b); }

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && EqualsNoCase(text.substr(0, prefix.size()), prefix);
}

// The key of a shortcut's last part ("Del", "F3", "A"), or 0.
Word KeyFromName(std::string_view name) {
  if (EqualsNoCase(name, "Del")) return VK_DELETE;
  for (const KeyName& k : kKeyNames) {
    if (EqualsNoCase(name, k.name)) return k.key;
  }
  if (name.size() == 1) {
    auto c = static_cast<unsigned char>(std::toupper(static_cast<unsigned char>(name[0])));
    if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return c;
  }
  if (name.size() >= 2 && (name[0] == 'F' || name[0] == 'f')) {
    int n = 0;
    for (char c : name.substr(1)) {
      if (!std::isdigit(static_cast<unsigned char>(c))) return 0;
      n = n * 10 + (c - '0');
    }
    if (n >= 1 && n <= 12) return static_cast<Word>(VK_F1 + n - 1);
  }
  return 0;
}

}  // namespace

TShortCut ShortCut(Word key, TShiftState shift) {
  if ((key & 0xFF00) != 0) return scNone;
  TShortCut result = key;
  if (HasShift(shift, TShiftState::Shift)) result |= scShift;
  if (HasShift(shift, TShiftState::Ctrl)) result |= scCtrl;
  if (HasShift(shift, TShiftState::Alt)) result |= scAlt;
  return result;
}

void ShortCutToKey(TShortCut shortcut, Word& key, TShiftState& shift) {
  key = shortcut & 0xFF;
  shift = TShiftState::None;
  if (shortcut & scShift) shift = shift | TShiftState::Shift;
  if (shortcut & scCtrl) shift = shift | TShiftState::Ctrl;
  if (shortcut & scAlt) shift = shift | TShiftState::Alt;
}

TShortCut TextToShortCut(std::string_view text) {
  if (text.empty()) return scNone;
  std::string_view rest = text;
  TShortCut modifiers = 0;
  for (bool more = true; more;) {
    more = false;
    for (auto [prefix, flag] : {std::pair<std::string_view, TShortCut>{"Shift+", scShift},
                                {"Ctrl+", scCtrl},
                                {"Alt+", scAlt}}) {
      if (StartsWithNoCase(rest, prefix) && rest.size() > prefix.size()) {
        modifiers |= flag;
        rest.remove_prefix(prefix.size());
        more = true;
      }
    }
  }
  Word key = KeyFromName(rest);
  if (key == 0) throw rtl::EConvertError(text::UnknownShortCut(text));
  return static_cast<TShortCut>(modifiers | key);
}

std::string ShortCutToText(TShortCut shortcut) {
  Word key = shortcut & 0xFF;
  std::string name;
  if (key == VK_DELETE) name = "Del";
  for (const KeyName& k : kKeyNames) {
    if (k.key == key) name = k.name;
  }
  if (name.empty()) {
    if ((key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9')) {
      name = std::string(1, static_cast<char>(key));
    } else if (key >= VK_F1 && key <= VK_F12) {
      name = "F" + std::to_string(key - VK_F1 + 1);
    } else {
      return "";
    }
  }
  std::string result;
  if (shortcut & scShift) result += "Shift+";
  if (shortcut & scCtrl) result += "Ctrl+";
  if (shortcut & scAlt) result += "Alt+";
  return result + name;
}

char32_t KeyChar(Word key, TShiftState shift) {
  bool ctrl = HasShift(shift, TShiftState::Ctrl);
  bool alt = HasShift(shift, TShiftState::Alt);
  bool upper = HasShift(shift, TShiftState::Shift);
  switch (key) {
    case VK_BACK:
    case VK_TAB:
    case VK_RETURN:
    case VK_ESCAPE:
      return key;
    case VK_SPACE:
      return alt ? 0 : U' ';
    default:
      break;
  }
  if (alt) return 0;
  if (key >= 'A' && key <= 'Z') {
    if (ctrl) return static_cast<char32_t>(key - 'A' + 1);  // Ctrl+C is 3
    return upper ? key : static_cast<char32_t>(key + 32);
  }
  if (key >= '0' && key <= '9' && !ctrl) return key;
  return 0;
}

Word CharKey(char32_t ch) {
  if (ch >= 'a' && ch <= 'z') return static_cast<Word>(ch - 32);
  if ((ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9')) return static_cast<Word>(ch);
  switch (ch) {
    case U' ':
      return VK_SPACE;
    case U'\r':
    case U'\n':
      return VK_RETURN;
    case 8:
      return VK_BACK;
    case 9:
      return VK_TAB;
    case 27:
      return VK_ESCAPE;
    default:
      return 0;
  }
}

TModalResult ModalResultFromText(std::string_view text) {
  std::string_view name = text;
  if (StartsWithNoCase(name, "mr")) name.remove_prefix(2);
  for (const ResultName& r : kResultNames) {
    if (EqualsNoCase(name, r.name)) return r.result;
  }
  if (!text.empty() && text.size() <= 9 && std::all_of(text.begin(), text.end(), [](char c) {
        return std::isdigit(static_cast<unsigned char>(c)) != 0;
      })) {
    return std::stoi(std::string(text));
  }
  throw rtl::EConvertError(vcl::text::NotAModalResult(text));
}

std::string ModalResultName(TModalResult result) {
  for (const ResultName& r : kResultNames) {
    if (r.result == result) return r.name;
  }
  return std::to_string(result);
}

}  // namespace vcl
