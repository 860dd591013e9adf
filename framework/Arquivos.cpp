/*
 * Loads a file into memory as raw bytes, and writes bytes into a folder under a name stripped of
 * its path. Failures to open, read or write reach the caller as rtl::Exception.
 */
#include "Arquivos.h"

#include <filesystem>
#include <fstream>
#include <iterator>

#include "os/private_files.h"
#include "rtl/exceptions.h"

std::string LeArquivo(const std::string& caminho) {
  std::ifstream entrada(caminho, std::ios::binary);
  if (!entrada) throw rtl::Exception("Não foi possível ler o arquivo " + caminho + ".");
  std::string conteudo{std::istreambuf_iterator<char>(entrada), std::istreambuf_iterator<char>()};
  // The iterators stop quietly on a read error, so without this check a cut-off content would pass
  // for the whole file.
  if (entrada.bad()) throw rtl::Exception("Não foi possível ler o arquivo " + caminho + ".");
  return conteudo;
}

std::string NomeSemPasta(const std::string& nome) {
  const std::size_t barra = nome.find_last_of("/\\");
  // "C:\docs\a.pdf" gives "a.pdf"; "docs/" gives an empty name, refused below.
  const std::string ultimo = barra == std::string::npos ? nome : nome.substr(barra + 1);
  if (ultimo.empty() || ultimo == "." || ultimo == "..") {
    throw rtl::Exception("Nome de arquivo inválido: \"" + nome + "\".");
  }
  return ultimo;
}

std::string GravaNaPasta(const std::string& pasta, const std::string& nome,
                         const std::string& conteudo) {
  const std::string caminho = (std::filesystem::path(pasta) / NomeSemPasta(nome)).string();
  try {
    os::WritePrivateFile(caminho, conteudo);
  } catch (const rtl::EOSError&) {
    throw rtl::Exception("Não foi possível gravar o arquivo " + caminho + ".");
  }
  return caminho;
}
