#include "Arquivos.h"

#include <fstream>
#include <iterator>

#include "rtl/exceptions.h"

std::string LeArquivo(const std::string& caminho) {
  std::ifstream entrada(caminho, std::ios::binary);
  if (!entrada) throw rtl::Exception("Não foi possível ler o arquivo " + caminho + ".");
  std::string conteudo{std::istreambuf_iterator<char>(entrada), std::istreambuf_iterator<char>()};
  if (entrada.bad()) throw rtl::Exception("Não foi possível ler o arquivo " + caminho + ".");
  return conteudo;
}
