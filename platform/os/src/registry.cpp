#include "os/registry.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "os/system.h"

namespace os {

namespace {

// "\Software\\X\" -> "Software\X".
std::string Normaliza(std::string_view key) {
  std::string s;
  for (char c : key) {
    if (c == '\\' && (s.empty() || s.back() == '\\')) continue;
    s += c;
  }
  while (!s.empty() && s.back() == '\\') s.pop_back();
  return s;
}

// Values keep backslashes and line breaks escaped on their one line.
std::string Escapa(std::string_view v) {
  std::string s;
  for (char c : v) {
    if (c == '\\') {
      s += "\\\\";
    } else if (c == '\n') {
      s += "\\n";
    } else if (c == '\r') {
      s += "\\r";
    } else {
      s += c;
    }
  }
  return s;
}

std::string Desescapa(std::string_view v) {
  std::string s;
  for (std::size_t i = 0; i < v.size(); ++i) {
    if (v[i] != '\\' || i + 1 == v.size()) {
      s += v[i];
      continue;
    }
    const char c = v[++i];
    s += c == 'n' ? '\n' : c == 'r' ? '\r' : c;
  }
  return s;
}

}  // namespace

std::string TRegistry::FileName() {
  std::string base = GetEnvironmentVariable("XDG_CONFIG_HOME");
  if (base.empty()) {
    const std::string home = GetEnvironmentVariable("HOME");
    if (home.empty()) {
      throw ERegistryException("Neither XDG_CONFIG_HOME nor HOME is set: no settings store");
    }
    base = home + "/.config";
  }
  return base + "/ostrivel/registro.ini";
}

TRegistry::Chaves TRegistry::Le() const {
  Chaves chaves;
  const std::string arquivo = FileName();
  std::ifstream in(arquivo);
  if (!in) {
    if (errno == ENOENT) return chaves;
    throw ERegistryException("Cannot read the settings store " + arquivo + ": " +
                             std::strerror(errno));
  }
  std::string linha;
  Valores* atual = nullptr;
  while (std::getline(in, linha)) {
    if (linha.empty()) continue;
    if (linha.front() == '[' && linha.back() == ']') {
      atual = &chaves[linha.substr(1, linha.size() - 2)];
      continue;
    }
    const std::size_t igual = linha.find('=');
    if (atual == nullptr || igual == std::string::npos) {
      throw ERegistryException("The settings store " + arquivo + " is damaged: " + linha);
    }
    (*atual)[linha.substr(0, igual)] = Desescapa(std::string_view(linha).substr(igual + 1));
  }
  return chaves;
}

void TRegistry::Grava(const Chaves& chaves) const {
  const std::filesystem::path arquivo = FileName();
  std::error_code erro;
  std::filesystem::create_directories(arquivo.parent_path(), erro);
  if (erro) {
    throw ERegistryException("Cannot create " + arquivo.parent_path().string() + ": " +
                             erro.message());
  }
  std::ostringstream texto;
  for (const auto& [chave, valores] : chaves) {
    texto << '[' << chave << "]\n";
    for (const auto& [nome, valor] : valores) texto << nome << '=' << Escapa(valor) << '\n';
  }
  const std::filesystem::path temporario =
      arquivo.string() + ".tmp" + std::to_string(static_cast<long>(::getpid()));
  {
    std::ofstream out(temporario, std::ios::trunc);
    out << texto.str();
    out.flush();
    if (!out) {
      out.close();
      std::filesystem::remove(temporario, erro);
      throw ERegistryException("Cannot write the settings store " + arquivo.string());
    }
  }
  std::filesystem::rename(temporario, arquivo, erro);
  if (erro) {
    std::error_code ignorado;
    std::filesystem::remove(temporario, ignorado);
    throw ERegistryException("Cannot replace the settings store " + arquivo.string() + ": " +
                             erro.message());
  }
}

bool TRegistry::OpenKey(std::string_view key, bool can_create) {
  const std::string chave = Normaliza(key);
  Chaves chaves = Le();
  if (chaves.find(chave) == chaves.end()) {
    if (!can_create) return false;
    chaves[chave];
    Grava(chaves);
  }
  chave_ = chave;
  aberta_ = true;
  return true;
}

void TRegistry::CloseKey() {
  aberta_ = false;
  chave_.clear();
}

bool TRegistry::KeyExists(std::string_view key) {
  const Chaves chaves = Le();
  return chaves.find(Normaliza(key)) != chaves.end();
}

std::string TRegistry::ReadString(std::string_view name) const {
  if (!aberta_) return "";
  const Chaves chaves = Le();
  const auto c = chaves.find(chave_);
  if (c == chaves.end()) return "";
  const auto v = c->second.find(std::string(name));
  return v == c->second.end() ? "" : v->second;
}

bool TRegistry::ValueExists(std::string_view name) const {
  if (!aberta_) return false;
  const Chaves chaves = Le();
  const auto c = chaves.find(chave_);
  return c != chaves.end() && c->second.count(std::string(name)) > 0;
}

void TRegistry::WriteString(std::string_view name, std::string_view value) {
  if (!aberta_) throw ERegistryException("No key is open in the settings store");
  if (name.find_first_of("=\r\n") != std::string_view::npos || name.empty()) {
    throw ERegistryException("Invalid value name for the settings store: " + std::string(name));
  }
  Chaves chaves = Le();
  chaves[chave_][std::string(name)] = std::string(value);
  Grava(chaves);
}

}  // namespace os
