// The current user's settings store: string values under keys named like
// paths ("\Software\Maker\Area"), kept on this system in one file per user,
// $XDG_CONFIG_HOME/ostrivel/registro.ini (else ~/.config/ostrivel/...).
// Each write replaces the file through a temporary file in its folder, so
// that a failed write leaves the previous file whole. Only the current
// user's root and string values are kept; anything else is not offered.
#pragma once

#include <map>
#include <string>
#include <string_view>

#include "rtl/exceptions.h"

namespace os {

// A failure of the settings store.
class ERegistryException : public rtl::Exception {
 public:
  using rtl::Exception::Exception;
  const char* ClassName() const override { return "ERegistryException"; }
};

class TRegistry {
 public:
  // The store's file: the folder of $XDG_CONFIG_HOME (else $HOME/.config)
  // + "/ostrivel/registro.ini". Raises ERegistryException when neither
  // variable is set.
  static std::string FileName();

  // Opens `key` (leading and doubled backslashes ignored, case kept); a
  // missing key is created (and the file written) when `can_create`, else
  // false. A file that cannot be read raises ERegistryException.
  bool OpenKey(std::string_view key, bool can_create);
  void CloseKey();
  bool KeyExists(std::string_view key);
  // The value `name` of the open key; "" when it is missing.
  std::string ReadString(std::string_view name) const;
  bool ValueExists(std::string_view name) const;
  // Writes the value into the open key and the file at once. Raises
  // ERegistryException without an open key, for a name holding '=' or a
  // line break, or when the file cannot be written.
  void WriteString(std::string_view name, std::string_view value);

 private:
  using Valores = std::map<std::string, std::string>;
  using Chaves = std::map<std::string, Valores>;
  Chaves Le() const;
  void Grava(const Chaves& chaves) const;
  std::string chave_;
  bool aberta_ = false;
};

}  // namespace os
